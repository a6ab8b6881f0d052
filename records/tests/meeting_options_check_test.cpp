// The check of a meeting fetched from the meeting client against the check of a meeting's options
// (the options window's): what the first admits, with everything the window adds, the second takes.
// The limits of each member are exercised through the window's data (options/window/tests).

#include "records/MeetingOptionsCheck.h"
#include "records/ServiceLimits.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/RecordsTestSupport.h"

namespace
{

namespace limits = service_limits;

std::string TrackingFields(size_t count)
{
    std::string fields;
    for (size_t i = 0; i < count; ++i)
        fields += std::string(i ? "," : "") + R"({"id":"f)" + std::to_string(i) + R"(","mtValue":"v"})";
    return R"({"trackingFields":[)" + fields + "]}";
}

// {"invitationEmail":"xxx…"} of `length` characters in all.
std::string TextOfLength(size_t length)
{
    const std::string head = R"({"invitationEmail":")";
    return head + std::string(length - head.size() - 2, 'x') + "\"}";
}

TEST(MeetingOptionsCheck, AFetchedMeetingIsHeldToTheAccountsLimitsAndTheWindowTakesMore)
{
    struct Case
    {
        const char* name;
        std::string atLimit;
        std::string pastLimit;
        const wchar_t* named; // in the reason
    };
    const Case cases[] = {
        {"tracking fields", TrackingFields(limits::kTrackingFields), TrackingFields(limits::kTrackingFields + 1),
         L"trackingFields"},
        {"the whole meeting", TextOfLength(static_cast<size_t>(limits::kMeetingText)),
         TextOfLength(static_cast<size_t>(limits::kMeetingText) + 1), L"characters"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyString reason;
        EXPECT_TRUE(CheckFetchedMeeting(Utf8Text(c.atLimit), reason)) << W(reason);
        EXPECT_FALSE(CheckFetchedMeeting(Utf8Text(c.pastLimit), reason));
        EXPECT_NE(-1, reason.Find(c.named)) << W(reason);
        Json::Value options;
        EXPECT_TRUE(ParseMeetingOptions(Utf8Text(c.pastLimit), options, reason)) << W(reason);
    }
    Json::Value options;
    CMyString reason;
    EXPECT_FALSE(ParseMeetingOptions(Utf8Text(TrackingFields(limits::kOptionsTrackingFields + 1)), options, reason));
    EXPECT_FALSE(ParseMeetingOptions(Utf8Text(TextOfLength(static_cast<size_t>(limits::kOptionsText) + 1)), options,
                                     reason));
}

} // namespace
