// The scheduling component end to end, as the add-in drives it: loads Ostrel.dll by path, makes a
// user-profile object and a scheduler through the library's exported class factories, and schedules,
// reads back, updates and deletes a meeting against the stand-in meeting client. The wait dialog of
// each request comes up and closes by itself when the client's reply arrives; the options window is
// still a stand-in that shows nothing and continues with the stored or default options.
#include "KivoSchedulerLib.h"
#include "platform/Handles.h"
#include "platform/atl/Atl.h"
#include "platform/atl/ComInitialize.h"
#include "records/MeetingInfo.h"
#include "testing/OstrelLibrary.h"
#include "support/MeetingClient.h"
#include "testing/ComServerLibrary.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/demo/DemoText.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <cstdio>
#include <string>

namespace
{

using namespace demo_text;
using namespace meeting_client_testing;

class COstrelDemo
{
public:
    // The client is started before the library loads, so the library's requests have someone to
    // answer them. The DLL is looked for beside this program.
    bool Run()
    {
        Heading("Ostrel: installing and starting the stand-in meeting client");
        if (m_install.InstallDefault().empty() || !m_client.Start("{}"))
            return Fail("the client could not be started");

        Heading("Ostrel: loading the library as the add-in does");
        wchar_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring path(program);
        // +1 keeps the last backslash. With no backslash, npos+1 wraps to 0, so the path becomes
        // plain "Ostrel.dll".
        path = path.substr(0, path.find_last_of(L'\\') + 1) + L"Ostrel.dll";
        if (!m_library.Load(path))
            return Fail("Ostrel.dll or its exports are missing");
        printf("loaded %s\n", Utf8(path).c_str());
        return Drive();
    }

private:
    bool Drive()
    {
        CComPtr<IKivoUserProfile> profile;
        CComPtr<IKivoScheduler> scheduler;
        // Both objects must come from the library's factories; if either fails, nothing is sent.
        if (FAILED(Create(CLSID_KivoUserProfile, &profile)) ||
            FAILED(Create(CLSID_KivoScheduler, &scheduler)))
            return Fail("the class factories did not make the objects");

        Heading("Ostrel: the user's profile (wait dialog until the client answers)");
        Show("Init", profile->Init(CComBSTR(LR"({"customer":"outlook","version":"16.0.1"})")));
        Show("StartGet", profile->StartGet(0, VARIANT_TRUE));
        CComBSTR config;
        profile->GetUserConfig(&config);
        // A BSTR may be null, so a null config prints as empty text.
        printf("  GetUserConfig: %s\n", Shortened(Utf8(config.m_str ? config.m_str : L""), 140).c_str());

        Heading("Ostrel: commit a new meeting");
        // The handlers are registered before the first Commit, so any options window or warning
        // that comes up during the commits is answered.
        AnswerTheComponentsWindows();
        // An empty meetingKey makes this Commit schedule a new meeting.
        scheduler->SetMeetingInfo(
            CComBSTR(LR"({"meetingKey":""})"),
            CComBSTR(LR"({"subject":"Design review","startTime":"1767261600",)"
                     LR"("duration":"30","recurrence":false,"timezone":"Europe/Berlin"})"));
        Show("Commit (options window as needed)", scheduler->Commit(0, SHOW_SETTING_AS_NEEDED));
        // The meeting number read back becomes the key of the update. It is empty when no meeting
        // could be decoded.
        const std::wstring key = ShowMeeting(scheduler);

        Heading("Ostrel: update the meeting");
        scheduler->SetMeetingInfo(
            CComBSTR((LR"({"meetingKey":")" + key + L"\"}").c_str()),
            CComBSTR(LR"({"subject":"Design review, moved","startTime":"1767265200",)"
                     LR"("duration":"30","recurrence":false,"timezone":"Europe/Berlin"})"));
        Show("Commit (no options window)", scheduler->Commit(0, NOT_SHOW_SETTING));
        ShowMeeting(scheduler);
        // The meeting info is unchanged since the previous Commit.
        Show("Commit again, nothing changed", scheduler->Commit(0, NOT_SHOW_SETTING));

        Heading("Ostrel: delete the meeting");
        Show("Delete", scheduler->Delete(0));
        CComBSTR error;
        // Read after Delete; a null BSTR prints as an empty string.
        scheduler->GetActionError(&error);
        printf("  GetActionError: \"%s\"\n", Utf8(error.m_str ? error.m_str : L"").c_str());

        Heading("Ostrel: what the meeting client received");
        for (const Json::Value& request : m_client.Events("request"))
            printf("  kind %d: %s\n", request["kind"].asInt(),
                   Shortened(request["payload"].asString()).c_str());

        // Released before the client stops and before m_library is destroyed. On an early Fail,
        // the CComPtrs release at the end of Drive, which is still before the members go.
        scheduler.Release();
        profile.Release();
        m_client.Stop();
        Heading("Ostrel: done, client stopped");
        return true;
    }

    // The options window is answered by Continue with what it shows, a warning by OK.
    void AnswerTheComponentsWindows()
    {
        // The window handler clicks Continue at a point measured from the window's bottom-right
        // corner.
        m_windows.Otherwise(testing_support::kOptionsWindowClass, [](HWND window) {
            printf("  the meeting options window came up; the user clicks Continue\n");
            testing_support::ClickFromBottomRight(window, testing_support::kOptionsContinuePoint);
        });
        m_windows.Otherwise(testing_support::kWarningDialogClass, [](HWND window) {
            printf("  the component's warning came up; the user clicks OK\n");
            testing_support::ClickFromBottomRight(window, testing_support::kWarningOkPoint);
        });
    }

    template <class T> HRESULT Create(REFCLSID clsid, T** out) { return m_library.Create(clsid, out); }

    static void Show(const char* call, HRESULT hr)
    {
        // Prints the HRESULT as eight hex digits and adds "(S_OK)" only for S_OK itself.
        printf("  %s -> 0x%08lX%s\n", call, static_cast<unsigned long>(hr), hr == S_OK ? " (S_OK)" : "");
    }

    // GetMeetingInfo decoded with the meeting record; the meeting's number.
    static std::wstring ShowMeeting(IKivoScheduler* scheduler)
    {
        CComBSTR message;
        scheduler->GetMeetingInfo(0, &message);
        CMeetingInfo meeting;
        // A reply that does not decode prints one line and returns an empty number.
        if (!meeting.ParseBase64(CMyString(message.m_str)))
        {
            printf("  GetMeetingInfo: no meeting\n");
            return std::wstring();
        }
        printf("  GetMeetingInfo: %u characters of base64, decoded:\n", message.Length());
        printf("    meeting %s \"%s\", join link %s\n", Utf8(meeting.GetMeetingNumber().GetString()).c_str(),
               Utf8(meeting.GetSubject().GetString()).c_str(),
               Utf8(meeting.GetJoinUrl().GetString()).c_str());
        printf("    invitation: %s\n", Shortened(Utf8(meeting.GetInvitation().GetString())).c_str());
        return meeting.GetMeetingNumber().GetString();
    }

    static bool Fail(const char* why)
    {
        printf("demo failed: %s\n", why);
        return false;
    }

    // Declared first, so COM is set up before the other members and torn down after all of them.
    CComInitialize m_com;
    ostrel_testing::CUserSettingFileGuard m_settings;
    CClientInstallFixture m_install; // removed after the client has stopped
    CMeetingClientProcess m_client;
    testing_support::CComServerLibrary m_library; // freed after the objects are gone
    testing_support::CToolkitWindowScript m_windows;
};

} // namespace

int main()
{
    // Unbuffered, so each line appears at once, even when a dialog blocks the program.
    setvbuf(stdout, nullptr, _IONBF, 0);
    COstrelDemo demo;
    return demo.Run() ? 0 : 1;
}
