// A JSON file read once and kept in memory: it is read again only when the file's time stamp or
// size changed on disk (another process wrote it), and a write through the cache keeps what it
// wrote.
//
//     CJsonFileCache cache;
//     const CJsonFileCache::Content& content = cache.Read(path);   // read and parsed once
//     if (content.state == CJsonFileCache::Object) ... content.root ...
//     cache.Write(path, root);                                     // file and memory alike
#pragma once

#include <windows.h>

#include <json/value.h>

#include "support/MyString.h"

class CJsonFileCache
{
public:
    enum State
    {
        Missing,    // no such file
        Empty,      // a file with no text
        Unreadable, // the file cannot be read now (another program holds it): neither set aside nor
                    // written over, and read again at the next Read
        Garbled,    // text that is not JSON
        NotObject,  // JSON, but no object
        Object,     // a JSON object, in root
    };
    struct Content
    {
        State state = Missing;
        Json::Value root;
    };

    // The file's content, from memory while the file is as it was when it was last read or written.
    const Content& Read(const CMyString& path);
    // Writes root as compact JSON (UTF-16LE after a byte-order mark); the cache holds it on success
    // and is dropped otherwise.
    bool Write(const CMyString& path, const Json::Value& root);

private:
    struct Stamp
    {
        bool exists = false;
        FILETIME written = {};
        ULONGLONG size = 0;
        bool operator==(const Stamp& other) const;
    };
    static Stamp StampOf(const CMyString& path);
    static Content Load(const CMyString& path, const Stamp& stamp);

    bool m_valid = false;
    CMyString m_path;
    Stamp m_stamp;
    Content m_content;
};
