/*
 * Tests CheckProfileText, which accepts or refuses the JSON profile text sent by the meeting
 * client and, on refusal, fills a problem text naming what failed. The cases cover the client's
 * own full reply and the other accepted forms of each key, a long list of malformed, wrongly typed
 * and out-of-range texts, lone UTF-16 surrogates, and each list and text limit of service_limits
 * at its limit and one past it. The proto key carries a base64 serialized UserProfile, built here
 * by Proto and ProtoWith, so limits on its tracking fields and join domains are checked through
 * the same text.
 */
#include "records/ProfileCheck.h"
#include "records/ServiceLimits.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "testing/RecordsTestSupport.h"

namespace
{

namespace limits = service_limits;
namespace pb = com::vandrel::webapp::proto;

std::string Proto()
{
    com::vandrel::webapp::proto::UserProfile profile;
    profile.set_user_id("ovuser-0001");
    profile.set_duration_limit(40);
    // Base64 of a serialized UserProfile, the form the proto key holds in the profile text.
    return Base64Encode(profile.SerializeAsString());
}

// The profile reply of the meeting client, every key in the form it sends.
std::string ClientProfile()
{
    return R"({"availableDialinCountry":{"allCountries":["US","DE","FR"],"hash":"dc-1","includedTollfree":false,)"
           R"("selectedCountries":["US"]},"bosses":[{"displayName":"Zoe Boss","email":"a@example.com,b@example.com",)"
           R"("pmi":"5551234567"}],"enableThirdPartyAudio":false,"proto":")" +
           Proto() +
           R"(","roomMeetingId":4155550100,"supportFeatureOptions":1,"thirdPartyAudio":"",)"
           R"("upgradeInfo":{"contactEmail":"","contactName":"","isShowUpgradeLink":0,"upgradeLink":""},)"
           R"("use3rdPartyAsDefaultAudio":false,"useRandomPasswordByDefault":false,"userOption":481036337152.0})";
}

// Puts depth empty arrays inside the object's x key, so the JSON nests one level deeper than
// depth; 62 must pass and 64 must be refused.
std::string Nested(int depth)
{
    return "{\"roomMeetingId\":1,\"x\":" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
}

// Every call also requires that the problem is empty exactly when the text is accepted, so an
// accepted text that still sets a problem fails the test.
bool Check(const CMyString& text)
{
    CMyString problem;
    const bool fits = CheckProfileText(text, problem);
    EXPECT_EQ(fits, problem.IsEmpty()) << "a refusal says why, an acceptance says nothing";
    return fits;
}

TEST(ProfileCheck, TheClientsProfileAndEveryAcceptedFormPass)
{
    // Besides the full client reply, these show that roomMeetingId may be a number up to the
    // largest signed 64-bit value, a float with no fraction, or a string of digits that keeps
    // leading zeros or is empty; that userOption runs from negative values up to the largest
    // unsigned 64-bit value; and that unknown keys and surrounding whitespace are allowed beside a
    // known key.
    const std::string accepted[] = {
        ClientProfile(),
        R"({"roomMeetingId":1})",
        R"({"roomMeetingId":"0004155550100"})",
        R"({"roomMeetingId":""})",
        R"({"roomMeetingId":98765432101.0})",
        R"({"roomMeetingId":9223372036854775807})",
        R"({"userOption":-274877906944})",
        R"({"userOption":18446744073709551615})",
        R"({"supportFeatureOptions":3.0})",
        R"({"upgradeInfo":{"isShowUpgradeLink":1.0}})",
        R"({"bosses":[]})",
        R"({"bosses":[{"email":"b@example.com"}]})",
        R"({"thirdPartyAudio":")" + std::string(limits::kThirdPartyAudio, 'a') + "\"}",
        R"({"proto":")" + Proto() + R"(","somethingNew":{"of":["any", 1, null]}})",
        " {\"roomMeetingId\":1} \r\n",
        "{\"thirdPartyAudio\":\"Caf\xC3\xA9 \xF0\x9F\x99\x82\"}",
        Nested(62),
    };
    for (const std::string& text : accepted)
        EXPECT_TRUE(Check(Utf8Text(text))) << text.substr(0, 200);
}

TEST(ProfileCheck, HostileProfilesAreRefused)
{
    // These pin down that a duplicate key, trailing text or a comment makes the text fail; that
    // one past either 64-bit maximum, a fraction, a negative or 1e300 is refused; and that a boss
    // needs a non-empty string email, while a pmi with a letter is refused.
    const std::string refused[] = {
        // Not one JSON object, or one that names nothing of a profile.
        "",
        "{}",
        "[]",
        "null",
        "\"profile\"",
        "5",
        R"({"unknown":1})",
        "{",
        R"({"roomMeetingId":1,})",
        // Text after the object, comments, two objects.
        R"({"roomMeetingId":1} x)",
        R"({"roomMeetingId":1}{})",
        R"({"roomMeetingId":1} // note)",
        R"({"roomMeetingId":1,"roomMeetingId":2})",
        // Nesting and length.
        Nested(64),
        Nested(5000),
        R"({"roomMeetingId":1,"x":")" + std::string(limits::kProfileText, 'x') + "\"}",
        // Wrong types.
        R"({"enableThirdPartyAudio":"yes"})",
        R"({"use3rdPartyAsDefaultAudio":1})",
        R"({"useRandomPasswordByDefault":null})",
        R"({"thirdPartyAudio":42})",
        R"({"thirdPartyAudio":{"a":1}})",
        R"({"roomMeetingId":true})",
        R"({"roomMeetingId":[1]})",
        R"({"userOption":"274877906944"})",
        R"({"supportFeatureOptions":{}})",
        R"({"supportFeatureOptions":true})",
        R"({"bosses":{"email":"a@b.c"}})",
        R"({"bosses":["a@example.com"]})",
        R"({"bosses":[{"displayName":"No address"}]})",
        R"({"bosses":[{"email":""}]})",
        R"({"bosses":[{"email":7}]})",
        R"({"bosses":[{"email":"a@b.c","pmi":"12a"}]})",
        R"({"availableDialinCountry":"all"})",
        R"({"availableDialinCountry":{"selectedCountries":"US"}})",
        R"({"availableDialinCountry":{"allCountries":["DE",3]}})",
        R"({"availableDialinCountry":{"includedTollfree":"x"}})",
        R"({"upgradeInfo":[1]})",
        R"({"upgradeInfo":{"isShowUpgradeLink":"1"}})",
        R"({"upgradeInfo":{"upgradeLink":5}})",
        R"({"proto":7})",
        R"({"proto":""})",
        R"({"proto":"!!not base64"})",
        // Numbers out of range.
        R"({"roomMeetingId":-5})",
        R"({"roomMeetingId":1.5})",
        R"({"roomMeetingId":1e300})",
        R"({"roomMeetingId":9223372036854775808})",
        R"({"roomMeetingId":"-5"})",
        R"({"roomMeetingId":"99999999999999999999"})",
        R"({"userOption":1e300})",
        R"({"userOption":-1e300})",
        R"({"userOption":0.5})",
        R"({"userOption":18446744073709551616})",
        R"({"supportFeatureOptions":1e300})",
        R"({"upgradeInfo":{"isShowUpgradeLink":4294967296}})",
        R"({"upgradeInfo":{"isShowUpgradeLink":0.5}})",
    };
    for (const std::string& text : refused)
        EXPECT_FALSE(Check(Utf8Text(text))) << text.substr(0, 200);

    // Lists longer than a profile holds, and unpaired surrogates (what bytes that are no UTF-16 read as).
    std::string bosses = R"({"bosses":[)";
    // The loop runs while i is at most kBosses, so the list holds kBosses + 1 entries, one more
    // than a profile may hold.
    for (size_t i = 0; i <= limits::kBosses; ++i)
        bosses += std::string(i ? "," : "") + R"({"email":"b@example.com"})";
    EXPECT_FALSE(Check(Utf8Text(bosses + "]}")));
    // A high surrogate with no low one after it and a lone low surrogate are both refused, while a
    // correct surrogate pair is accepted.
    EXPECT_FALSE(Check(CMyString(L"{\"thirdPartyAudio\":\"a\xD800z\"}")));
    EXPECT_FALSE(Check(CMyString(L"{\"thirdPartyAudio\":\"\xDC00\"}")));
    EXPECT_TRUE(Check(CMyString(L"{\"thirdPartyAudio\":\"\xD83D\xDE42\"}")));
}

TEST(ProfileCheck, TheProblemNamesTheKey)
{
    CMyString problem;
    // The problem must name the key that failed, both for a negative meeting id and for an option
    // too large to hold.
    EXPECT_FALSE(CheckProfileText(CMyString(LR"({"roomMeetingId":-5})"), problem));
    EXPECT_NE(-1, problem.Find(L"roomMeetingId")) << W(problem);
    EXPECT_FALSE(CheckProfileText(CMyString(LR"({"userOption":1e300})"), problem));
    EXPECT_NE(-1, problem.Find(L"userOption")) << W(problem);
}

// A profile message with these tracking fields and default join domains.
std::string ProtoWith(size_t fields, size_t idLength, size_t labelLength, size_t offeredLength, size_t valueLength,
                      size_t domainsLength)
{
    // Each id starts with its index and is padded with 'i' up to idLength, so the ids differ from
    // one another; idLength must be at least the number of digits in the index.
    pb::UserProfile profile;
    profile.set_user_id("ovuser-0001");
    // A zero domainsLength leaves default_join_domains unset rather than set to an empty string.
    if (domainsLength > 0)
        profile.set_default_join_domains(std::string(domainsLength, 'd'));
    for (size_t i = 0; i < fields; ++i)
    {
        pb::TrackingField* field = profile.add_tracking_fields();
        field->set_id(std::to_string(i) + std::string(idLength - std::to_string(i).size(), 'i'));
        field->set_tracking_field(std::string(labelLength, 'l'));
        field->set_tracking_value(std::string(offeredLength, 'o'));
        field->set_mt_value(std::string(valueLength, 'v'));
    }
    return Base64Encode(profile.SerializeAsString());
}

// Builds a JSON array of count quoted copies of text; for example, Strings("US", 2) gives
// ["US","US"].
std::string Strings(const std::string& text, size_t count)
{
    std::string list;
    for (size_t i = 0; i < count; ++i)
        list += std::string(i ? "," : "") + "\"" + text + "\"";
    return "[" + list + "]";
}

// Every list and text of the profile at its limit passes, and one past it is refused with a problem
// that names it.
TEST(ProfileCheck, EachLimitOfTheTableIsTheProfilesToo)
{
    struct Case
    {
        const char* name;
        size_t limit;
        std::string (*profile)(size_t size);
        const wchar_t* named; // in the problem
    };
    // Each builder makes a profile whose measured part holds exactly n of what the limit counts,
    // so the limit itself passes and limit + 1 fails. The address case subtracts 12 for
    // "@example.com", the meeting number case writes n - 1 zeros before a 7 so that leading zeros
    // count, and the whole-profile case subtracts the 26 characters around the x run so that the
    // text is exactly n long.
    const Case cases[] = {
        {"3rd-party audio", static_cast<size_t>(limits::kThirdPartyAudio),
         [](size_t n) { return R"({"thirdPartyAudio":")" + std::string(n, 'a') + "\"}"; }, L"thirdPartyAudio"},
        {"users to schedule for", limits::kBosses,
         [](size_t n) {
             std::string bosses;
             // Every entry is the same address, so only the number of entries changes, with a
             // comma before each entry after the first.
             for (size_t i = 0; i < n; ++i)
                 bosses += std::string(i ? "," : "") + R"({"email":"b@example.com"})";
             return R"({"bosses":[)" + bosses + "]}";
         },
         L"bosses"},
        {"a boss's addresses", static_cast<size_t>(limits::kEmail),
         [](size_t n) { return R"({"bosses":[{"email":")" + std::string(n - 12, 'b') + R"(@example.com"}]})"; },
         L"bosses"},
        {"a boss's name", static_cast<size_t>(limits::kDisplayName),
         [](size_t n) { return R"({"bosses":[{"email":"b@example.com","displayName":")" + std::string(n, 'n') + "\"}]}"; },
         L"displayName"},
        {"selected countries", limits::kDialinCountries,
         [](size_t n) { return R"({"availableDialinCountry":{"selectedCountries":)" + Strings("US", n) + "}}"; },
         L"selectedCountries"},
        {"all countries", limits::kDialinCountries,
         [](size_t n) { return R"({"availableDialinCountry":{"allCountries":)" + Strings("US", n) + "}}"; },
         L"allCountries"},
        {"a country code", static_cast<size_t>(limits::kCountryCode),
         [](size_t n) {
             // One country code of n letters in a one-entry list, so only the length of the code
             // varies.
             return R"({"availableDialinCountry":{"allCountries":)" + Strings(std::string(n, 'U'), 1) + "}}";
         },
         L"allCountries"},
        {"the countries' hash", static_cast<size_t>(limits::kCountryHash),
         [](size_t n) { return R"({"availableDialinCountry":{"hash":")" + std::string(n, 'h') + "\"}}"; }, L"hash"},
        {"the upgrade link", static_cast<size_t>(limits::kLink),
         [](size_t n) { return R"({"upgradeInfo":{"upgradeLink":")" + std::string(n, 'u') + "\"}}"; }, L"upgradeLink"},
        {"the contact's address", static_cast<size_t>(limits::kEmail),
         [](size_t n) { return R"({"upgradeInfo":{"contactEmail":")" + std::string(n, 'c') + "\"}}"; },
         L"contactEmail"},
        {"the contact's name", static_cast<size_t>(limits::kDisplayName),
         [](size_t n) { return R"({"upgradeInfo":{"contactName":")" + std::string(n, 'c') + "\"}}"; },
         L"contactName"},
        {"the personal meeting number", static_cast<size_t>(limits::kMeetingNumber),
         [](size_t n) { return R"({"roomMeetingId":")" + std::string(n - 1, '0') + "7\"}"; }, L"roomMeetingId"},
        {"tracking fields", limits::kTrackingFields,
         [](size_t n) { return R"({"proto":")" + ProtoWith(n, 8, 8, 8, 8, 0) + "\"}"; }, L"tracking fields"},
        {"a tracking field's id", static_cast<size_t>(limits::kTrackingId),
         [](size_t n) { return R"({"proto":")" + ProtoWith(1, n, 8, 8, 8, 0) + "\"}"; }, L"tracking field 0 id"},
        {"a tracking field's label", static_cast<size_t>(limits::kTrackingLabel),
         [](size_t n) { return R"({"proto":")" + ProtoWith(1, 8, n, 8, 8, 0) + "\"}"; }, L"label"},
        {"a tracking field's offered values", static_cast<size_t>(limits::kTrackingOffered),
         [](size_t n) { return R"({"proto":")" + ProtoWith(1, 8, 8, n, 8, 0) + "\"}"; }, L"offered values"},
        {"a tracking field's value", static_cast<size_t>(limits::kTrackingValue),
         [](size_t n) { return R"({"proto":")" + ProtoWith(1, 8, 8, 8, n, 0) + "\"}"; }, L"value"},
        {"the default join domains", static_cast<size_t>(limits::kJoinDomains),
         [](size_t n) { return R"({"proto":")" + ProtoWith(0, 8, 8, 8, 8, n) + "\"}"; }, L"join domains"},
        {"the whole profile", static_cast<size_t>(limits::kProfileText),
         [](size_t n) { return R"({"roomMeetingId":1,"x":")" + std::string(n - 26, 'x') + "\"}"; }, L"profile has"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case at the limit goes through Check, which also requires an empty problem; the case
        // one past the limit calls CheckProfileText directly so that the problem is kept for the
        // two Find checks.
        EXPECT_TRUE(Check(Utf8Text(c.profile(c.limit)))) << "at the limit";
        CMyString problem;
        EXPECT_FALSE(CheckProfileText(Utf8Text(c.profile(c.limit + 1)), problem)) << "one past it";
        EXPECT_NE(-1, problem.Find(c.named)) << W(problem);
        // The limit's value, written as decimal digits, must appear in the problem text beside the
        // name of what it limits.
        EXPECT_NE(-1, problem.Find(CMyString(std::to_wstring(c.limit).c_str()))) << "the limit is named: " << W(problem);
    }
}

} // namespace
