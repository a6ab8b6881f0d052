/*
 * Tests CUserProfile, which decodes a base64 protobuf UserProfile and reports texts, two 64-bit
 * option words, flags taken from single bits of those words, and tracking fields. Each test builds
 * a message with the generated setters, encodes it with Base64Text and passes it to ParseBase64.
 * Successive parses merge: present fields overwrite, absent texts, words and limit keep earlier
 * values, while tracking fields and join domains come only from the newest message. A failed parse
 * keeps the previous message and all answers.
 */
#include "records/UserProfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "testing/RecordsTestSupport.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

// The second tracking field sets only its label, which shows that a missing id, value and mtValue
// come back empty and required comes back false. duration_limit is set to 0, which
// HasNoDurationLimit reads as no limit.
pb::UserProfile FullProfile()
{
    pb::UserProfile p;
    p.set_user_id("user-1");
    p.set_field_4("Field four");
    p.set_personal_link("https://example.test/my");
    p.set_duration_limit(0);
    p.set_user_options(Bit(57) | Bit(5));
    p.set_user_options2(Bit(32));
    p.set_default_join_domains("example.test;corp.test");
    pb::TrackingField* field = p.add_tracking_fields();
    field->set_id("t1");
    field->set_required(true);
    field->set_tracking_field("Cost centre");
    field->set_tracking_value("A^^^B");
    field->set_mt_value("A");
    p.add_tracking_fields()->set_tracking_field("Only a label");
    return p;
}

std::string TrackingText(const std::vector<TrackingFieldInfo>& fields)
{
    std::string out;
    for (const TrackingFieldInfo& f : fields)
    {
        for (const CMyString* text : {&f.id, &f.trackingField, &f.trackingValue, &f.mtValue})
            out += text->ToUtf8() + "|";
        out += f.required ? "required;" : "optional;";
    }
    return out;
}

// Whether GetTrackingFields succeeds picks between the field text and "none", so a never-parsed
// profile shows "none" while a parsed message with no fields shows "".
std::string Summary(const CUserProfile& profile)
{
    std::vector<TrackingFieldInfo> fields;
    const bool hasFields = profile.GetTrackingFields(fields);
    return profile.GetUserId().ToUtf8() + "," + profile.GetField4Text().ToUtf8() + "," +
           profile.GetPersonalLink().ToUtf8() + "," + std::to_string(profile.GetOptionWordA()) + "," +
           std::to_string(profile.GetOptionWordB()) + "," +
           (profile.HasNoDurationLimit() ? "nolimit" : "limit") + "," +
           (hasFields ? TrackingText(fields) : "none");
}

TEST(UserProfile, FullProfileGivesTextsWordsAndTrackingFields)
{
    CUserProfile profile;
    ASSERT_TRUE(profile.ParseBase64(Base64Text(FullProfile())));
    EXPECT_EQ(L"user-1", W(profile.GetUserId()));
    // GetField1Text and GetField14Text give the same text as GetUserId and GetPersonalLink.
    EXPECT_EQ(L"user-1", W(profile.GetField1Text()));
    EXPECT_EQ(L"Field four", W(profile.GetField4Text()));
    EXPECT_EQ(L"https://example.test/my", W(profile.GetPersonalLink()));
    EXPECT_EQ(L"https://example.test/my", W(profile.GetField14Text()));
    EXPECT_TRUE(profile.HasNoDurationLimit());
    EXPECT_EQ(L"example.test;corp.test", W(profile.GetDefaultJoinDomains()));
    // Bit 32 of user_options2 is set here, and CompareWholeAppointment reads that bit inverted,
    // since it starts true.
    EXPECT_FALSE(profile.CompareWholeAppointment());
    EXPECT_FALSE(profile.CompareWholeApptInfo());
    std::vector<TrackingFieldInfo> fields;
    ASSERT_TRUE(profile.GetTrackingFields(fields));
    EXPECT_EQ("t1|Cost centre|A^^^B|A|required;|Only a label|||optional;", TrackingText(fields));
    ASSERT_NE(nullptr, profile.GetProto());
    EXPECT_EQ("user-1", profile.GetProto()->user_id());
}

// Each row names the word and bit behind one flag and the flag's value before any parse. Setting
// only that bit must flip the flag, and setting every other bit must leave it at its start value,
// so each getter depends on exactly one bit.
TEST(UserProfile, OptionWordBitsGiveTheFlags)
{
    using Flag = std::function<bool(const CUserProfile&)>;
    const struct
    {
        const char* what;
        bool wordB;
        int bit;
        Flag flag;
        bool startValue;
    } cases[] = {
        {"CanRequireSignedInUsers", false, 56, &CUserProfile::CanRequireSignedInUsers, false},
        {"CanRestrictJoinDomains", false, 57, &CUserProfile::CanRestrictJoinDomains, false},
        {"IsSignedInUsersDefault", false, 63, &CUserProfile::IsSignedInUsersDefault, false},
        {"IsLocalRecordingAllowed", false, 51, &CUserProfile::IsLocalRecordingAllowed, false},
        {"IsCloudRecordingAllowed", false, 28, &CUserProfile::IsCloudRecordingAllowed, false},
        {"IsAutoRecordingDefault", false, 5, &CUserProfile::IsAutoRecordingDefault, false},
        {"IsCloudAutoRecordingDefault", false, 30, &CUserProfile::IsCloudAutoRecordingDefault, false},
        {"IsTelephonyAllowed", true, 31, &CUserProfile::IsTelephonyAllowed, true},
        {"CompareWholeAppointment", true, 32, &CUserProfile::CompareWholeAppointment, true},
        {"RequiresPasswordForJbhPmi", true, 45, &CUserProfile::RequiresPasswordForJbhPmi, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CUserProfile profile;
        EXPECT_EQ(c.startValue, c.flag(profile));
        pb::UserProfile message;
        message.set_user_id("u");
        const int64_t word = Bit(c.bit);
        message.set_user_options(c.wordB ? 0 : word);
        message.set_user_options2(c.wordB ? word : 0);
        ASSERT_TRUE(profile.ParseBase64(Base64Text(message)));
        EXPECT_EQ(!c.startValue, c.flag(profile));
        // Every other bit of the word set: only the named bit moves the flag.
        message.set_user_options(c.wordB ? 0 : ~word);
        message.set_user_options2(c.wordB ? ~word : 0);
        ASSERT_TRUE(profile.ParseBase64(Base64Text(message)));
        EXPECT_EQ(c.startValue, c.flag(profile));
    }
}

TEST(UserProfile, AbsentFieldsKeepEarlierValues)
{
    CUserProfile profile;
    ASSERT_TRUE(profile.ParseBase64(Base64Text(FullProfile())));
    const std::string before = Summary(profile);

    // A message holding only duration_limit still parses, because user_id is not demanded.
    pb::UserProfile onlyLimit;
    onlyLimit.set_duration_limit(40);
    ASSERT_TRUE(profile.ParseBase64(Base64Text(onlyLimit)));
    EXPECT_EQ("user-1,Field four,https://example.test/my," + std::to_string(Bit(57) | Bit(5)) + "," +
                  std::to_string(Bit(32)) + ",limit,",
              Summary(profile))
        << "texts and words stay, the limit changes and the tracking fields are rebuilt (empty)";
    EXPECT_EQ(L"", W(profile.GetDefaultJoinDomains())) << "field 44 is read from the newest profile only";

    pb::UserProfile noLimit;
    noLimit.set_user_id("user-2");
    ASSERT_TRUE(profile.ParseBase64(Base64Text(noLimit)));
    EXPECT_FALSE(profile.HasNoDurationLimit()) << "without field 12 the earlier answer stays";
    EXPECT_EQ(L"user-2", W(profile.GetUserId()));
    EXPECT_NE(before, Summary(profile));
}

// Join domains are reported only when user_options has bit 57: bit 56 alone blanks them, and bit
// 57 with the field cleared gives empty text too.
TEST(UserProfile, JoinDomainsNeedTheRestrictionBit)
{
    pb::UserProfile message = FullProfile();
    message.set_user_options(Bit(56));
    CUserProfile profile;
    ASSERT_TRUE(profile.ParseBase64(Base64Text(message)));
    EXPECT_EQ(L"", W(profile.GetDefaultJoinDomains()));
    message.set_user_options(Bit(57));
    message.clear_default_join_domains();
    ASSERT_TRUE(profile.ParseBase64(Base64Text(message)));
    EXPECT_EQ(L"", W(profile.GetDefaultJoinDomains()));
}

TEST(UserProfile, FailedParseKeepsThePreviousProfile)
{
    const std::string full = FullProfile().SerializePartialAsString();
    const std::string cutVarint = std::string("\x0A\x01u", 3) + "\xF8\x01" + "\x80\x80"; // field 31 cut off
    // The failures are empty text, text that is not base64, a serialised message cut short, and a
    // hand-built message whose last varint never ends.
    const CMyString failures[] = {
        CMyString(),
        CMyString(L"not base64!"),
        Base64Text(full.substr(0, full.size() - 3)),
        Base64Text(cutVarint),
    };

    // A never-parsed profile has no proto, empty texts, zero words, a limit, no tracking fields
    // and telephony allowed, and each failure must leave it exactly so.
    CUserProfile fresh;
    for (const CMyString& text : failures)
    {
        EXPECT_FALSE(fresh.ParseBase64(text));
        EXPECT_EQ(nullptr, fresh.GetProto());
        EXPECT_EQ(",,,0,0,limit,none", Summary(fresh));
        EXPECT_TRUE(fresh.IsTelephonyAllowed());
    }

    CUserProfile profile;
    ASSERT_TRUE(profile.ParseBase64(Base64Text(FullProfile())));
    const pb::UserProfile* message = profile.GetProto();
    const std::string before = Summary(profile);
    for (const CMyString& text : failures)
    {
        EXPECT_FALSE(profile.ParseBase64(text));
        // The same pointer, not just equal content, shows the earlier message object is kept.
        EXPECT_EQ(message, profile.GetProto());
        EXPECT_EQ(before, Summary(profile));
    }
}

// The message has no user_id and still parses. Bit 31 of user_options2 turns telephony off, and
// GetTrackingFields returns true while emptying the one-element vector.
TEST(UserProfile, RequiredUserIdIsNotDemanded)
{
    pb::UserProfile message;
    message.set_user_options2(Bit(31));
    CUserProfile profile;
    ASSERT_TRUE(profile.ParseBase64(Base64Text(message)));
    EXPECT_FALSE(profile.IsTelephonyAllowed());
    std::vector<TrackingFieldInfo> fields(1);
    EXPECT_TRUE(profile.GetTrackingFields(fields));
    EXPECT_TRUE(fields.empty());
}

} // namespace
