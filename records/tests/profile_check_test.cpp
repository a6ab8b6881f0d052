#include "records/ProfileCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "testing/RecordsTestSupport.h"

namespace
{

std::string Proto()
{
    com::vandrel::webapp::proto::UserProfile profile;
    profile.set_user_id("ovuser-0001");
    profile.set_duration_limit(40);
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

std::string Nested(int depth)
{
    return "{\"roomMeetingId\":1,\"x\":" + std::string(static_cast<size_t>(depth), '[') +
           std::string(static_cast<size_t>(depth), ']') + "}";
}

bool Check(const CMyString& text)
{
    CMyString problem;
    const bool fits = CheckProfileText(text, problem);
    EXPECT_EQ(fits, problem.IsEmpty()) << "a refusal says why, an acceptance says nothing";
    return fits;
}

TEST(ProfileCheck, TheClientsProfileAndEveryAcceptedFormPass)
{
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
        R"({"thirdPartyAudio":")" + std::string(kMaxProfileAudioTextLength, 'a') + "\"}",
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
        R"({"roomMeetingId":1,"x":")" + std::string(kMaxProfileTextLength, 'x') + "\"}",
        R"({"thirdPartyAudio":")" + std::string(kMaxProfileAudioTextLength + 1, 'a') + "\"}",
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
    for (int i = 0; i <= kMaxProfileListLength; ++i)
        bosses += std::string(i ? "," : "") + R"({"email":"b@example.com"})";
    EXPECT_FALSE(Check(Utf8Text(bosses + "]}")));
    EXPECT_FALSE(Check(CMyString(L"{\"thirdPartyAudio\":\"a\xD800z\"}")));
    EXPECT_FALSE(Check(CMyString(L"{\"thirdPartyAudio\":\"\xDC00\"}")));
    EXPECT_TRUE(Check(CMyString(L"{\"thirdPartyAudio\":\"\xD83D\xDE42\"}")));
}

TEST(ProfileCheck, TheProblemNamesTheKey)
{
    CMyString problem;
    EXPECT_FALSE(CheckProfileText(CMyString(LR"({"roomMeetingId":-5})"), problem));
    EXPECT_NE(-1, problem.Find(L"roomMeetingId")) << W(problem);
    EXPECT_FALSE(CheckProfileText(CMyString(LR"({"userOption":1e300})"), problem));
    EXPECT_NE(-1, problem.Find(L"userOption")) << W(problem);
}

} // namespace
