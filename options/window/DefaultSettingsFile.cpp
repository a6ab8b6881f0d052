#include "options/window/DefaultSettingsFile.h"

#include "platform/LocalMemory.h"
#include "platform/OnDemandCalls.h"
#include "records/Base64.h"
#include "records/JsonText.h"
#include "records/ServiceLimits.h"
#include "support/Log.h"
#include "support/SeenFile.h"

#include <windows.h>
#include <wincrypt.h>

namespace
{

constexpr char kPasswordMember[] = "meetingPassword";
constexpr char kSealedPasswordMember[] = "protectedMeetingPassword";
// A file of the saved defaults holds the options (UTF-16 after a byte order mark); an older version's
// also held a meeting's own members. Anything larger is no file of ours.
constexpr DWORD kMaxFileBytes = 2 + 2 * service_limits::kOptionsText;

// The options a new meeting takes as defaults: what the options window writes, but for the user
// scheduled for. Everything else of a meeting (its key and number, invitation, link, subject, times)
// belongs to that meeting alone and never goes into the file.
const char* const kDefaultMembers[] = {
    "enableHostVideo",
    "enableParticipantsVideo",
    "audioOption",
    "enableAutoRecordingMtgLevelFirst",
    "enableAutoRecordingLocal",
    "enableAutoRecordingCloud",
    "thirdPartyAudio",
    "enableJBH",
    "muteOnEntry",
    kPasswordMember,
    kSealedPasswordMember,
    "usePMI",
    "trackingFields",
    "isSignedInUsersMeetingOn",
    "restrictJoinDomains",
    "alternateHosts",
    "availableDialinCountry",
};

bool IsDefaultMember(const std::string& name)
{
    for (const char* member : kDefaultMembers)
    {
        if (name == member)
            return true;
    }
    return false;
}

// Removes every member that is not a default; true when there was one.
bool KeepOnlyDefaults(Json::Value& settings)
{
    bool removed = false;
    for (const std::string& name : settings.getMemberNames())
    {
        if (!IsDefaultMember(name))
        {
            settings.removeMember(name);
            removed = true;
        }
    }
    return removed;
}

DATA_BLOB BlobOf(const std::string& bytes)
{
    DATA_BLOB blob = {};
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

std::string BytesOf(const DATA_BLOB& blob)
{
    return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
}

// Replaces a password in the clear by its sealed form; false when it cannot be sealed.
bool SealPassword(Json::Value& settings)
{
    const Json::Value* password = FindMember(settings, kPasswordMember);
    if (!password || !password->isString() || password->asString().empty())
        return true;
    std::string sealed;
    if (!SealForCurrentUser(password->asString(), sealed))
        return false;
    settings.removeMember(kPasswordMember);
    settings[kSealedPasswordMember] = sealed;
    return true;
}

// Puts the sealed password back in the clear; a seal that cannot be opened leaves no password.
void OpenPassword(Json::Value& settings)
{
    const Json::Value* sealed = FindMember(settings, kSealedPasswordMember);
    if (!sealed)
        return;
    std::string password;
    if (!sealed->isString() || !OpenSealedText(sealed->asString(), password))
    {
        LOG_WARNING << L"the saved meeting password cannot be opened by this user";
        password.clear();
    }
    settings.removeMember(kSealedPasswordMember);
    settings[kPasswordMember] = password;
}

bool HasClearPassword(const Json::Value& settings)
{
    const Json::Value* password = FindMember(settings, kPasswordMember);
    return password && password->isString() && !password->asString().empty();
}

// Writes the defaults among the options with the password sealed, over what file last saw only.
bool WriteDefaults(CSeenFile& file, const CMyString& settingsJson)
{
    Json::Value settings;
    if (!ParseJson(settingsJson, settings) || !settings.isObject())
        return false;
    KeepOnlyDefaults(settings);
    if (!SealPassword(settings))
    {
        LOG_ERROR << L"the meeting password cannot be sealed; the defaults are not saved";
        return false;
    }
    return file.Write(WriteCompactJsonText(settings)) == SeenFileChange::Done;
}

} // namespace

bool SealForCurrentUser(const std::string& plain, std::string& sealedBase64)
{
    DATA_BLOB input = BlobOf(plain);
    DATA_BLOB output = {};
    if (!ondemand::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                    &output))
        return false;
    CLocalMemory<BYTE> owner(output.pbData);
    sealedBase64 = EncodeBase64Text(BytesOf(output));
    return true;
}

bool OpenSealedText(const std::string& sealedBase64, std::string& plain)
{
    std::string bytes;
    if (!DecodeBase64Text(CMyString(sealedBase64.c_str()), bytes))
        return false;
    DATA_BLOB input = BlobOf(bytes);
    DATA_BLOB output = {};
    if (!ondemand::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                                      &output))
        return false;
    CLocalMemory<BYTE> owner(output.pbData);
    plain = BytesOf(output);
    SecureZeroMemory(output.pbData, output.cbData);
    return true;
}

CMyString ReadDefaultSettingsFile(const CMyString& path)
{
    CAutoFunTrace trace(L"ReadDefaultSettingsFile");
    CDiskFileStore disk(path, kMaxFileBytes);
    CSeenFile file(disk);
    CMyString text;
    file.Read(text);
    Json::Value settings;
    if (text.IsEmpty() || !ParseJson(text, settings) || !settings.isObject())
        return text;
    // An older version saved a meeting's own members too (its link and invitation hold its password in
    // the clear); the file is written again without them, as it is with a password in the clear, over
    // what was read just now only.
    const bool foreign = KeepOnlyDefaults(settings);
    if ((foreign || HasClearPassword(settings)) && !WriteDefaults(file, text))
        LOG_WARNING << L"the saved defaults could not be written back without a meeting's own members and "
                       L"with a sealed password";
    OpenPassword(settings);
    return WriteCompactJsonText(settings);
}

bool WriteDefaultSettingsFile(const CMyString& path, const CMyString& settingsJson)
{
    CAutoFunTrace trace(L"WriteDefaultSettingsFile");
    Json::Value settings;
    if (!ParseJson(settingsJson, settings) || !settings.isObject())
        return false;
    CDiskFileStore disk(path, kMaxFileBytes);
    CSeenFile file(disk);
    // The user's choice is newer than whatever the file holds, but the file is read before it is
    // written over: one that cannot be read now is left as it is, bad content is set aside first.
    CMyString present;
    switch (file.Read(present))
    {
    case FileReadResult::Unreadable:
        return false;
    case FileReadResult::TooLarge:
        return file.SetAside() && WriteDefaults(file, settingsJson);
    default:
        break;
    }
    Json::Value saved;
    if (!present.IsEmpty() && (!ParseJson(present, saved) || !saved.isObject()))
    {
        LOG_WARNING << L"the saved defaults are no JSON object: they are set aside";
        if (!file.SetAside())
            return false;
    }
    return WriteDefaults(file, settingsJson);
}
