#pragma once

// A per-user file that other programs may write as well as this one (a settings file, a cache), and
// what this program last read or wrote of it. It is written over only while it holds what was last
// read or written here, and set aside only while it holds the content that was read and judged bad;
// one that cannot be read now is neither set aside nor written over. Whoever writes it reads it first
// and decides what to write from what it found:
//
//     CDiskFileStore disk(path, kMaxBytes);
//     CSeenFile file(disk);
//     CMyString text;
//     switch (file.Read(text))
//     case FileReadResult::Read:         // judge it; bad content: if (!file.SetAside()) leave the file
//     case FileReadResult::Unreadable:   // leave it: Write refuses until a read has seen it
//     ...
//     switch (file.Write(newText))
//     case SeenFileChange::NotAsSeen:    // another program wrote it after the read: read it again first
//
// What remains between the check and the write: the check reads the file back right before it is
// replaced, with other programs kept from writing it meanwhile, then lets go and moves the new file
// over it; a program that writes the file in the moment between is written over.

#include "support/FileFingerprint.h"
#include "support/MyString.h"

#include <windows.h>

// The file operations a seen file needs: the disk's, or a model of the file in tests.
class ISeenFileStore
{
public:
    // The file's text (an empty file reads as Absent) and what was read (unknown when Unreadable).
    virtual FileReadResult Read(CMyString& text, CFileFingerprint& read) = 0;
    // Moves the file aside, its content whole, while it holds what seen tells.
    virtual SeenFileChange SetAside(const CFileFingerprint& seen) = 0;
    // Writes text as the file's whole new content while it holds what seen tells; written: what it
    // holds once Done.
    virtual SeenFileChange Replace(const CMyString& text, const CFileFingerprint& seen, CFileFingerprint& written) = 0;

protected:
    ~ISeenFileStore() = default;
};

// A file on disk of at most maxBytes (a larger one is no file of ours: TooLarge).
class CDiskFileStore : public ISeenFileStore
{
public:
    CDiskFileStore(const CMyString& path, DWORD maxBytes) : m_path(path), m_maxBytes(maxBytes) {}

    FileReadResult Read(CMyString& text, CFileFingerprint& read) override;
    SeenFileChange SetAside(const CFileFingerprint& seen) override;
    SeenFileChange Replace(const CMyString& text, const CFileFingerprint& seen, CFileFingerprint& written) override;

private:
    CMyString m_path;
    DWORD m_maxBytes;
};

class CSeenFile
{
public:
    explicit CSeenFile(ISeenFileStore& store) : m_store(&store) {}
    CSeenFile(const CSeenFile&) = delete;
    CSeenFile& operator=(const CSeenFile&) = delete;

    // Reads the file; what it holds now is what was seen of it.
    FileReadResult Read(CMyString& text);
    // Sets the file aside while it holds what the last read saw; true once it is aside (the file is
    // then seen as absent).
    bool SetAside();
    // Writes text over the file while it holds what was last read or written here (Done: the file is
    // then seen as holding text). NotAsSeen forgets what was seen: nothing is written before the file
    // is read again.
    SeenFileChange Write(const CMyString& text);
    bool HasSeen() const { return m_seen.IsKnown(); }

    // The file operations from now on; nothing is known of the file they reach.
    void SetStore(ISeenFileStore& store);

private:
    ISeenFileStore* m_store;
    CFileFingerprint m_seen;
};

// The text of the file at path, as CMyString::ReadFileText reads it, and what was read.
FileReadResult ReadSeenFileText(const wchar_t* path, DWORD maxBytes, CMyString& text, CFileFingerprint& read);
// Writes text as CMyString::WriteToFile does, only while the file holds what seen tells.
SeenFileChange WriteSeenFileText(const wchar_t* path, const CMyString& text, const CFileFingerprint& seen,
                                 CFileFingerprint& written);
