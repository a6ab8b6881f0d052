/*
 * Implements the windowless windows against one process-wide script. Each ShowModal appends a
 * CStandInShowing record and consumes the first queued answer of its own kind, falling back to
 * continue or OK. The options window keeps m_held, the last accepted text whole, and m_options,
 * the six core options checked by type; GetData lays the core options over the held text. A
 * scripted continue merges its changes over that output, drops options the client does not offer,
 * and feeds the result back through SetData, so changes pass the same checks as any text.
 */
#include "scheduler/MeetingOptionsStandIn.h"

#include "scheduler/ClientCapabilities.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/InviteeList.h"
#include "scheduler/records/JsonText.h"
#include "scheduler/records/SettingsHelpers.h"
#include "scheduler/records/WarningSwitch.h"
#include "support/Log.h"

#include <deque>

namespace
{

// One queued answer: warning tells which kind of window may consume it, and changes is used only
// by the options window.
struct CScriptedAnswer
{
    bool warning;
    int result;
    CMyString changes;
};

struct CScriptState
{
    std::deque<CScriptedAnswer> answers;
    std::vector<CStandInShowing> shown;
};

CScriptState& Script()
{
    static CScriptState state;
    return state;
}

// The next scripted answer for a window of this kind, or the default one.
CScriptedAnswer NextAnswer(bool warning)
{
    std::deque<CScriptedAnswer>& answers = Script().answers;
    // Answers of both kinds share one queue, so the first one of the asked kind is taken even past
    // answers of the other kind. With an options answer queued before a warning answer, a warning
    // shown first takes the warning answer and leaves the options answer at the front.
    for (auto it = answers.begin(); it != answers.end(); ++it)
    {
        if (it->warning != warning)
            continue;
        CScriptedAnswer answer = *it;
        answers.erase(it);
        return answer;
    }
    // With no matching answer, a warning is confirmed with kWarningOk and the options window
    // continues without changes.
    return CScriptedAnswer{warning, warning ? kWarningOk : kOptionsContinue, CMyString()};
}

enum class CoreType
{
    Boolean,
    Integer,
    Password,
};

struct CoreOption
{
    const char* name;
    CoreType type;
};

// The options every meeting-options text carries.
const CoreOption kCoreOptions[] = {
    {"enableHostVideo", CoreType::Boolean},  {"enableParticipantsVideo", CoreType::Boolean},
    {"audioOption", CoreType::Integer},      {"enableJBH", CoreType::Boolean},
    {"meetingPassword", CoreType::Password}, {"usePMI", CoreType::Boolean},
};

// Takes a core option from a text's value when it has the option's type.
void TakeCoreOption(const CoreOption& option, const Json::Value* value, Json::Value& options)
{
    // For Boolean and Integer, a missing or wrongly typed value leaves the current option as it
    // was, and an Integer also needs ReadInt to accept it. The password is always written: a
    // missing or non-string value becomes the empty string, so a text without meetingPassword
    // clears it.
    switch (option.type)
    {
    case CoreType::Boolean:
        if (value && value->isBool())
            options[option.name] = *value;
        break;
    case CoreType::Integer: {
        int number = 0;
        if (value && value->isIntegral() && ReadInt(*value, number))
            options[option.name] = number;
        break;
    }
    case CoreType::Password:
        options[option.name] = value && value->isString() ? *value : Json::Value("");
        break;
    }
}

// The capability gates of the options that the client offers only in some versions.
struct GatedOption
{
    const char* name;
    int capability;
};

// A member named here is offered only when HasClientCapability grants its gate; names not listed
// are always offered.
const GatedOption kGatedOptions[] = {
    {"enableAutoRecordingMtgLevelFirst", kCapabilityAutoRecording},
    {"enableAutoRecordingLocal", kCapabilityAutoRecording},
    {"enableAutoRecordingCloud", kCapabilityAutoRecording},
    {"muteOnEntry", kCapabilityMuteOnEntry},
    {"alternateHosts", kCapabilityAlternateHosts},
    {"availableDialinCountry", kCapabilityDialinCountries},
};

// The options the meeting client does not keep: never compared.
const char* const kUncomparedMembers[] = {"scheduleFor", "enableAutoRecordingMtgLevelFirst"};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Script

void CStandInScript::QueueOptionsAnswer(int result, const CMyString& changesJson)
{
    Script().answers.push_back(CScriptedAnswer{false, result, changesJson});
}

void CStandInScript::QueueWarningAnswer(int result)
{
    Script().answers.push_back(CScriptedAnswer{true, result, CMyString()});
}

// Answers not consumed stay queued until this runs, so a later window anywhere in the process
// would take them.
void CStandInScript::Clear()
{
    Script().answers.clear();
    Script().shown.clear();
}

const std::vector<CStandInShowing>& CStandInScript::Shown()
{
    return Script().shown;
}

size_t CStandInScript::PendingAnswers()
{
    return Script().answers.size();
}

// ---------------------------------------------------------------------------------------------------
// Options window

CStandInOptionsWindow::CStandInOptionsWindow(const CMyString& ownerJson)
    : m_owner(ownerJson), m_held(Json::objectValue), m_options(Json::objectValue)
{
    CAutoFunTrace trace(L"CStandInOptionsWindow::CStandInOptionsWindow");
    // SetDefaults runs first, so a missing or partial saved file still leaves every core option
    // set. FindBossByOwner must run before ReadShowSetting and ReadSavedDefaults, because
    // ScheduleForEmail reads m_organizerIsBoss and m_boss to choose whose setting and defaults
    // file are read.
    SetDefaults();
    m_organizerIsBoss = GetGlobalInfo().GetUserConfig()->FindBossByOwner(m_owner, m_boss);
    // The saved defaults file is read only when ReadShowSetting answers false.
    if (!ReadShowSetting(ScheduleForEmail()))
        ReadSavedDefaults();
}

const wchar_t* CStandInOptionsWindow::ScheduleForEmail() const
{
    // Null unless FindBossByOwner found the owner as a boss; the pointer is m_boss's own string,
    // so it stays valid only while this window lives and m_boss is unchanged.
    return m_organizerIsBoss ? m_boss.email.GetString() : nullptr;
}

void CStandInOptionsWindow::SetDefaults()
{
    const UserConfig& config = *GetGlobalInfo().GetUserConfig();
    m_options["enableHostVideo"] = config.IsHostVideoDefault();
    m_options["enableParticipantsVideo"] = config.IsParticipantsVideoDefault();
    // audioOption is 2 when IsBothAudioDefault answers true, else the configured default; for
    // example, false with GetDefaultAudioOption 1 gives 1.
    m_options["audioOption"] = config.IsBothAudioDefault() ? 2 : config.GetDefaultAudioOption();
    m_options["enableJBH"] = config.IsJbhDefault();
    m_options["meetingPassword"] = "";
    m_options["usePMI"] = false;
}

void CStandInOptionsWindow::ReadSavedDefaults()
{
    // An empty data path, or an empty or unread file, leaves the defaults from SetDefaults in
    // place; SetData also ignores text that does not parse.
    const CMyString name = GetDefaultSettingFileName(ScheduleForEmail());
    const CMyString path = GetGlobalInfo().GetDataFilePath(name.GetString());
    CMyString saved;
    if (!path.IsEmpty())
        saved.ReadFromFile(path.GetString());
    if (!saved.IsEmpty())
        SetData(saved);
}

void CStandInOptionsWindow::SetData(const CMyString& settingsJson)
{
    CAutoFunTrace trace(L"CStandInOptionsWindow::SetData");
    Json::Value settings;
    // An empty, unparsable or non-object text leaves both m_held and m_options unchanged.
    if (settingsJson.IsEmpty() || !ParseJson(settingsJson, settings) || !settings.isObject())
        return;
    for (const CoreOption& option : kCoreOptions)
        TakeCoreOption(option, FindMember(settings, option.name), m_options);
    // The whole text replaces m_held, so members of an earlier text that this one lacks are gone.
    // Wrongly typed core values may sit in m_held, but GetData hides them by overwriting them from
    // m_options.
    m_held = settings;
}

CMyString CStandInOptionsWindow::GetData()
{
    CAutoFunTrace trace(L"CStandInOptionsWindow::GetData");
    Json::Value data = m_held;
    // Example: held {"audioOption":"3","x":1} with m_options audioOption 0 gives audioOption 0 and
    // x 1 in the output.
    for (const CoreOption& option : kCoreOptions)
        data[option.name] = m_options[option.name];
    return WriteCompactJsonText(data);
}

void CStandInOptionsWindow::SetInvitees(const CMyString& inviteesJson)
{
    // Replaces the earlier list; TakeAlternateHosts looks up display names in it.
    m_invitees = ReadInviteeList(inviteesJson);
}

bool CStandInOptionsWindow::IsShowSetting()
{
    return ReadShowSetting(ScheduleForEmail());
}

bool CStandInOptionsWindow::IsUsePMI()
{
    // usePMI is always present: it is set in SetDefaults and overwritten only by a bool.
    return m_options["usePMI"].asBool();
}

int CStandInOptionsWindow::ShowModal(HWND parent)
{
    CAutoFunTrace trace(L"CStandInOptionsWindow::ShowModal");
    CStandInShowing showing;
    showing.parent = parent;
    // The record keeps the options as they were before the answer's changes are applied.
    showing.settings = GetData();
    showing.meetingKey = m_meetingKey;
    Script().shown.push_back(showing);

    const CScriptedAnswer answer = NextAnswer(false);
    Json::Value changes;
    // Changes apply only to a continue whose changes text is a JSON object. With cancel or any
    // other result the options stay as they were, and the result is returned as scripted.
    if (answer.result == kOptionsContinue && !answer.changes.IsEmpty() &&
        ParseJson(answer.changes, changes) && changes.isObject())
        ApplyChanges(changes);
    return answer.result;
}

bool CStandInOptionsWindow::IsOffered(const std::string& member) const
{
    // Example: with the recording capability, enableAutoRecordingLocal answers the profile's
    // local-recording permission, while enableAutoRecordingMtgLevelFirst answers true if either
    // local or cloud recording is allowed. muteOnEntry needs only its capability.
    for (const GatedOption& gated : kGatedOptions)
    {
        if (member != gated.name)
            continue;
        if (!HasClientCapability(gated.capability))
            return false;
        CGlobalInfo& state = GetGlobalInfo();
        const CUserProfile& profile = *state.GetUserProfile();
        if (gated.capability == kCapabilityAutoRecording)
        {
            if (member == "enableAutoRecordingLocal")
                return profile.IsLocalRecordingAllowed();
            if (member == "enableAutoRecordingCloud")
                return profile.IsCloudRecordingAllowed();
            return profile.IsLocalRecordingAllowed() || profile.IsCloudRecordingAllowed();
        }
        if (gated.capability == kCapabilityAlternateHosts)
            return profile.HasNoDurationLimit();
        if (gated.capability == kCapabilityDialinCountries)
            return state.GetUserConfig()->SupportsDialinCountrySelection();
        return true;
    }
    return true;
}

void CStandInOptionsWindow::ApplyChanges(const Json::Value& changes)
{
    // Merging over the current output rather than the bare changes keeps the options that the
    // answer leaves out.
    Json::Value merged = m_held;
    for (const CoreOption& option : kCoreOptions)
        merged[option.name] = m_options[option.name];
    for (const std::string& member : changes.getMemberNames())
    {
        if (!IsOffered(member))
            continue;
        // SetData checks core options in changes again: {"meetingPassword":5} ends as an empty
        // password, and {"audioOption":"3"} leaves the previous audio option.
        merged[member] = changes[member];
        // Alternate hosts are also handed to the global state here, besides being kept in the held
        // text.
        if (member == "alternateHosts")
            TakeAlternateHosts(changes[member]);
    }
    SetData(WriteCompactJsonText(merged));
}

void CStandInOptionsWindow::TakeAlternateHosts(const Json::Value& hosts) const
{
    std::vector<BuddyInfo> chosen;
    for (const Json::Value& host : hosts)
    {
        // Each entry is read as text and trimmed; entries that are not a valid e-mail are skipped.
        BuddyInfo person{CMyString(), ReadText(host)};
        person.email.TrimSpaces();
        if (!person.email.IsValidEmail())
            continue;
        // The display name defaults to the address and is replaced by that of an invitee whose
        // e-mail matches without regard to case; with several matches the last one wins.
        person.displayName = person.email;
        for (const BuddyInfo& invitee : m_invitees)
        {
            if (invitee.email.CompareNoCase(person.email.GetString()) == 0)
                person.displayName = invitee.displayName;
        }
        chosen.push_back(person);
    }
    // The list is handed over even when empty, for example when no entry was a valid address.
    GetGlobalInfo().SetAlternateHosts(chosen);
}

// ---------------------------------------------------------------------------------------------------
// Warning dialog

int CStandInWarningDialog::ShowModal()
{
    CAutoFunTrace trace(L"CStandInWarningDialog::ShowModal");
    CStandInShowing showing;
    // The record carries the warning number but no settings or parent; the result is the next
    // warning answer, kWarningOk by default.
    showing.warning = true;
    showing.warningId = m_warningId;
    Script().shown.push_back(showing);
    return NextAnswer(true).result;
}

bool CStandInWarningDialog::IsWarningEnabled(int warningId)
{
    // The :: qualification calls the global function, not this static member of the same name,
    // which would call itself.
    return ::IsWarningEnabled(warningId);
}

// ---------------------------------------------------------------------------------------------------
// Factory

std::unique_ptr<IMeetingOptionsWindow> CStandInOptionsUi::CreateOptionsWindow(const CMyString& ownerJson)
{
    // Construction already reads the user's configuration and show setting, and possibly the saved
    // defaults file.
    return std::make_unique<CStandInOptionsWindow>(ownerJson);
}

bool CStandInOptionsUi::IsSettingChanged(const CMyString& first, const CMyString& second)
{
    CAutoFunTrace trace(L"CStandInOptionsUi::IsSettingChanged");
    Json::Value firstValue;
    Json::Value secondValue;
    // An empty or unparsable side counts as a change without any comparing: an empty text against
    // "{}" answers true.
    if (first.IsEmpty() || second.IsEmpty() || !ParseJson(first, firstValue) ||
        !ParseJson(second, secondValue))
        return true;
    for (const char* member : kUncomparedMembers)
    {
        // Uncompared members are removed only from object texts. Example:
        // {"usePMI":true,"scheduleFor":"a"} and {"usePMI":true} compare equal, so the answer is
        // false.
        if (firstValue.isObject())
            firstValue.removeMember(member);
        if (secondValue.isObject())
            secondValue.removeMember(member);
    }
    // jsoncpp compares the remaining values structurally, so the order of members in the two texts
    // does not matter.
    return !(firstValue == secondValue);
}

bool CStandInOptionsUi::IsWarningEnabled(int warningId)
{
    return CStandInWarningDialog::IsWarningEnabled(warningId);
}

std::unique_ptr<IWarningDialog> CStandInOptionsUi::CreateWarningDialog(int warningId)
{
    return std::make_unique<CStandInWarningDialog>(warningId);
}
