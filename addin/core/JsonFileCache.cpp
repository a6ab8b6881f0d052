#include "addin/core/JsonFileCache.h"

#include <utility>

#include "records/JsonText.h"
#include "support/FileRead.h"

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

CJsonFileCache::Content CJsonFileCache::Load(const CMyString& path, const Stamp& stamp)
{
    Content content;
    if (!stamp.exists)
        return content;
    if (stamp.size == 0)
    {
        content.state = Empty;
        return content;
    }
    CMyString text;
    const FileReadResult read = text.ReadFileText(path);
    if (read == FileReadResult::Absent)
        content.state = Missing;
    else if (read != FileReadResult::Read)
        content.state = Unreadable;
    else if (text.IsEmpty())
        content.state = Empty;
    else if (!ParseJson(text, content.root))
        content.state = Garbled;
    else
        content.state = content.root.isObject() ? Object : NotObject;
    return content;
}

const CJsonFileCache::Content& CJsonFileCache::Read(const CMyString& path)
{
    const Stamp stamp = StampOf(path);
    if (m_valid && stamp == m_stamp && path.CompareNoCase(m_path) == 0)
        return m_content;
    m_content = Load(path, stamp);
    m_path = path;
    m_stamp = stamp;
    // A file that cannot be read now (another program holds it) is read again next time, although
    // its time stamp will not have changed.
    m_valid = m_content.state != Unreadable;
    return m_content;
}

bool CJsonFileCache::Write(const CMyString& path, const Json::Value& root)
{
    m_valid = false;
    if (WriteCompactJsonText(root).WriteToFile(path) == FALSE)
        return false;
    m_content.state = root.isObject() ? Object : NotObject;
    m_content.root = root;
    m_path = path;
    m_stamp = StampOf(path);
    m_valid = m_stamp.exists;
    return true;
}
