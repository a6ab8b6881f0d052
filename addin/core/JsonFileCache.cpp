/*
 * Keeps one JSON file's parsed content in memory and decides from a stamp of existence, last-write
 * time and size whether the disk copy changed. Read, SetAside and Write each go through FileAt
 * first, which rebinds the disk store and the seen-file to a new path and drops what was cached
 * for the old one. Load turns the seen-file's read result into a State and parses any text. Read
 * caches that content together with the stamp. Write replaces the cache with what it wrote and a
 * fresh stamp only when the write is Done.
 */
#include "addin/core/JsonFileCache.h"

#include <utility>

#include "records/JsonText.h"

bool CJsonFileCache::Stamp::operator==(const Stamp& other) const
{
    return exists == other.exists && size == other.size &&
           written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime;
}

CJsonFileCache::Stamp CJsonFileCache::StampOf(const CMyString& path)
{
    Stamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return stamp;
    stamp.exists = true;
    stamp.written = data.ftLastWriteTime;
    stamp.size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

CSeenFile& CJsonFileCache::FileAt(const CMyString& path)
{
    // Paths compare without case, so "A.json" and "a.json" share what was cached.
    if (path.CompareNoCase(m_path) != 0)
    {
        m_valid = false;
        m_path = path;
        m_disk = CDiskFileStore(path, m_maxBytes);
        m_file.SetStore(m_disk);
    }
    return m_file;
}

CJsonFileCache::Content CJsonFileCache::Load()
{
    Content content;
    CMyString text;
    switch (m_file.Read(text))
    {
    case FileReadResult::Absent:
        content.state = Missing;
        break;
    case FileReadResult::Unreadable:
        content.state = Unreadable;
        break;
    case FileReadResult::TooLarge:
        content.state = TooLarge;
        break;
    default:
        if (!ParseJson(text, content.root))
            content.state = Garbled;
        else
            content.state = content.root.isObject() ? Object : NotObject;
        break;
    }
    return content;
}

const CJsonFileCache::Content& CJsonFileCache::Read(const CMyString& path)
{
    FileAt(path);
    // The stamp is taken before loading, so a change made during the load shows up as a different
    // stamp at the next Read and is loaded then.
    const Stamp stamp = StampOf(path);
    if (m_valid && stamp == m_stamp)
        return m_content;
    m_content = Load();
    m_stamp = stamp;
    // A file that cannot be read now (another program holds it) is read again next time, although
    // its time stamp will not have changed.
    m_valid = m_content.state != Unreadable;
    return m_content;
}

bool CJsonFileCache::SetAside(const CMyString& path)
{
    m_valid = false;
    return FileAt(path).SetAside();
}

SeenFileChange CJsonFileCache::Write(const CMyString& path, const Json::Value& root)
{
    m_valid = false;
    const SeenFileChange change = FileAt(path).Write(WriteCompactJsonText(root));
    if (change != SeenFileChange::Done)
        return change;
    m_content.state = root.isObject() ? Object : NotObject;
    m_content.root = root;
    m_stamp = StampOf(path);
    // If the file vanished right after the write, the cache stays invalid and the next Read loads
    // from disk.
    m_valid = m_stamp.exists;
    return change;
}
