/*
 * Ties a seen file to its store: CDiskFileStore turns its path and size limit into calls to the
 * file helpers, and CSeenFile keeps in m_seen the fingerprint of what it last read or wrote.
 * SetAside and Write hand m_seen to the store, so that the store can refuse a file changed since
 * then, and afterwards set m_seen to absent, to the written content, or to unknown after
 * NotAsSeen. An unknown m_seen blocks Write until the next Read.
 */
#include "support/SeenFile.h"

#include "support/FileReplace.h"
#include "support/Log.h"

FileReadResult CDiskFileStore::Read(CMyString& text, CFileFingerprint& read)
{
    text.Empty();
    // With no path there is no file: SetAside and Replace below then answer Failed and touch
    // nothing.
    if (m_path.IsEmpty())
    {
        read = CFileFingerprint::Absent();
        return FileReadResult::Absent;
    }
    const FileReadResult result = ReadSeenFileText(m_path.GetString(), m_maxBytes, text, read);
    if (result == FileReadResult::TooLarge)
        LOG_ERROR << L"a settings file of more than " << m_maxBytes << L" bytes is not read";
    else if (result == FileReadResult::Unreadable)
        LOG_WARNING << L"a settings file cannot be read now (another program may hold it), error " << GetLastError()
                    << L": it is left as it is";
    // An empty file counts as Absent, the same as a missing one.
    return result == FileReadResult::Read && text.IsEmpty() ? FileReadResult::Absent : result;
}

SeenFileChange CDiskFileStore::SetAside(const CFileFingerprint& seen)
{
    return m_path.IsEmpty() ? SeenFileChange::Failed : SetSeenFileAside(m_path.GetString(), seen);
}

SeenFileChange CDiskFileStore::Replace(const CMyString& text, const CFileFingerprint& seen, CFileFingerprint& written)
{
    return m_path.IsEmpty() ? SeenFileChange::Failed : WriteSeenFileText(m_path.GetString(), text, seen, written);
}

FileReadResult CSeenFile::Read(CMyString& text)
{
    CAutoFunTrace trace(L"CSeenFile::Read");
    CFileFingerprint read;
    const FileReadResult result = m_store->Read(text, read);
    // Whatever the store reports replaces what earlier reads saw, whatever the result.
    m_seen = read;
    return result;
}

bool CSeenFile::SetAside()
{
    CAutoFunTrace trace(L"CSeenFile::SetAside");
    // Without a known fingerprint the store is not asked at all; the case is treated as NotAsSeen.
    const SeenFileChange change = m_seen.IsKnown() ? m_store->SetAside(m_seen) : SeenFileChange::NotAsSeen;
    if (change == SeenFileChange::Done)
        m_seen = CFileFingerprint::Absent();
    else if (change == SeenFileChange::NotAsSeen)
        m_seen = CFileFingerprint();
    return change == SeenFileChange::Done;
}

SeenFileChange CSeenFile::Write(const CMyString& text)
{
    CAutoFunTrace trace(L"CSeenFile::Write");
    if (!m_seen.IsKnown())
    {
        LOG_WARNING << L"a settings file that was not read as it is now is not written over";
        return SeenFileChange::NotAsSeen;
    }
    CFileFingerprint written;
    const SeenFileChange change = m_store->Replace(text, m_seen, written);
    if (change == SeenFileChange::Done)
        m_seen = written;
    else if (change == SeenFileChange::NotAsSeen)
        m_seen = CFileFingerprint();
    return change;
}

void CSeenFile::SetStore(ISeenFileStore& store)
{
    m_store = &store;
    // The old fingerprint describes the file of another store, so it is forgotten.
    m_seen = CFileFingerprint();
}
