#include "options/window/DefaultSettingsFile.h"

#include "platform/LocalMemory.h"
#include "platform/OnDemandCalls.h"
#include "scheduler/records/Base64.h"
#include "scheduler/records/JsonText.h"
#include "support/Log.h"

#include <windows.h>
#include <wincrypt.h>

namespace
{

constexpr char kPasswordMember[] = "meetingPassword";
constexpr char kSealedPasswordMember[] = "protectedMeetingPassword";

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
    CMyString text;
    text.ReadFromFile(path.GetString());
    Json::Value settings;
    if (text.IsEmpty() || !ParseJson(text, settings) || !settings.isObject())
        return text;
    if (FindMember(settings, kSealedPasswordMember))
    {
        OpenPassword(settings);
        return WriteCompactJsonText(settings);
    }
    if (HasClearPassword(settings) && !WriteDefaultSettingsFile(path, text))
        LOG_WARNING << L"the saved defaults could not be written back with a sealed password";
    return text;
}

bool WriteDefaultSettingsFile(const CMyString& path, const CMyString& settingsJson)
{
    CAutoFunTrace trace(L"WriteDefaultSettingsFile");
    Json::Value settings;
    if (!ParseJson(settingsJson, settings) || !settings.isObject())
        return false;
    if (!SealPassword(settings))
    {
        LOG_ERROR << L"the meeting password cannot be sealed; the defaults are not saved";
        return false;
    }
    return WriteCompactJsonText(settings).WriteToFile(path.GetString()) > 0;
}
