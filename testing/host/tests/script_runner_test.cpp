// Host scripts: a small script end to end with an add-in loaded, what counts as a failed line,
// the reading of words and values, and script files.
#include <gtest/gtest.h>

#include <sstream>

#include "FakeAddin.h"
#include "support/MyString.h"
#include "testing/host/ScriptRunner.h"

namespace
{
using namespace simhost;
using namespace simhost_tests;

// Members are built in declaration order, so COM starts first, the add-in host is built on a
// finished m_sim, and the runner gets both hosts and the output stream m_out.
class ScriptRunnerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp stops the test body from running, so no test drives the host
        // without COM.
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        // Make hands the created add-in back through m_addin, so tests can mark controls hidden
        // and read what the add-in saw.
        ASSERT_EQ(S_OK, m_addinHost.Attach(CFakeAddin::Make(&m_addin), L"Fake.Addin"));
        ASSERT_EQ(S_OK, m_addinHost.Start());
        // Takes the journal entries from attaching and starting, so the script's echoed events
        // begin with what the script itself causes.
        m_sim.TakeJournal();
    }

    int Run(const std::wstring& script)
    {
        // Clears the stream so Printed sees only this run; the result is the number of failed
        // lines, 0 when all pass.
        m_out.str(L"");
        return m_runner.Run(script);
    }
    bool Printed(const std::wstring& line) const
    {
        // The appended newline makes the expected text end where a printed line ends, so "A.End =
        // ...15:00" cannot match a longer value.
        return m_out.str().find(line + L"\n") != std::wstring::npos;
    }

    CComInitialize m_com;
    CSimHost m_sim;
    CSimAddinHost m_addinHost{m_sim};
    CComObject<CFakeAddin>* m_addin = nullptr;
    std::wostringstream m_out;
    CScriptRunner m_runner{m_sim, &m_addinHost, m_out};
};

TEST_F(ScriptRunnerTest, ASmallScriptDrivesHostAndAddin)
{
    // Hiding Cancel in the fake add-in makes "visible" report it hidden and its press refused; the
    // leading "!" marks that press as meant to fail, so it adds nothing to the count.
    m_addin->hidden[L"ovPrefx_Cancel"] = true;
    const int failures = Run(LR"(# an appointment through its window
new appointment A
set A Subject "Weekly review"
set A Start 2024-03-06T14:00
set A Duration 60
recipient A "Bob" bob@example.com optional
userprop A ovMeetingKey "K1"
display A
expect A End 2024-03-06T15:00
press A ovPrefx_Add
visible A ovPrefx_Cancel
! press A ovPrefx_Cancel
ribbon A
save A
expect A Saved true
dump A
explorer open inbox E2
switch E2 calendar
select E2 A
slot 2024-03-07T10:00 2024-03-07T10:30
get explorer CurrentView.SelectedStartTime
call A GetRecurrencePattern
expect A IsRecurring true
wait 20
delete A
)");
    // The whole output is streamed on failure to show which line failed.
    EXPECT_EQ(0, failures) << m_out.str();
    // Lines starting "> " echo commands, "  | " lines are host events, "  failed" follows a
    // refused call, and "0 failed" is the final summary.
    for (const wchar_t* line : {
             L"> new appointment A",
             L"  | NewInspector Inspector 1 (A)",
             L"  | Open A",
             L"  A.End = 2024-03-06T15:00",
             L"  | Press ovPrefx_Add in Inspector 1",
             L"  ovPrefx_Cancel: hidden",
             L"  | Press ovPrefx_Cancel refused: hidden",
             L"  failed 0x80070005",
             L"  ovPrefx_Add: visible",
             L"  ovPrefx_Never: hidden",
             L"  | ItemAdd Calendar A",
             L"  A.Subject = Weekly review",
             L"  A recipient Bob <bob@example.com> type 2",
             L"  A userprop ovMeetingKey = K1",
             L"  A window open, folder Calendar",
             L"  | NewExplorer E2",
             L"  | FolderSwitch E2",
             L"  | SelectionChange E2",
             L"  explorer.CurrentView.SelectedStartTime = 2024-03-07T10:00",
             L"  | BeforeDelete A",
             L"  | InspectorClose Inspector 1 (A)",
             L"  | ItemAdd Deleted Items A",
             L"0 failed",
         })
        EXPECT_TRUE(Printed(line)) << line << "\n" << m_out.str();
    // One inspector event shows the add-in handled the single window that display opened.
    EXPECT_EQ(1u, m_addin->newInspectors.size()) << "the add-in saw the window";
}

TEST_F(ScriptRunnerTest, DumpShowsTheNamedTextPropertiesOfTheItemsMessage)
{
    ASSERT_EQ(0, Run(L"new appointment A\n"));
    CSimItem* item = dynamic_cast<CSimItem*>(m_runner.Find(L"A"));
    ASSERT_NE(nullptr, item);
    // The named text goes straight onto the item's message, past the script, so dump must read it
    // back itself; the empty value still prints with nothing after "= ".
    item->MapiMessage()->SetNamedText(L"mapi_ovMeetingKey", L"81000000001");
    item->MapiMessage()->SetNamedText(L"mapi_ovInfo", L"");
    ASSERT_EQ(0, Run(L"dump A\n"));
    EXPECT_TRUE(Printed(L"  A named mapi_ovMeetingKey = 81000000001")) << m_out.str();
    EXPECT_TRUE(Printed(L"  A named mapi_ovInfo = ")) << m_out.str();
}

TEST_F(ScriptRunnerTest, ExpectedAndUnexpectedFailures)
{
    ASSERT_EQ(0, Run(L"new appointment A\n"));
    // A sink that refuses every save, as an add-in may.
    CDispEventSink refuse(DIID_ItemEvents_10);
    // Argument 0 of the Write event is its Cancel flag; setting it true cancels every save of A.
    refuse.Bind(dispid::Write, [](CDispEventArgs& args) {
        args.SetBool(0, VARIANT_TRUE);
        return S_OK;
    });
    ASSERT_EQ(S_OK, refuse.Advise(m_runner.Find(L"A")->GetDispatch()));

    struct Case
    {
        const wchar_t* line;
        int failures;
    };
    // Each line runs as its own script. A leading "!" turns an expected failure into 0 and a plain
    // failure into 1. An unknown item, an unknown property, EntryID, an unknown command, a
    // negative wait, an unknown item kind, an unknown explorer, and pressing on A (which has no
    // displayed window here) each count once. The multi-line case shows that comments and blank
    // lines never fail.
    const Case cases[] = {
        {L"! save A", 0},
        {L"save A", 1},
        {L"expect A Subject \"\"", 0},
        {L"expect A Subject \"x\"", 1},
        {L"! expect A Subject \"x\"", 0},
        {L"set Z Subject x", 1},
        {L"set A Nothing x", 1},
        {L"set A EntryID x", 1},
        {L"frobnicate A", 1},
        {L"wait -1", 1},
        {L"press A ovPrefx_Add", 1},
        {L"new widget W", 1},
        {L"switch explorer nowhere", 1},
        {L"set A Duration 15\nexpect A Duration 15\n# comment\n\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.failures, Run(c.line)) << c.line << "\n" << m_out.str();
    // Output is cleared on each Run, so this run is repeated on its own to read the refusal event
    // it prints.
    Run(L"! save A");
    EXPECT_TRUE(Printed(L"  | Write cancelled A")) << m_out.str();
}

TEST_F(ScriptRunnerTest, WordsAndValues)
{
    const auto words = CScriptRunner::Split(L"  set A  Subject \"a \\\"b\\\" \\\\ c\\n\" tail");
    ASSERT_EQ(5u, words.size());
    EXPECT_EQ(L"a \"b\" \\ c\n", words[3].text);
    EXPECT_TRUE(words[3].quoted);
    EXPECT_FALSE(words[4].quoted);
    EXPECT_TRUE(CScriptRunner::Split(L" \t ").empty());

    struct Case
    {
        const wchar_t* word;
        bool quoted;
        VARTYPE type;
        const wchar_t* text;
    };
    // Unquoted integers become VT_I4, true becomes VT_BOOL and an ISO date becomes VT_DATE;
    // quoting always keeps a string. A date with a space or a number with trailing letters stays
    // text. Dates print with minutes, and seconds only when set, so 2024-03-05 prints as
    // 2024-03-05T00:00.
    const Case cases[] = {
        {L"42", false, VT_I4, L"42"},
        {L"-7", false, VT_I4, L"-7"},
        {L"42", true, VT_BSTR, L"42"},
        {L"true", false, VT_BOOL, L"true"},
        {L"true", true, VT_BSTR, L"true"},
        {L"2024-03-05", false, VT_DATE, L"2024-03-05T00:00"},
        {L"2024-03-05T10:15:30", false, VT_DATE, L"2024-03-05T10:15:30"},
        {L"2024-03-05 10:15", false, VT_BSTR, L"2024-03-05 10:15"},
        {L"4x", false, VT_BSTR, L"4x"},
        {L"", true, VT_BSTR, L""},
    };
    for (const Case& c : cases)
    {
        const CComVariant value = CScriptRunner::ParseValue({c.word, c.quoted});
        EXPECT_EQ(c.type, V_VT(&value)) << c.word;
        EXPECT_EQ(c.text, CScriptRunner::FormatValue(value)) << c.word;
    }
}

TEST_F(ScriptRunnerTest, ScriptFiles)
{
    wchar_t folder[MAX_PATH];
    // GetTempPathW returns 0 on failure; its path ends in a separator, so the file name is simply
    // appended.
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    const std::wstring path = std::wstring(folder) + L"simhost_script_test.host";
    // CRLF line ends and non-ASCII letters check that RunFile reads back what CMyString wrote,
    // line by line.
    CMyString text(L"new appointment F\r\nset F Subject \"Ünïcode\"\r\nexpect F Subject \"Ünïcode\"\r\n");
    ASSERT_TRUE(text.WriteToFile(path.c_str()));
    EXPECT_EQ(0, m_runner.RunFile(path)) << m_out.str();
    EXPECT_TRUE(Printed(L"  F.Subject = Ünïcode"));
    DeleteFileW(path.c_str());
    // An unreadable file gives -1, which no count of failed lines can equal.
    EXPECT_EQ(-1, m_runner.RunFile(path));
}
} // namespace
