// The add-in's main road as a user walks it, the main part of `make demo`: the registered add-in
// (scripts/demo.sh registers it with regsvr32) is created by its ProgID in the simulated calendar
// host, loads the scheduling component from beside itself and talks to the stand-in meeting client.
// A scripted session opens a new appointment, adds a meeting with the ribbon button (the component's
// meeting options window comes up: its picture is written, the participants' video is turned off in it
// and Continue clicked), moves the appointment and saves it, edits the invitation by hand and saves
// again (the component's warning about the replaced invitation is answered OK), and cancels the
// meeting. After each step it prints the appointment (subject, location, body and the stored values)
// and the requests the meeting client received; every dialog or message box is answered by the modal
// driver and what it said is printed.
//
//     addin_demo.exe [<pictures folder>]
#include "platform/atl/Atl.h"
#include "platform/atl/ComInitialize.h"
#include "testing/OstrelLibrary.h"
#include "support/Clipboard.h"
#include "support/MeetingClient.h"
#include "testing/ModalDriver.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/demo/DemoPicture.h"
#include "testing/demo/DemoText.h"
#include "testing/host/AddinHost.h"
#include "testing/host/ScriptRunner.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <json/json.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace demo_text;
using namespace meeting_client_testing;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;

constexpr wchar_t kProgId[] = L"OVOutlookPlugin.OutlookConnector";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
constexpr wchar_t kForceUrlValue[] = L"forceIncludeUrlInLocation";
constexpr int kWaitLabel = 1002; // only the scheduling component's wait dialog has it
constexpr int kBoxAnswers = 20;

// The per-user setting that puts the join link into the location, on for the session and put back
// as it was afterwards.
class CForceUrlSetting
{
public:
    CForceUrlSetting()
    {
        DWORD size = sizeof(m_old);
        m_existed = RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, kForceUrlValue, RRF_RT_REG_DWORD, nullptr,
                                 &m_old, &size) == ERROR_SUCCESS;
        const DWORD on = 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kForceUrlValue, REG_DWORD, &on, sizeof(on));
    }
    ~CForceUrlSetting()
    {
        if (m_existed)
            RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kForceUrlValue, REG_DWORD, &m_old,
                            sizeof(m_old));
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kSettingsKey, kForceUrlValue);
    }
    CForceUrlSetting(const CForceUrlSetting&) = delete;
    CForceUrlSetting& operator=(const CForceUrlSetting&) = delete;

private:
    DWORD m_old = 0;
    bool m_existed = false;
};

class CAddinDemo
{
public:
    explicit CAddinDemo(std::wstring picturesFolder)
        : m_host(PlainTextHost()), m_addin(m_host), m_runner(m_host, &m_addin, m_output),
          m_picturesFolder(std::move(picturesFolder))
    {
        AnswerTheComponentsWindows();
        // Message boxes are answered with OK; wait dialogs close by themselves on the client's reply
        // (one still open after five seconds gets the answer all the same, and the driver says so).
        for (int i = 0; i < kBoxAnswers; ++i)
            m_driver.Then(CModalAnswer::Press(IDOK).When(
                [](HWND dialog) { return GetDlgItem(dialog, kWaitLabel) == nullptr; }));
    }

    bool Run()
    {
        Heading("Add-in: installing and starting the stand-in meeting client");
        if (m_install.InstallDefault().empty() || !m_client.Start("{}"))
            return Fail("the client could not be started");
        printf("client window %p; the join link goes into the location (%ls = 1)\n",
               static_cast<void*>(m_client.Window()), kForceUrlValue);

        Heading("Add-in: created by its ProgID in the simulated calendar host");
        const HRESULT loaded = m_addin.LoadByProgId(kProgId);
        if (FAILED(loaded))
            return Fail("the registered add-in could not be created (0x" + Hex(loaded) + ")");
        if (FAILED(m_addin.Start()))
            return Fail("the add-in did not start");
        printf("%s started: connected, explorer ribbon loaded, start-up complete\n", Utf8(kProgId).c_str());
        printf("scheduling component loaded beside it: %s\n", GetModuleHandleW(L"Ostrel.dll") ? "yes" : "no");

        bool ok = Step("1. The user opens a new appointment", LR"(new appointment A
set A Subject "Design review"
set A Location "Room 4"
set A Start 2028-09-07T14:00
set A Duration 60
set A Body "Agenda: the figures of the quarter."
display A
visible A ovAppnt_Add
visible A ovAppnt_Cancel
)");
        ok = Step("2. The user presses Add Orvantel Meeting",
                  L"press A ovAppnt_Add\nvisible A ovAppnt_Cancel\n") &&
             ok;
        ok = ShowChosenOptions() && ok;
        ok = Step("3. The user moves the meeting by an hour and saves: committed again, silently",
                  L"set A Start 2028-09-07T15:00\nsave A\n") &&
             ok;
        EditInvitationByHand();
        CClipboardText::Write(std::wstring(L"(clipboard before the save)"));
        ok = Step("4. The user saves the appointment with the edited invitation", L"save A\n") && ok;
        ShowClipboard();
        ok = Step("5. The user presses Cancel Meeting", L"press A ovAppnt_Cancel\nvisible A ovAppnt_Add\n") &&
             ok;

        Heading("Add-in: stopping");
        m_addin.Stop();
        m_client.Stop();
        printf("add-in disconnected, client stopped; %s\n",
               ok ? "every step did what it should" : "A STEP FAILED");
        return ok;
    }

private:
    // The options window: its picture written, the participants' video turned off, Continue. The
    // warning about the replaced invitation: OK.
    void AnswerTheComponentsWindows()
    {
        m_windows.Then(testing_support::kOptionsWindowClass, [this](HWND window) {
            printf("  the meeting options window came up (%s)\n", Utf8(WindowTitle(window)).c_str());
            const std::wstring picture = m_picturesFolder + L"\\addin_options_window.bmp";
            if (!m_picturesFolder.empty())
                printf("  its picture: %s\n", demo_picture::WriteClientBitmap(window, picture)
                                                  ? "build/pictures/addin_options_window.png"
                                                  : "could not be written");
            const POINT off = testing_support::kOptionsParticipantsVideoOffBelowStrip;
            testing_support::ClickClientAt(window, off.x, off.y);
            testing_support::ClickFromBottomRight(window, testing_support::kOptionsContinuePoint);
            printf("  the user clicks the participants' video Off, then Continue\n");
        });
        m_windows.Otherwise(testing_support::kWarningDialogClass, [](HWND window) {
            printf("  the component's warning came up (%s); the user clicks OK\n", Utf8(WindowTitle(window)).c_str());
            testing_support::ClickFromBottomRight(window, testing_support::kWarningOkPoint);
        });
    }

    static std::wstring WindowTitle(HWND window)
    {
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        return title;
    }

    // What the create request carried of the options the user saw.
    bool ShowChosenOptions()
    {
        Json::Value setting;
        for (const Json::Value& request : m_client.Events("request"))
        {
            const std::string payload = request["payload"].asString();
            const size_t start = payload.find('{');
            if (payload.rfind("1;", 0) != 0 || start == std::string::npos)
                continue;
            Json::CharReaderBuilder builder;
            std::istringstream stream(payload.substr(start));
            std::string error;
            Json::Value document;
            if (Json::parseFromStream(builder, stream, &document, &error))
                setting = document["setting"];
        }
        if (setting.isNull())
        {
            printf("  the create request carried no options\n");
            return false;
        }
        printf("  options in the create request: host video %s, participants' video %s, audio %d, "
               "join before host %s\n",
               setting["enableHostVideo"].asBool() ? "on" : "off",
               setting["enableParticipantsVideo"].asBool() ? "on" : "off", setting["audioOption"].asInt(),
               setting["enableJBH"].asBool() ? "on" : "off");
        return m_windows.ShownOf(testing_support::kOptionsWindowClass) == 1 &&
               !setting["enableParticipantsVideo"].asBool();
    }

    // Runs one step of the session and prints what it did, what the dialogs said, the appointment
    // and what the client received meanwhile.
    bool Step(const std::string& title, const std::wstring& script)
    {
        Heading(title);
        m_output.str(L"");
        const int failures = m_runner.Run(script + L"dump A\n");
        PrintOutput();
        PrintDialogs();
        PrintRequests();
        return failures == 0;
    }

    // The runner's lines without the dump's window line; a body's own lines (CR LF) indented under
    // it, its empty ones kept; a note when the item holds no stored values.
    void PrintOutput()
    {
        std::wstring output = m_output.str();
        for (size_t at = output.find(L"\r\n"); at != std::wstring::npos; at = output.find(L"\r\n", at))
            output.replace(at, 2, L"\n            ");
        std::wistringstream lines(output);
        std::wstring line;
        bool stored = false;
        while (std::getline(lines, line))
        {
            if (line.empty() || line.find(L" window ") != std::wstring::npos ||
                line.rfind(L"0 failed", 0) == 0)
                continue;
            stored = stored || line.find(L" named ") != std::wstring::npos;
            printf("%s\n", Utf8(line).c_str());
        }
        if (!stored)
            printf("  A holds no stored values\n");
    }

    void PrintDialogs()
    {
        const std::vector<testing_support::CSeenDialog>& seen = m_driver.Seen();
        for (; m_dialogsShown < seen.size(); ++m_dialogsShown)
            printf("  dialog \"%s\": \"%s\" -> %s\n", Utf8(seen[m_dialogsShown].caption).c_str(),
                   Utf8(seen[m_dialogsShown].AllText()).c_str(), Utf8(seen[m_dialogsShown].answer).c_str());
        const std::vector<std::wstring>& problems = m_driver.Problems();
        for (; m_problemsShown < problems.size(); ++m_problemsShown)
            printf("  dialog problem: %s\n", Utf8(problems[m_problemsShown]).c_str());
    }

    void PrintRequests()
    {
        const std::vector<Json::Value> requests = m_client.Events("request");
        if (m_requestsShown == requests.size())
            printf("  meeting client: received nothing\n");
        for (; m_requestsShown < requests.size(); ++m_requestsShown)
            printf("  meeting client received (kind %d): %s\n", requests[m_requestsShown]["kind"].asInt(),
                   Shortened(requests[m_requestsShown]["payload"].asString(), 200).c_str());
    }

    // What a user does in the body: part of the invitation rewritten.
    void EditInvitationByHand()
    {
        Heading("The user rewrites the invitation's topic line in the body");
        simhost::CSimObject* item = m_runner.Find(L"A");
        std::wstring body = item ? item->ReadText(L"Body") : std::wstring();
        const std::wstring topic = L"Topic: Design review";
        const size_t at = body.find(topic);
        if (at == std::wstring::npos)
        {
            printf("  (no invitation in the body to edit)\n");
            return;
        }
        body.replace(at, topic.size(), L"Topic: Design review - bring the figures!");
        item->Write(L"Body", CComVariant(body.c_str()));
        printf("  \"%s\" -> \"Topic: Design review - bring the figures!\"\n", Utf8(topic).c_str());
    }

    void ShowClipboard()
    {
        std::wstring text;
        CClipboardText::Read(text);
        printf("  clipboard now: %s\n", Shortened(Utf8(text), 200).c_str());
    }

    // Appointment windows edit a plain-text body, which tells a hand-edited invitation from the one
    // written.
    static simhost::SimHostOptions PlainTextHost()
    {
        simhost::SimHostOptions options;
        options.wordEditor = false;
        return options;
    }

    static std::string Hex(HRESULT hr)
    {
        char text[16] = {};
        snprintf(text, sizeof(text), "%08lX", static_cast<unsigned long>(hr));
        return text;
    }

    bool Fail(const std::string& why)
    {
        printf("FAILED: %s\n", why.c_str());
        m_addin.Stop();
        m_client.Stop();
        return false;
    }

    ostrel_testing::CUserSettingFileGuard m_settings;
    CForceUrlSetting m_forceUrl;
    CClientInstallFixture m_install;
    CMeetingClientProcess m_client;
    simhost::CSimHost m_host;
    simhost::CSimAddinHost m_addin;
    std::wostringstream m_output;
    simhost::CScriptRunner m_runner;
    CModalDriver m_driver;
    testing_support::CToolkitWindowScript m_windows;
    std::wstring m_picturesFolder;
    size_t m_dialogsShown = 0;
    size_t m_problemsShown = 0;
    size_t m_requestsShown = 0;
};

} // namespace

int wmain(int argc, wchar_t** argv)
{
    CComInitialize com;
    if (FAILED(com.Result()))
        return 1;
    CloseAllClients();
    bool ok = false;
    {
        CAddinDemo demo(argc > 1 ? argv[1] : L"");
        ok = demo.Run();
    }
    fflush(stdout);
    return ok ? 0 : 1;
}
