#pragma once

// What a file held when this program last read or wrote it, to tell whether it holds that still: no
// file, its bytes (their count and a hash of them), or more bytes than the reader takes. A hash of
// the bytes rather than a write time: times repeat within the file system's resolution, and another
// program may well write as many bytes as were there.
//
//     std::vector<BYTE> bytes;
//     const FileReadResult read = ReadFileBytes(path, kMaxBytes, bytes);
//     const CFileFingerprint seen = CFileFingerprint::OfRead(read, bytes, kMaxBytes);
//     ...
//     if (FileContentSince(path, seen) == FileSince::AsSeen)   // nothing else has written it since

#include "support/FileRead.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CFileFingerprint
{
public:
    // Nothing known of the file: it matches no content, not even another unknown one.
    CFileFingerprint() = default;
    static CFileFingerprint Absent();
    static CFileFingerprint OfBytes(const void* data, size_t bytes);
    // A file of more than maxBytes, whose bytes were not read.
    static CFileFingerprint LargerThan(DWORD maxBytes);
    // What a read of at most maxBytes came to; unknown when the file could not be read.
    static CFileFingerprint OfRead(FileReadResult read, const std::vector<BYTE>& bytes, DWORD maxBytes);

    bool IsKnown() const { return m_kind != Kind::Unknown; }
    // Whether both are known and tell the same content.
    bool Matches(const CFileFingerprint& other) const;
    // The most bytes a read needs to tell whether a file holds this content.
    DWORD ReadBound() const { return static_cast<DWORD>(m_kind == Kind::Absent ? 0 : m_size); }

private:
    enum class Kind
    {
        Unknown,
        Absent,
        Bytes,
        LargerThan,
    };

    Kind m_kind = Kind::Unknown;
    uint64_t m_size = 0; // the byte count, or the reader's bound for LargerThan
    uint64_t m_hash = 0;
};

// Whether the file at path holds what seen tells, read while other programs are kept from writing it
// (one that has it open for writing, or that keeps it from being read, makes it Unreadable now).
enum class FileSince
{
    AsSeen,
    Changed,
    Unreadable,
};
FileSince FileContentSince(const wchar_t* path, const CFileFingerprint& seen) noexcept;

// What a change made only while a file holds what was seen of it came to.
enum class SeenFileChange
{
    Done,
    NotAsSeen, // the file holds something else now (or nothing was seen of it): nothing was changed
    Failed,    // it could not be made (held, full disk, no folder): the file is as it was
};
