#include "records/ProfileCheck.h"

#include <cmath>

#include <json/value.h>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/JsonText.h"
#include "records/MessageParse.h"
#include "records/RecordUtil.h"

namespace
{

bool IsBoolean(const Json::Value& value)
{
    return value.isBool();
}

bool IsTextUpTo(const Json::Value& value, int maxLength)
{
    CMyString text;
    return ReadString(value, text) && text.GetLength() <= maxLength;
}

bool IsName(const Json::Value& value)
{
    return IsTextUpTo(value, kMaxProfileNameLength);
}

bool IsAudioText(const Json::Value& value)
{
    return IsTextUpTo(value, kMaxProfileAudioTextLength);
}

bool IsLink(const Json::Value& value)
{
    return IsTextUpTo(value, kMaxProfileLinkLength);
}

// A whole number: the JSON library holds large ones as floating-point values.
bool IsWholeNumber(const Json::Value& value)
{
    if (value.isBool() || !value.isNumeric())
        return false;
    if (value.isIntegral())
        return true;
    const double number = value.asDouble();
    return std::isfinite(number) && std::trunc(number) == number;
}

// A 64-bit word, signed or not (bits above 31 carry the options).
bool IsWord(const Json::Value& value)
{
    int64_t word = 0;
    return IsWholeNumber(value) && ReadInt64(value, word);
}

// A meeting number from 0: as a number, or as a string of its digits.
bool IsMeetingNumber(const Json::Value& value)
{
    if (value.isString())
    {
        CMyString digits;
        return ReadString(value, digits) && IsMeetingNumberText(digits);
    }
    if (!IsWholeNumber(value))
        return false;
    if (value.isUInt64())
        return value.asUInt64() <= static_cast<uint64_t>(INT64_MAX);
    if (value.isInt64())
        return value.asInt64() >= 0;
    const double number = value.asDouble();
    return number >= 0 && number < 9223372036854775808.0;
}

bool IsMeetingNumberOrNone(const Json::Value& value)
{
    return (value.isString() && value.asString().empty()) || IsMeetingNumber(value);
}

// Each member present has its form; absent members are allowed.
struct MemberRule
{
    const char* name;
    bool (*check)(const Json::Value& value);
};

template <size_t N> bool MembersFit(const Json::Value& object, const MemberRule (&rules)[N])
{
    if (!object.isObject())
        return false;
    for (const MemberRule& rule : rules)
    {
        const Json::Value* member = FindMember(object, rule.name);
        if (member && !rule.check(*member))
            return false;
    }
    return true;
}

bool IsListOf(const Json::Value& value, bool (*check)(const Json::Value&))
{
    if (!value.isArray() || value.size() > static_cast<Json::ArrayIndex>(kMaxProfileListLength))
        return false;
    for (const Json::Value& item : value)
    {
        if (!check(item))
            return false;
    }
    return true;
}

bool IsBoss(const Json::Value& value)
{
    static const MemberRule kRules[] = {
        {"email", &IsName}, {"displayName", &IsName}, {"pmi", &IsMeetingNumberOrNone}};
    const Json::Value* email = FindMember(value, "email");
    return MembersFit(value, kRules) && email && !email->asString().empty();
}

bool IsBossList(const Json::Value& value)
{
    return IsListOf(value, &IsBoss);
}

bool IsCountryList(const Json::Value& value)
{
    return IsListOf(value, &IsName);
}

bool IsDialinCountries(const Json::Value& value)
{
    static const MemberRule kRules[] = {{"hash", &IsName},
                                        {"includedTollfree", &IsBoolean},
                                        {"selectedCountries", &IsCountryList},
                                        {"allCountries", &IsCountryList}};
    return MembersFit(value, kRules);
}

bool IsInt(const Json::Value& value)
{
    int number = 0;
    return ReadInt(value, number);
}

bool IsUpgradeInfo(const Json::Value& value)
{
    static const MemberRule kRules[] = {{"isShowUpgradeLink", &IsInt},
                                        {"upgradeLink", &IsLink},
                                        {"contactEmail", &IsName},
                                        {"contactName", &IsName}};
    return MembersFit(value, kRules);
}

bool IsProfileMessage(const Json::Value& value)
{
    CMyString text;
    com::vandrel::webapp::proto::UserProfile message;
    return ReadString(value, text) && !text.IsEmpty() && MergeMessageBase64(message, text);
}

struct ProfileKey
{
    const char* name;
    bool (*check)(const Json::Value& value);
    const wchar_t* form; // what the value must be, for the problem text
};

const ProfileKey kProfileKeys[] = {
    {"enableThirdPartyAudio", &IsBoolean, L"a boolean"},
    {"use3rdPartyAsDefaultAudio", &IsBoolean, L"a boolean"},
    {"useRandomPasswordByDefault", &IsBoolean, L"a boolean"},
    {"thirdPartyAudio", &IsAudioText, L"a string of at most 4096 characters"},
    {"roomMeetingId", &IsMeetingNumberOrNone, L"a meeting number"},
    {"bosses", &IsBossList, L"a list of at most 1000 users with their e-mail addresses"},
    {"userOption", &IsWord, L"a whole number of 64 bits"},
    {"availableDialinCountry", &IsDialinCountries, L"a dial-in country choice"},
    {"supportFeatureOptions", &IsWord, L"a whole number of 64 bits"},
    {"upgradeInfo", &IsUpgradeInfo, L"an upgrade description"},
    {"proto", &IsProfileMessage, L"a profile message in base64"},
};

} // namespace

bool CheckProfileText(const CMyString& text, CMyString& problem)
{
    problem.Empty();
    if (text.GetLength() > kMaxProfileTextLength)
    {
        problem.Format(L"the profile is longer than %d characters", kMaxProfileTextLength);
        return false;
    }
    Json::Value profile;
    if (!ParseJsonDocument(text, profile) || !profile.isObject())
    {
        problem = L"the profile is no single JSON object";
        return false;
    }
    bool named = false;
    try
    {
        for (const ProfileKey& key : kProfileKeys)
        {
            const Json::Value* value = FindMember(profile, key.name);
            if (!value)
                continue;
            named = true;
            if (!key.check(*value))
            {
                problem.Format(L"\"%s\" of the profile is not %s", TextFromUtf8(key.name).GetString(),
                               key.form);
                return false;
            }
        }
    }
    catch (...)
    {
        problem = L"the profile could not be read";
        return false;
    }
    if (!named)
        problem = L"the profile names none of its keys";
    return named;
}
