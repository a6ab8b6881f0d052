/*
 * Applies the read-and-write rule for the user settings file. Load, BeforeReply and BeforeSave all
 * pass through Examine, which reads the file, judges its content and updates what is known of it.
 * Write consults that knowledge before writing the state over the file. m_stateAhead is set by a
 * reply and cleared by a successful write, and it decides whether good content is handed to the
 * state.
 */
#include "scheduler/UserSettingFile.h"

#include "records/JsonText.h"
#include "records/ProfileCheck.h"
#include "support/Log.h"

bool ReadUserSettingContent(const CMyString& text, UserSettingContent& content, CMyString& problem)
{
    // The text is parsed into a local record, so content is left as it was when the text is
    // refused.
    UserSettingContent read;
    Json::Value setting;
    if (!ParseJsonDocument(text, setting) || !setting.isObject())
    {
        problem = L"it is no single JSON object";
        return false;
    }
    if (const Json::Value* profile = FindMember(setting, "profile"))
    {
        read.hasProfile = ReadString(*profile, read.profile);
        if (!read.hasProfile)
        {
            problem = L"its profile is no text";
            return false;
        }
        // An empty profile string is accepted without the profile check.
        if (!read.profile.IsEmpty() && !CheckProfileText(read.profile, problem))
            return false;
    }
    if (const Json::Value* pac = FindMember(setting, "pac"))
    {
        // A pac longer than kMaxPacTextLength characters is refused like one that is not a string.
        read.hasPac = ReadString(*pac, read.pac) && read.pac.GetLength() <= kMaxPacTextLength;
        if (!read.hasPac)
        {
            problem = L"its conference list is no text of a usable length";
            return false;
        }
    }
    content = read;
    return true;
}

bool CUserSettingFile::Load(UserSettingContent& content)
{
    CAutoFunTrace trace(L"CUserSettingFile::Load");
    return Examine(content);
}

bool CUserSettingFile::BeforeReply(UserSettingContent& content)
{
    CAutoFunTrace trace(L"CUserSettingFile::BeforeReply");
    // Once a reply has changed the state, what the file holds is older: it is not read for the state.
    if (m_stateAhead)
        return false;
    return Examine(content);
}

bool CUserSettingFile::BeforeSave(UserSettingContent& content)
{
    CAutoFunTrace trace(L"CUserSettingFile::BeforeSave");
    return Examine(content);
}

bool CUserSettingFile::Write(const CMyString& stateText)
{
    CAutoFunTrace trace(L"CUserSettingFile::Write");
    // Unseen and Protected files are never written over; only Seen lets the write go on.
    switch (m_knowledge)
    {
    case Knowledge::Unseen:
        LOG_WARNING << L"the user settings file could not be read so far: it is left as it is";
        return false;
    case Knowledge::Protected:
        LOG_WARNING << L"the user settings file holds content that cannot be used and cannot be moved aside: "
                       L"it is left as it is";
        return false;
    default:
        break;
    }
    switch (m_file.Write(stateText))
    {
    case SeenFileChange::Done:
        // The file now holds the state, so its content may be taken again before the next reply.
        m_stateAhead = false;
        return true;
    case SeenFileChange::NotAsSeen:
        // Read again, by the rule of a start, before anything is written over it.
        m_knowledge = Knowledge::Unseen;
        LOG_WARNING << L"the user settings file was written by another program after it was read: "
                       L"it is left as it is";
        return false;
    default:
        LOG_ERROR << L"the user settings cannot be written";
        return false;
    }
}

void CUserSettingFile::SetStore(ISeenFileStore& store)
{
    m_file.SetStore(store);
    // Nothing is known of the file behind a new store, so it must be read before any write.
    m_knowledge = Knowledge::Unseen;
}

bool CUserSettingFile::Examine(UserSettingContent& content)
{
    CMyString text;
    switch (m_file.Read(text))
    {
    // An unreadable file becomes Unseen, so a following Write refuses; an absent one becomes Seen,
    // so Write may create it.
    case FileReadResult::Unreadable:
        m_knowledge = Knowledge::Unseen;
        return false;
    case FileReadResult::Absent:
        m_knowledge = Knowledge::Seen;
        return false;
    case FileReadResult::TooLarge:
        KeepBadContentAside();
        return false;
    default:
        break;
    }
    UserSettingContent read;
    CMyString problem;
    if (!ReadUserSettingContent(text, read, problem))
    {
        LOG_ERROR << L"the user settings are not taken: " << problem.GetString();
        KeepBadContentAside();
        return false;
    }
    m_knowledge = Knowledge::Seen;
    // Good content still marks the file Seen, so a save may write over it, but it is not handed to
    // the state once a reply has made the state newer.
    if (m_stateAhead)
        return false;
    content = read;
    return true;
}

void CUserSettingFile::KeepBadContentAside()
{
    // A cut, garbled or foreign file is kept for inspection; only then may a save write a whole one.
    // One that changed since it was read is read again next time.
    if (m_file.SetAside())
        m_knowledge = Knowledge::Seen;
    else
        m_knowledge = m_file.HasSeen() ? Knowledge::Protected : Knowledge::Unseen;
}
