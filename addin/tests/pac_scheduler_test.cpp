// The personal-audio-conference scheduler with a recording appointment service: the segment it
// builds from a conference's texts, the dial-in line appended to the location, the message when
// the user has no such conference, the profile fetched again when no conferences were ever read,
// and the operations of online meetings that do nothing here.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/AppointmentTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/appointment/PACMeetingScheduler.h"
#include "addin/core/AddinState.h"
#include "testing/MessageBoxRecorder.h"

namespace
{
using namespace addin_tests;
using testing_support::CMessageBoxRecorder;

// BuildBuildPacSegment's output, as the cases show, is a one-line JSON object ending in a newline.
// A key is written only when its text is non-empty, and "html" comes before "txt". With both texts
// empty the result is the JSON literal null. A quote in the text is escaped as \", while é passes
// through unescaped.
TEST(PacSegment, HoldsTheTextsThereAre)
{
    // Each row pairs a conference's HTML and plain text with the exact segment expected for them.
    const struct
    {
        const wchar_t* html;
        const wchar_t* text;
        const wchar_t* segment;
    } cases[] = {
        {L"<b>Dial</b>", L"Dial 1", L"{\"html\":\"<b>Dial</b>\",\"txt\":\"Dial 1\"}\n"},
        {L"", L"Dial \u00e9 \"1\"", L"{\"txt\":\"Dial \u00e9 \\\"1\\\"\"}\n"},
        {L"<p/>", L"", L"{\"html\":\"<p/>\"}\n"},
        {L"", L"", L"null\n"},
    };
    // Both sides are compared as std::wstring, so a mismatch prints the two strings rather than
    // two pointers.
    for (const auto& c : cases)
        EXPECT_EQ(c.segment, std::wstring(CPACMeetingScheduler::BuildPacSegment(c.html, c.text).GetString()));
}

// SetConferences runs before Init, so the state already holds one conference when the tests start.
// That is why OnAttach(0) later needs no fetch.
class PacSchedulerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsReady());
        // The single conference has the text "Call us", its HTML, three countries and the number
        // 4711. The location test expects these to become "Germany, France and Spain, 4711#".
        SetConferences({{"Call us", "<p>Call us</p>", {"Germany", "France", "Spain"}, 4711}});
        m_addinState.Init(m_folder.Module());
        m_service = CRecordingAppointmentService::Make();
        m_scheduler.SetAddinState(&m_addinState);
        // The scheduler needs the state for its conference list and resource strings, and the
        // attached service to write segments and the location. Detach undoes this attachment.
        m_scheduler.Attach(m_service->Interface());
    }

    static void SetConferences(const std::vector<Conference>& conferences)
    {
        // Only the recorded answer changes here. The state sees it on its next read, such as
        // ReadUserProfile or the fetch the scheduler asks for.
        g_proxyRecord.config = UserConfigText(ProfileJson("u"), ConferencesText(conferences));
    }

    CAddinFolder m_folder;
    CProxySeam m_proxySeam;
    CComInitialize m_com;
    CAddinState m_addinState;
    // Collects the message boxes the scheduler shows, so the tests can read each one's text,
    // caption and type.
    CMessageBoxRecorder m_boxes;
    CComPtr<CComObject<CRecordingAppointmentService>> m_service;
    // Declared last, so it is destroyed first, before the state and service it holds pointers to.
    CPACMeetingScheduler m_scheduler;
};

// The location is trimmed at both ends of spaces, CR, LF and tab, then joined to the new line with
// one space. If nothing remains, the new line stands alone: "  Room 5\r\n\t" becomes "Room 5 D",
// and "   " becomes "D".
TEST_F(PacSchedulerTest, TheDialinLineIsAppendedToTheLocation)
{
    const struct
    {
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"Room 5   ", L"Room 5 D"},
        {L"", L"D"},
        {L"  Room 5\r\n\t", L"Room 5 D"},
        {L"   ", L"D"},
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the recorded location, so no case builds on the one before it.
        m_service->location = c.before;
        m_scheduler.AppendToLocation(CComBSTR(L"D"));
        EXPECT_EQ(c.after, m_service->location) << c.before;
    }
}

TEST_F(PacSchedulerTest, AConferenceGoesIntoTheBodyAndTheLocation)
{
    m_service->location = L"Room 5 ";
    // The argument picks a conference by position; 0 is the one set up in SetUp.
    EXPECT_EQ(S_OK, m_scheduler.OnAttach(0));
    ASSERT_EQ(1u, m_service->segments.size());
    EXPECT_EQ(L"{\"html\":\"<p>Call us</p>\",\"txt\":\"Call us\"}\n", m_service->segments[0].text);
    EXPECT_EQ(L"no id", m_service->segments[0].oldId) << "always a new segment";
    // The countries are joined with ", " and " and " before the last one, then ", ", the number
    // and "#" follow. The result is added after the trimmed "Room 5" with one space.
    EXPECT_EQ(L"Room 5 Germany, France and Spain, 4711#", m_service->location);
    EXPECT_TRUE(m_boxes.Calls().empty());
    EXPECT_EQ(0u, g_proxyRecord.Count(L"StartGet silent")) << "the conferences were read already";

    // A second conference the user does not have: a message, nothing changed.
    EXPECT_EQ(S_OK, m_scheduler.OnAttach(1));
    // Index 1 lies past the single conference. The result is one MB_OK box, its text from resource
    // string 118 and its caption from string 101.
    ASSERT_EQ(1u, m_boxes.Calls().size());
    EXPECT_EQ(std::wstring(m_addinState.Resources().LoadString(118).GetString()), m_boxes.Calls()[0].text);
    EXPECT_EQ(std::wstring(m_addinState.Resources().LoadString(101).GetString()), m_boxes.Calls()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), m_boxes.Calls()[0].type);
    // The counts from the first attach are unchanged: still one segment and one location write.
    EXPECT_EQ(1u, m_service->segments.size());
    EXPECT_EQ(1, m_service->locationPuts);
}

TEST_F(PacSchedulerTest, WithoutConferencesTheProfileIsFetchedFirst)
{
    // Nothing was ever read: the scheduler has the profile fetched, and what arrives is used.
    SetConferences({});
    // Re-reading with no conferences leaves GetPACList null, the case in which the scheduler asks
    // for a fetch before it looks up the index.
    m_addinState.ReadUserProfile();
    ASSERT_EQ(nullptr, m_addinState.GetPACList());
    // Cleared so the silent-fetch count below starts at zero.
    g_proxyRecord.calls.clear();
    // This answer is seen only through the fetch that OnAttach triggers.
    SetConferences({{"Fetched", "", {"Chile"}, 12}});
    EXPECT_EQ(S_OK, m_scheduler.OnAttach(0));
    EXPECT_EQ(1u, g_proxyRecord.Count(L"StartGet silent"));
    // With an empty location nothing comes before the line. A single country gets no "and":
    // "Chile, 12#".
    EXPECT_EQ(L"Chile, 12#", m_service->location);
    ASSERT_EQ(1u, m_service->segments.size());
    // The HTML is empty, so the segment holds only "txt".
    EXPECT_EQ(L"{\"txt\":\"Fetched\"}\n", m_service->segments[0].text);

    // Still none after the fetch: the message.
    SetConferences({});
    m_addinState.ReadUserProfile();
    // The fetch is still asked for, making the count two, but it reports failure. The list stays
    // empty, so the message box appears, no segment is added, and OnAttach still returns S_OK.
    g_proxyRecord.startGetAnswer = false;
    EXPECT_EQ(S_OK, m_scheduler.OnAttach(0));
    EXPECT_EQ(2u, g_proxyRecord.Count(L"StartGet silent"));
    EXPECT_EQ(1u, m_boxes.Calls().size());
    EXPECT_EQ(1u, m_service->segments.size());
}

TEST_F(PacSchedulerTest, OnlineMeetingOperationsDoNothingAndDetachLetsTheAppointmentGo)
{
    m_service->location = L"Room 5";
    // Each of these returns S_FALSE and touches neither the body nor the location.
    EXPECT_EQ(S_FALSE, m_scheduler.OnDetach());
    EXPECT_EQ(S_FALSE, m_scheduler.OnChangeSetting());
    EXPECT_EQ(S_FALSE, m_scheduler.OnCommit());
    EXPECT_EQ(S_FALSE, m_scheduler.ExecutePreCommand(L"toKivoMeeting"));
    EXPECT_TRUE(m_service->segments.empty());
    EXPECT_EQ(0, m_service->locationPuts);

    // After Detach there is no appointment. OnAttach then returns S_OK yet writes nothing and
    // shows no message.
    m_scheduler.Detach();
    EXPECT_EQ(S_OK, m_scheduler.OnAttach(0));
    EXPECT_TRUE(m_service->segments.empty());
    EXPECT_EQ(L"Room 5", m_service->location);
    EXPECT_TRUE(m_boxes.Calls().empty());
}
} // namespace
