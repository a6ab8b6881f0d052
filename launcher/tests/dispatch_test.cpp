// The launcher's switch table: which job a command line selects and the exit code it ends with;
// switches count only as whole tokens, and a sip: link is a link whatever it holds. With it the
// command-line pieces: tokens, the quoted sip: address, the invitation's values and quoting for the
// programs the launcher starts.
#include "launcher/CommandLine.h"
#include "launcher/Dispatch.h"
#include "launcher/InviteToKivo.h"
#include "launcher/ProgramStart.h"
#include "support/LyncApplication.h"
#include "support/MyString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the job and answers with an exit code of its own.
class CRecordingJobs : public ILauncherJobs
{
public:
    // Each job answers with its own exit code (11, 12, -1 or 0), so the table can tell from the
    // code alone which job Dispatch ran and that the code is passed back unchanged.
    int CheckForUpdate(bool promptUpToDate) override { return Record(promptUpToDate ? L"update prompt" : L"update", 11); }
    int LyncPluginCheckForUpdate() override { return Record(L"lync update", 12); }
    int Invite(const std::wstring& host, const std::wstring& contacts) override
    {
        return Record(L"invite " + host + L" | " + contacts, 0);
    }
    int InstallOutlookPlugin() override { return Record(L"install", 0); }
    int UninstallOutlookPlugin() override { return Record(L"uninstall", 0); }
    // The negative code checks that Dispatch passes a failing job's code through rather than
    // mapping it to 0.
    int RegisterSipHandler() override { return Record(L"register sip", -1); }
    int UnregisterSipHandler() override { return Record(L"unregister sip", 0); }
    int OpenSipLink(const std::wstring& link) override { return Record(L"link " + link, 0); }

    // Stays empty until a job runs, so an empty string in the table means Dispatch picked no job.
    std::wstring job;

private:
    // Keeps only the last job named; each case uses a fresh object, so one name means exactly one
    // job ran.
    int Record(const std::wstring& name, int result)
    {
        job = name;
        return result;
    }
};

// One row of the switch table: the whole command line, the name the recording job should hold
// afterwards, and the exit code Dispatch must return.
struct SwitchCase
{
    const wchar_t* commandLine;
    const wchar_t* job; // empty: none
    int exitCode;
};

// The rows show that /PromptUpToDate counts in either order, /CheckForUpdate wins over
// /LyncPluginCheckForUpdate, an /Invite without Contacts runs nothing and ends with 0, some
// switches also count without the slash, and a quoted link may carry trailing blanks.
const SwitchCase kSwitchCases[] = {
    {L"/CheckForUpdate", L"update", 11},
    {L"/CheckForUpdate /PromptUpToDate", L"update prompt", 11},
    {L"/PromptUpToDate /CheckForUpdate", L"update prompt", 11},
    {L"/LyncPluginCheckForUpdate", L"lync update", 12},
    {L"/LyncPluginCheckForUpdate /CheckForUpdate", L"update", 11},
    {L"/Invite \"Host=<sip:me@example.com>\" \"Contacts=sip:you@example.com\"",
     L"invite <sip:me@example.com> | sip:you@example.com", 0},
    {L"/Invite Host=\"me\" Contacts=you", L"invite me | you", 0},
    {L"/Invite \"Host=<sip:me@example.com>\"", L"", 0},
    {L"/OutlookPluginInstall", L"install", 0},
    {L"OutlookPluginUninstall", L"uninstall", 0},
    {L"RegisterSipHandler", L"register sip", -1},
    {L"UnregisterSipHandler", L"unregister sip", 0},
    {L"\"sip:123@lync.orvantel.com\"", L"link sip:123@lync.orvantel.com", 0},
    {L"\"SIP:Someone@Example.com\" ", L"link SIP:Someone@Example.com", 0},
    // Only whole tokens are switches.
    {L"/CheckForUpdateNow", L"", 0},
    {L"x/CheckForUpdate", L"", 0},
    {L"/OutlookPluginUninstall2", L"", 0},
    {L"/checkforupdate", L"", 0},
    {L"/Unknown", L"", 0},
    {L"", L"", 0},
    {L"   ", L"", 0},
    // A link is never a switch, whatever it holds, and only the quoted form is a link.
    {L"\"sip:x/CheckForUpdate\"", L"link sip:x/CheckForUpdate", 0},
    {L"\"sip:x\" /CheckForUpdate", L"", 0},
    {L"\"sip:x /CheckForUpdate", L"", 0},
    {L"sip:x /CheckForUpdate", L"", 0},
    {L"sip:123@lync.orvantel.com", L"", 0},
};
} // namespace

TEST(DispatchTest, EachCommandLineSelectsItsJobAndExitCode)
{
    // A new CRecordingJobs per row keeps the job of an earlier row from being read as this row's.
    for (const SwitchCase& c : kSwitchCases)
    {
        // The wide command line is narrowed one element at a time for the failure message; this
        // reads correctly only because the table's lines are plain ASCII.
        SCOPED_TRACE(testing::Message() << "[" << std::string(c.commandLine, c.commandLine + wcslen(c.commandLine))
                                        << "]");
        CRecordingJobs jobs;
        EXPECT_EQ(c.exitCode, Dispatch(c.commandLine, jobs));
        EXPECT_EQ(std::wstring(c.job), jobs.job);
    }
    CRecordingJobs jobs;
    // A null command line is handled like an empty one: no job and exit code 0.
    EXPECT_EQ(0, Dispatch(nullptr, jobs));
    EXPECT_EQ(L"", jobs.job);
}

TEST(DispatchTest, TokensGroupQuotedBlanksAndDropTheQuotes)
{
    // Leading blanks are skipped, a tab separates like a blank, quotes group `a b` into one token
    // and are then dropped, wherever they sit in the token, and a bare pair of quotes still yields
    // an empty token.
    EXPECT_EQ((std::vector<std::wstring>{L"/Invite", L"Host=a b", L"Contacts=c", L""}),
              SplitCommandLine(L"  /Invite \"Host=a b\"\tContacts=\"c\" \"\""));
    EXPECT_TRUE(SplitCommandLine(L"").empty());
    EXPECT_TRUE(SplitCommandLine(nullptr).empty());

    std::wstring host;
    std::wstring contacts;
    // Host appears twice; the first value is kept and the later Host=x is ignored.
    EXPECT_TRUE(ParseInviteParameters(SplitCommandLine(L"/Invite Host=\"h\" Contacts=c Host=x"), host, contacts));
    EXPECT_EQ(L"h", host) << "the first one counts";
    EXPECT_EQ(L"c", contacts);
    // Without /Invite as the first token the parameters are refused, even though Host and Contacts
    // are both present.
    EXPECT_FALSE(ParseInviteParameters(SplitCommandLine(L"Host=h Contacts=c"), host, contacts));
    // A missing Host is refused; host and contacts keep earlier values here and are not checked
    // after a false result.
    EXPECT_FALSE(ParseInviteParameters(SplitCommandLine(L"/Invite Contacts=c"), host, contacts));
}

TEST(DispatchTest, OnlyAQuotedAddressAloneIsALink)
{
    // TakeSipLink has three outcomes: None when the line does not open with a quoted sip: (so
    // sips: and a leading /Invite are None), Malformed when it opens like a link but is not one
    // lone quoted token free of control characters, and Link otherwise; the scheme is matched in
    // any case.
    const struct
    {
        const wchar_t* line;
        SipLinkForm form;
        const wchar_t* link;
    } cases[] = {
        {L"\"sip:1@x\"", SipLinkForm::Link, L"sip:1@x"},
        {L" \"Sip:1@x\"  ", SipLinkForm::Link, L"Sip:1@x"},
        {L"\"sip:1@x\" more", SipLinkForm::Malformed, L""},
        {L"\"sip:1@x", SipLinkForm::Malformed, L""},
        {L"sip:1@x", SipLinkForm::Malformed, L""},
        {L"\"sip:1\n@x\"", SipLinkForm::Malformed, L""},
        {L"\"sips:1@x\"", SipLinkForm::None, L""},
        {L"/Invite \"sip:1@x\"", SipLinkForm::None, L""},
    };
    for (const auto& c : cases)
    {
        // Seeded with a value so the check shows that TakeSipLink empties the output whenever it
        // does not return Link.
        std::wstring link = L"before";
        EXPECT_EQ(c.form, TakeSipLink(c.line, link)) << static_cast<int>(c.form);
        EXPECT_EQ(std::wstring(c.link), link);
    }
}

TEST(DispatchTest, ValuesAreQuotedOrRefused)
{
    std::wstring quoted;
    // Blanks, the colon and %PATH% are kept as they are; only the surrounding quotes are added.
    ASSERT_TRUE(QuoteCommandLineValue(L"Join the meeting: https://x/j/1?a=%PATH%", quoted));
    EXPECT_EQ(L"\"Join the meeting: https://x/j/1?a=%PATH%\"", quoted);
    ASSERT_TRUE(QuoteCommandLineValue(L"C:\\folder\\", quoted));
    // One backslash becomes two at the end, so the closing quote still ends the value for a
    // program that splits its command line by the usual backslash rules.
    EXPECT_EQ(L"\"C:\\folder\\\\\"", quoted) << "a trailing backslash must not escape the closing quote";
    ASSERT_TRUE(QuoteCommandLineValue(L"", quoted));
    EXPECT_EQ(L"\"\"", quoted);
    // A value holding a quote is refused, because it could close the quoting and smuggle in a
    // switch such as /CheckForUpdate.
    EXPECT_FALSE(QuoteCommandLineValue(L"a\" /CheckForUpdate \"", quoted));
    EXPECT_FALSE(QuoteCommandLineValue(L"a\rb", quoted));
    // The length of 3 keeps the embedded NUL in the value; a NUL is refused like the carriage
    // return.
    EXPECT_FALSE(QuoteCommandLineValue(std::wstring(L"a\0b", 3), quoted));
}

TEST(DispatchTest, LyncsInvitationCommandReachesTheInvitationWithBothValues)
{
    // The registered command holds %user-id% and %contact-id% placeholders for the conversation
    // program to fill in; the host placeholder sits inside angle brackets, which reach the
    // invitation unchanged.
    std::wstring command = LyncApplicationCommand(L"C:\\Program Files\\Orvantel\\brevik.exe");
    EXPECT_EQ(L"\"C:\\Program Files\\Orvantel\\brevik.exe\" /Invite \"Host=<%user-id%>\" \"Contacts=%contact-id%\"",
              command);
    // What Lync runs, after putting in the user and the conversation's contacts.
    command.replace(command.find(L"%user-id%"), 9, L"sip:me@example.com");
    // The lengths 9 and 12 are exactly the lengths of "%user-id%" and "%contact-id%", so each
    // placeholder is replaced whole.
    command.replace(command.find(L"%contact-id%"), 12, L"sip:you@example.com");
    // The +1 skips the blank before /Invite, dropping the quoted program path so that only the
    // arguments reach Dispatch, as they would for the launcher.
    const std::wstring arguments = command.substr(command.find(L" /Invite") + 1);
    CRecordingJobs jobs;
    EXPECT_EQ(0, Dispatch(arguments.c_str(), jobs));
    EXPECT_EQ(L"invite <sip:me@example.com> | sip:you@example.com", jobs.job);
}

// Command lines as anyone may type or forge them: long, unbalanced, with characters that are no
// text; none selects a job it does not name, and none ends abnormally.
TEST(DispatchTest, HostileCommandLinesSelectOnlyTheJobTheyName)
{
    const std::wstring longHost(2000, L'h');
    // 40000 digits make a link longer than the 32767 characters CreateProcess takes; it still
    // reaches the link job, which decides what to do with it.
    const std::wstring digits(40000, L'8');
    const struct
    {
        const wchar_t* name;
        std::wstring commandLine;
        std::wstring job;
    } cases[] = {
        {L"one long token", std::wstring(32000, L'x'), L""},
        {L"many tokens", std::wstring(16000, L'x') + std::wstring(16000, L' ') + L"/Unknown", L""},
        {L"a switch after many blanks", std::wstring(30000, L' ') + L"/CheckForUpdate", L"update"},
        {L"a switch inside a long token", std::wstring(20000, L'x') + L"/CheckForUpdate", L""},
        {L"an unbalanced quote", L"\"/LyncPluginCheckForUpdate", L"lync update"},
        {L"only quotes", std::wstring(999, L'"'), L""},
        {L"half a surrogate pair", std::wstring(L"\xD800/CheckForUpdate"), L""},
        {L"a control character", std::wstring(L"/CheckForUpdate\x01"), L""},
        // The invitation takes its values as they come; the job refuses what cannot travel on.
        {L"a long host", L"/Invite Host=" + longHost + L" Contacts=c", L"invite " + longHost + L" | c"},
        {L"a control character in the host", std::wstring(L"/Invite Host=a\x01 Contacts=c"),
         std::wstring(L"invite a\x01 | c")},
        {L"a long link", L"\"sip:" + digits + L"@lync.orvantel.com\"",
         L"link sip:" + digits + L"@lync.orvantel.com"},
        {L"a link with half a surrogate pair", std::wstring(L"\"sip:\xDC00@x\""),
         std::wstring(L"link sip:\xDC00@x")},
        {L"a link with a control character", std::wstring(L"\"sip:1\x07@x\""), L""},
    };
    // Only the chosen job is compared; the exit code is ignored because these rows test the
    // selection and that nothing ends abnormally.
    for (const auto& c : cases)
    {
        // The case names are ASCII, so the UTF-8 text is readable in a failure message.
        SCOPED_TRACE(CMyString(c.name).ToUtf8());
        CRecordingJobs jobs;
        // The unbalanced-quote row still selects the Lync update, because an opening quote with no
        // partner runs to the end of the line and is dropped like any other quote.
        Dispatch(c.commandLine.c_str(), jobs);
        EXPECT_EQ(c.job, jobs.job);
    }
}

TEST(DispatchTest, TheInvitationsValuesAreBoundedSoTheLyncSideCommandLineFits)
{
    // Values exactly at the limits are accepted; one character more in either is refused, so each
    // limit is inclusive.
    const std::wstring host(CInviteToKivo::kMaxHostChars, L'h');
    const std::wstring contacts(CInviteToKivo::kMaxContactsChars, L'c');
    EXPECT_TRUE(CInviteToKivo::AreParametersSafe(host, contacts));
    EXPECT_FALSE(CInviteToKivo::AreParametersSafe(host + L"h", contacts));
    EXPECT_FALSE(CInviteToKivo::AreParametersSafe(host, contacts + L"c"));
    // A control character or a quote is refused in either value, whatever the lengths.
    EXPECT_FALSE(CInviteToKivo::AreParametersSafe(L"a\x01", L"c"));
    EXPECT_FALSE(CInviteToKivo::AreParametersSafe(L"a", L"\"c"));
    // The longest values with the longest message stay within what CreateProcess takes.
    std::wstring quoted;
    // The switch names and the program path are counted first, with MAX_PATH standing for the
    // longest path; the 6 is added as it stands.
    size_t length = MAX_PATH + wcslen(L" /SendLyncMessage Message= Host= Contacts=") + 6;
    // The 2148-character message stands for the longest message together with the invitation's
    // values; each is counted after quoting, the form in which it travels.
    for (const std::wstring& value : {std::wstring(2048 + 100, L'm'), host, contacts})
    {
        ASSERT_TRUE(QuoteCommandLineValue(value, quoted));
        length += quoted.size();
    }
    // 32767 characters is the CreateProcess limit, so the Lync-side command line built from the
    // longest values must stay below it.
    EXPECT_LT(length, 32767u);
}
