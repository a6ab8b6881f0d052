/*
 * Checks a profile JSON text before it is used: a bounded length, one JSON object, and each known
 * key that is present passing the check listed for it in kProfileKeys. The checks are plain
 * functions combined through MemberCheck closures that report to one shared CProblem, which keeps
 * the first problem found. Every check returns false on failure, so && chains and loops stop at
 * the first problem. The "proto" key carries a base64 UserProfile message, which is decoded so its
 * texts can be measured. A profile that names none of the known keys is refused.
 */
#include "records/ProfileCheck.h"

#include <cmath>
#include <functional>
#include <string>

#include <json/value.h>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/JsonText.h"
#include "records/MessageParse.h"
#include "records/RecordUtil.h"
#include "records/ServiceLimits.h"

namespace
{

namespace limits = service_limits;
namespace pb = com::vandrel::webapp::proto;

// The first problem found, named for the log and the user: what was wrong, never a value.
class CProblem
{
public:
    bool Found() const { return !m_text.IsEmpty(); }
    const CMyString& Text() const { return m_text; }

    // Always returns false, so a check can be written as "condition || problem.NotA(...)" and
    // report and fail in one expression.
    bool Refuse(const std::wstring& what)
    {
        if (!Found())
            m_text = what.c_str();
        return false;
    }
    bool NotA(const std::wstring& name, const wchar_t* form) { return Refuse(name + L" is not " + form); }
    bool TooLong(const std::wstring& name, size_t length, size_t limit)
    {
        return Refuse(name + L" has " + std::to_wstring(length) + L" characters, more than the " +
                      std::to_wstring(limit) + L" it may have");
    }
    bool TooMany(const std::wstring& name, size_t count, size_t limit)
    {
        return Refuse(name + L" has " + std::to_wstring(count) + L" entries, more than the " +
                      std::to_wstring(limit) + L" it may have");
    }

private:
    CMyString m_text;
};

// A whole number: the JSON library holds large ones as floating-point values.
bool IsWholeNumber(const Json::Value& value)
{
    // Booleans are refused explicitly, so true is not taken for the number 1.
    if (value.isBool() || !value.isNumeric())
        return false;
    if (value.isIntegral())
        return true;
    const double number = value.asDouble();
    // Values held as floating point pass only when finite with no fraction: 3.0 passes, while 3.5,
    // infinity and NaN fail.
    return std::isfinite(number) && std::trunc(number) == number;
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
    // An unsigned value passes only up to INT64_MAX; a negative value fails the isUInt64 test and
    // is refused by the test below.
    if (value.isUInt64())
        return value.asUInt64() <= static_cast<uint64_t>(INT64_MAX);
    if (value.isInt64())
        return value.asInt64() >= 0;
    const double number = value.asDouble();
    // 9223372036854775808.0 is 2^63, the first double beyond the int64 range.
    return number >= 0 && number < 9223372036854775808.0;
}

bool IsMeetingNumberOrNone(const Json::Value& value)
{
    // The empty string stands for no meeting number and passes.
    return (value.isString() && value.asString().empty()) || IsMeetingNumber(value);
}

bool CheckBoolean(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    return value.isBool() || problem.NotA(name, L"a boolean");
}

bool CheckText(const Json::Value& value, const std::wstring& name, int limit, CProblem& problem)
{
    CMyString text;
    if (!ReadString(value, text))
        return problem.NotA(name, L"a string");
    // The length is counted in CMyString units after ReadString converts the text.
    return text.GetLength() <= limit || problem.TooLong(name, static_cast<size_t>(text.GetLength()), limit);
}

// A 64-bit word, signed or not (bits above 31 carry the options).
bool CheckWord(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    int64_t word = 0;
    return (IsWholeNumber(value) && ReadInt64(value, word)) ||
           problem.NotA(name, L"a whole number of 64 bits");
}

bool CheckMeetingNumber(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    CMyString digits;
    // A string that is too long is reported as too long before its digits are judged.
    if (ReadString(value, digits) && digits.GetLength() > limits::kMeetingNumber)
        return problem.TooLong(name, static_cast<size_t>(digits.GetLength()), limits::kMeetingNumber);
    return IsMeetingNumberOrNone(value) || problem.NotA(name, L"a meeting number");
}

bool CheckInt(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    int number = 0;
    return ReadInt(value, number) || problem.NotA(name, L"a whole number");
}

using KeyCheck = bool (*)(const Json::Value& value, const std::wstring& name, CProblem& problem);
using MemberCheck = std::function<bool(const Json::Value& value, const std::wstring& name)>;

// The check, reporting to problem.
MemberCheck Reporting(KeyCheck check, CProblem& problem)
{
    // The closure keeps a reference to problem, so it must not outlive the CProblem it reports to;
    // here closures are only built and used within one check.
    return [check, &problem](const Json::Value& value, const std::wstring& name) {
        return check(value, name, problem);
    };
}

// A string of at most limit characters, reporting to problem.
MemberCheck TextWithin(int limit, CProblem& problem)
{
    return [limit, &problem](const Json::Value& value, const std::wstring& name) {
        return CheckText(value, name, limit, problem);
    };
}

// A member, when present, passes its check.
bool CheckMember(const Json::Value& object, const char* member, const std::wstring& owner,
                 const MemberCheck& check)
{
    const Json::Value* value = FindMember(object, member);
    // The name of a nested member is built from its owner, for example: the profile's
    // "upgradeInfo" "upgradeLink".
    const std::wstring name = owner + L" \"" + TextFromUtf8(member).GetString() + L"\"";
    return !value || check(*value, name);
}

bool CheckList(const Json::Value& value, const std::wstring& name, size_t limit, CProblem& problem,
               const MemberCheck& check)
{
    if (!value.isArray())
        return problem.NotA(name, L"a list");
    if (value.size() > limit)
        return problem.TooMany(name, value.size(), limit);
    // The entries are checked in order, and the first failing entry ends the check.
    for (Json::ArrayIndex i = 0; i < value.size(); ++i)
    {
        if (!check(value[i], name + L" entry " + std::to_wstring(i)))
            return false;
    }
    return true;
}

bool CheckBoss(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    if (!value.isObject())
        return problem.NotA(name, L"a user");
    const Json::Value* email = FindMember(value, "email");
    // The e-mail address is required and may not be empty, while displayName and pmi may be left
    // out.
    if (!email || (email->isString() && email->asString().empty()))
        return problem.Refuse(name + L" has no e-mail address");
    return CheckMember(value, "email", name, TextWithin(limits::kEmail, problem)) &&
           CheckMember(value, "displayName", name, TextWithin(limits::kDisplayName, problem)) &&
           CheckMember(value, "pmi", name, Reporting(&CheckMeetingNumber, problem));
}

bool CheckDialinCountries(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    if (!value.isObject())
        return problem.NotA(name, L"a dial-in country choice");
    // The same closure checks both country lists with one count limit and one code length. Members
    // other than these four are not refused here.
    const MemberCheck countries = [&problem](const Json::Value& v, const std::wstring& n) {
        return CheckList(v, n, limits::kDialinCountries, problem, TextWithin(limits::kCountryCode, problem));
    };
    return CheckMember(value, "hash", name, TextWithin(limits::kCountryHash, problem)) &&
           CheckMember(value, "includedTollfree", name, Reporting(&CheckBoolean, problem)) &&
           CheckMember(value, "selectedCountries", name, countries) &&
           CheckMember(value, "allCountries", name, countries);
}

bool CheckUpgradeInfo(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    if (!value.isObject())
        return problem.NotA(name, L"an upgrade description");
    return CheckMember(value, "isShowUpgradeLink", name, Reporting(&CheckInt, problem)) &&
           CheckMember(value, "upgradeLink", name, TextWithin(limits::kLink, problem)) &&
           CheckMember(value, "contactEmail", name, TextWithin(limits::kEmail, problem)) &&
           CheckMember(value, "contactName", name, TextWithin(limits::kDisplayName, problem));
}

// A text of the profile message, counted as the records read it (UTF-8 to UTF-16).
bool CheckMessageText(bool present, const std::string& utf8, const std::wstring& name, int limit,
                      CProblem& problem)
{
    if (!present)
        return true;
    // Measured after conversion to UTF-16, as the records read it, so multi-byte UTF-8 counts by
    // its characters.
    const int length = TextFromUtf8(utf8).GetLength();
    return length <= limit || problem.TooLong(name, static_cast<size_t>(length), limit);
}

bool CheckTrackingField(const pb::TrackingField& field, const std::wstring& name, CProblem& problem)
{
    return CheckMessageText(field.has_id(), field.id(), name + L" id", limits::kTrackingId, problem) &&
           CheckMessageText(field.has_tracking_field(), field.tracking_field(), name + L" label",
                            limits::kTrackingLabel, problem) &&
           CheckMessageText(field.has_tracking_value(), field.tracking_value(), name + L" offered values",
                            limits::kTrackingOffered, problem) &&
           CheckMessageText(field.has_mt_value(), field.mt_value(), name + L" value", limits::kTrackingValue,
                            problem);
}

// The profile message: well-formed, with the tracking fields and default join domains the options
// window takes.
bool CheckProfileMessage(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    CMyString text;
    pb::UserProfile message;
    // An empty text is refused here together with text that does not decode or parse.
    if (!ReadString(value, text) || text.IsEmpty() || !MergeMessageBase64(message, text))
        return problem.NotA(name, L"a profile message in base64");
    const size_t fields = static_cast<size_t>(message.tracking_fields_size());
    // The count is checked before any field is walked.
    if (fields > limits::kTrackingFields)
        return problem.TooMany(L"the profile's list of tracking fields", fields, limits::kTrackingFields);
    for (int i = 0; i < message.tracking_fields_size(); ++i)
    {
        if (!CheckTrackingField(message.tracking_fields(i),
                                L"the profile's tracking field " + std::to_wstring(i), problem))
            return false;
    }
    return CheckMessageText(message.has_default_join_domains(), message.default_join_domains(),
                            L"the profile's default join domains", limits::kJoinDomains, problem);
}

bool CheckAudioText(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    return CheckText(value, name, limits::kThirdPartyAudio, problem);
}

bool CheckBosses(const Json::Value& value, const std::wstring& name, CProblem& problem)
{
    return CheckList(value, name, limits::kBosses, problem, Reporting(&CheckBoss, problem));
}

struct ProfileKey
{
    const char* name;
    KeyCheck check;
};

// The order of this table is the order of the checks, so the first failing key in it is the one
// reported. Keys not listed here are ignored.
const ProfileKey kProfileKeys[] = {
    {"enableThirdPartyAudio", &CheckBoolean},
    {"use3rdPartyAsDefaultAudio", &CheckBoolean},
    {"useRandomPasswordByDefault", &CheckBoolean},
    {"thirdPartyAudio", &CheckAudioText},
    {"roomMeetingId", &CheckMeetingNumber},
    {"bosses", &CheckBosses},
    {"userOption", &CheckWord},
    {"availableDialinCountry", &CheckDialinCountries},
    {"supportFeatureOptions", &CheckWord},
    {"upgradeInfo", &CheckUpgradeInfo},
    {"proto", &CheckProfileMessage},
};

} // namespace

bool CheckProfileText(const CMyString& text, CMyString& problem)
{
    problem.Empty();
    if (text.GetLength() > limits::kProfileText)
    {
        problem.Format(L"the profile has %d characters, more than the %d it may have", text.GetLength(),
                       limits::kProfileText);
        return false;
    }
    Json::Value profile;
    if (!ParseJsonDocument(text, profile) || !profile.isObject())
    {
        problem = L"the profile is no single JSON object";
        return false;
    }
    // Set by any known key that is present, even one that fails its check.
    bool named = false;
    CProblem found;
    try
    {
        for (const ProfileKey& key : kProfileKeys)
        {
            const Json::Value* value = FindMember(profile, key.name);
            if (!value)
                continue;
            named = true;
            const std::wstring name =
                std::wstring(L"the profile's \"") + TextFromUtf8(key.name).GetString() + L"\"";
            // A failed check has already recorded its problem, so the loop stops at once.
            if (!key.check(*value, name, found))
                break;
        }
    }
    catch (...)
    {
        // Any exception while reading values becomes one generic problem.
        found.Refuse(L"the profile could not be read");
    }
    if (found.Found())
    {
        problem = found.Text();
        return false;
    }
    // Only reached without a problem: a profile made only of unknown keys is refused.
    if (!named)
        problem = L"the profile names none of its keys";
    return named;
}
