/*
 * Fingerprints file contents and checks files against them. OfRead turns a read's outcome into a
 * kind, and FileContentSince rereads a file bounded by the fingerprint's own size before
 * comparing.
 */
#include "support/FileFingerprint.h"

namespace
{

// 64-bit FNV-1a: spreads every byte over the whole value; two different contents of a settings file
// meet by chance once in 2^64.
uint64_t HashOf(const BYTE* data, size_t bytes)
{
    // FNV-1a offset basis and prime: each byte is XORed in, then the product wraps modulo 2^64.
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < bytes; ++i)
    {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

CFileFingerprint CFileFingerprint::Absent()
{
    CFileFingerprint fingerprint;
    fingerprint.m_kind = Kind::Absent;
    return fingerprint;
}

CFileFingerprint CFileFingerprint::OfBytes(const void* data, size_t bytes)
{
    CFileFingerprint fingerprint;
    fingerprint.m_kind = Kind::Bytes;
    fingerprint.m_size = bytes;
    fingerprint.m_hash = HashOf(static_cast<const BYTE*>(data), bytes);
    return fingerprint;
}

CFileFingerprint CFileFingerprint::LargerThan(DWORD maxBytes)
{
    CFileFingerprint fingerprint;
    fingerprint.m_kind = Kind::LargerThan;
    fingerprint.m_size = maxBytes;
    return fingerprint;
}

CFileFingerprint CFileFingerprint::OfRead(FileReadResult read, const std::vector<BYTE>& bytes, DWORD maxBytes)
{
    switch (read)
    {
    case FileReadResult::Read:
        return OfBytes(bytes.data(), bytes.size());
    case FileReadResult::Absent:
        return Absent();
    case FileReadResult::TooLarge:
        return LargerThan(maxBytes);
    default:
        // Unreadable, or any other result, gives an unknown fingerprint, which matches nothing.
        return CFileFingerprint();
    }
}

bool CFileFingerprint::Matches(const CFileFingerprint& other) const
{
    // Checking only this side suffices: equal kinds make the other known too.
    return IsKnown() && m_kind == other.m_kind && m_size == other.m_size && m_hash == other.m_hash;
}

FileSince FileContentSince(const wchar_t* path, const CFileFingerprint& seen) noexcept
{
    if (!seen.IsKnown())
        return FileSince::Changed;
    // A file longer than what was seen reads as too large.
    const DWORD bound = seen.ReadBound();
    std::vector<BYTE> bytes;
    const FileReadResult read = ReadFileBytesWithoutWriters(path, bound, bytes);
    if (read == FileReadResult::Unreadable)
        return FileSince::Unreadable;
    return CFileFingerprint::OfRead(read, bytes, bound).Matches(seen) ? FileSince::AsSeen : FileSince::Changed;
}
