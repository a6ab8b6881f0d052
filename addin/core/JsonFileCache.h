// A JSON file read once and kept in memory: it is read again only when the file's time stamp or
// size changed on disk (another process wrote it), and a write through the cache keeps what it
// wrote. A write goes over the file only while it holds what the cache last read or wrote of it
// (support/SeenFile.h): the time stamp and size tell when to read again, but another program may
// write as many bytes within the stamp's resolution.
//
//     CJsonFileCache cache;
//     const CJsonFileCache::Content& content = cache.Read(path);   // read and parsed once
//     if (content.state == CJsonFileCache::Object) ... content.root ...
//     cache.SetAside(path);                                        // only the content read
//     if (cache.Write(path, root) == SeenFileChange::NotAsSeen)    // file and memory alike
//         ... written by another program since: Read it again and decide anew
#pragma once

#include <windows.h>

#include <json/value.h>

#include "support/MyString.h"
#include "support/SeenFile.h"

class CJsonFileCache
{
public:
    enum State
    {
        Missing,    // no such file, or one with no text
        Unreadable, // the file cannot be read now (another program holds it): neither set aside nor
                    // written over, and read again at the next Read
        TooLarge,   // more than the cache reads: no file of ours
        Garbled,    // text that is not JSON
        NotObject,  // JSON, but no object
        Object,     // a JSON object, in root
    };
    struct Content
    {
        State state = Missing;
        Json::Value root;
    };

    explicit CJsonFileCache(DWORD maxBytes) : m_maxBytes(maxBytes) {}
    CJsonFileCache(const CJsonFileCache&) = delete;
    CJsonFileCache& operator=(const CJsonFileCache&) = delete;

    // The file's content, from memory while the file is as it was when it was last read or written.
    const Content& Read(const CMyString& path);
    // Moves the file aside while it holds what was last read of it; true once it is aside.
    bool SetAside(const CMyString& path);
    // Writes root as compact JSON (UTF-16LE after a byte-order mark) while the file holds what was
    // last read or written here; the cache holds it when Done and is dropped otherwise.
    SeenFileChange Write(const CMyString& path, const Json::Value& root);

private:
    struct Stamp
    {
        bool exists = false;
        FILETIME written = {};
        ULONGLONG size = 0;
        bool operator==(const Stamp& other) const;
    };
    static Stamp StampOf(const CMyString& path);
    Content Load();
    // The file operations on path; what was seen of another path is forgotten.
    CSeenFile& FileAt(const CMyString& path);

    DWORD m_maxBytes;
    bool m_valid = false;
    CMyString m_path;
    Stamp m_stamp;
    Content m_content;
    CDiskFileStore m_disk{CMyString(), 0};
    CSeenFile m_file{m_disk};
};
