/*
 * Checks PacMeetingList, which parses a base64 response into a list of conferences and gives each
 * one's text, HTML and dial-in line, and JoinCountryNames, which builds the country part of that
 * line. The tests build responses with the protobuf types, encode them, and compare a flat listing
 * of everything the list returns, including indexes outside the valid range. They also require
 * that a failed parse empties a list that held conferences and clears its source text.
 */
#include "records/PacMeetingList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "testing/RecordsTestSupport.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

const CMyString kAnd(L"and");

// A null text or html leaves that field unset, so the list's handling of absent fields is checked
// apart from empty ones.
pb::PACMeeting* AddConference(pb::Response& response, const char* text, const char* html)
{
    pb::PACMeeting* meeting = response.mutable_pac_info()->add_pac_meetings();
    if (text)
        meeting->set_txt(text);
    if (html)
        meeting->set_html(html);
    return meeting;
}

void AddCountries(google::protobuf::RepeatedPtrField<pb::CountryCodeProto>* list,
                  std::initializer_list<const char*> names)
{
    for (const char* name : names)
        list->Add()->set_dial_text(name);
}

std::string Listed(const PacMeetingList& list)
{
    std::string out = std::to_string(list.GetCount()) + ":";
    // The loop runs from -1 to the count inclusive, so each listing also probes one index on each
    // side of the valid range, and these must give empty strings; four conferences give six
    // bracketed entries.
    for (int i = -1; i <= list.GetCount(); ++i)
        out += "[" + list.GetName(i).ToUtf8() + "|" + list.GetHtml(i).ToUtf8() + "|" +
               list.GetDialinLine(i).ToUtf8() + "]";
    return out;
}

TEST(PacMeetingList, CountryNamesJoinWithCommasAndTheWordForAnd)
{
    const struct
    {
        std::vector<CMyString> names;
        const wchar_t* line;
    } cases[] = {
        {{}, L""},
        {{L"US"}, L"US"},
        {{L"US", L"FR"}, L"US und FR"},
        {{L"US", L"FR", L"DE"}, L"US, FR und DE"},
        {{L"US", L"FR", L"DE", L"IT"}, L"US, FR, DE und IT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, W(JoinCountryNames(c.names, CMyString(L"und"))));
}

TEST(PacMeetingList, ConferencesGiveTextsHtmlAndDialinLines)
{
    pb::Response response;
    response.set_field_1(0);
    pb::PACMeeting* first = AddConference(response, "Conference one", "<b>one</b>");
    first->set_meeting_number(1234567890123);
    AddCountries(first->mutable_leading_dialin_countries(), {"A"});
    AddCountries(first->mutable_dialin_countries(), {"B", "C"});
    pb::PACMeeting* second = AddConference(response, "Conference two \xC3\xA9", nullptr);
    second->set_meeting_number(42);
    AddCountries(second->mutable_dialin_countries(), {"Only"});
    AddConference(response, nullptr, "<i>three</i>");
    pb::PACMeeting* fourth = AddConference(response, "Four", "<u>4</u>");
    AddCountries(fourth->mutable_leading_dialin_countries(), {"X"});

    PacMeetingList list;
    const CMyString text = Base64Text(response);
    ASSERT_TRUE(list.Parse(text, kAnd));
    // In these expected lines the leading countries come before the others, joined with commas and
    // the given word, then a comma and the meeting number with '#'; the fourth conference has no
    // number set and shows "X, #", and the third, with no countries and no number, has an empty
    // line.
    EXPECT_EQ(Listed(list), "4:[||]"
                            "[Conference one|<b>one</b>|A, B and C, 1234567890123#]"
                            "[Conference two \xC3\xA9||Only, 42#]"
                            "[|<i>three</i>|]"
                            "[Four|<u>4</u>|X, #]"
                            "[||]");
    EXPECT_EQ(W(text), W(list.GetSourceText()));
}

TEST(PacMeetingList, AnythingButAListOfConferencesLeavesTheListEmpty)
{
    pb::Response noList;
    noList.set_field_1(0);
    pb::Response emptyList = noList;
    emptyList.mutable_pac_info();
    pb::Response good = noList;
    AddConference(good, "One", "<b>1</b>")->set_meeting_number(7);
    const std::string goodBytes = good.SerializePartialAsString();
    const std::string cutVarint = std::string("\x08", 1) + "\x80\x80"; // field 1 cut off

    const struct
    {
        const char* what;
        CMyString text;
    } cases[] = {
        {"empty text", CMyString()},
        {"not base64", CMyString(L"@@@@")},
        {"cut inside the list", Base64Text(goodBytes.substr(0, goodBytes.size() - 2))},
        {"cut inside a varint", Base64Text(cutVarint)},
        {"no conference list", Base64Text(noList)},
        {"a list without conferences", Base64Text(emptyList)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PacMeetingList list;
        EXPECT_FALSE(list.Parse(c.text, kAnd));
        EXPECT_EQ("0:[||][||]", Listed(list));

        // Each case runs again on a list that first parsed the good response, to show that a
        // failed parse clears what the list held instead of keeping it.
        ASSERT_TRUE(list.Parse(Base64Text(good), kAnd));
        EXPECT_EQ("1:[||][One|<b>1</b>|][||]", Listed(list));
        EXPECT_FALSE(list.Parse(c.text, kAnd));
        EXPECT_EQ("0:[||][||]", Listed(list)) << "the earlier conferences are gone";
        EXPECT_EQ(L"", W(list.GetSourceText()));
    }
}

} // namespace
