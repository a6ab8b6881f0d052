#pragma once

// The scheduler object against the stand-in meeting client, with the real options window and warning
// dialog answered by clicks: the fixture of the commit road's tests (a user-profile object made while
// no client runs, the options windows in place, message boxes, wait dialogs and toolkit windows
// answered), the client's script of known meetings, and the client's literal replies.

#include "SchedulerTestSupport.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "scheduler/KivoScheduler.h"
#include "scheduler/KivoUserProfile.h"
#include "testing/GdiplusSession.h"
#include "testing/RecordsTestSupport.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

namespace scheduler_testing
{

namespace pb = com::vandrel::webapp::proto;
using namespace meeting_client_testing;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;
using testing_support::CToolkitWindowScript;
using testing_support::kOptionsWindowClass;
using testing_support::kWarningDialogClass;

// The user clicks these controls of the window, in order.
inline CToolkitWindowScript::Action Clicks(std::vector<const wchar_t*> names)
{
    return [names](HWND window) {
        for (const wchar_t* name : names)
            EXPECT_TRUE(testing_support::SendClickNamed(window, name)) << testing::PrintToString(std::wstring(name));
    };
}

// The window is closed otherwise, with this code.
inline CToolkitWindowScript::Action ClosedWith(int code)
{
    return [code](HWND window) { ::PostMessageW(window, WM_CLOSE, static_cast<WPARAM>(code), 0); };
}

// The user turns the password on, types it and continues.
inline CToolkitWindowScript::Action ContinueWithPassword(const wchar_t* password)
{
    return [password](HWND window) {
        EXPECT_TRUE(testing_support::SendClickNamed(window, L"chk_password"));
        EXPECT_TRUE(testing_support::TypeIntoNamed(window, L"edit_pwd", password));
        EXPECT_TRUE(testing_support::SendClickNamed(window, L"btn_continue"));
    };
}

inline const char kKnownMeetings[] =
    R"("meetings": [{"meetingKey": "81000000777", "apptInfo": {"subject": "Kept", "duration": "30"},)"
    R"( "setting": {"enableJBH": true}}, {"meetingKey": "4155550100", "apptInfo": {"subject": "My room"},)"
    R"( "setting": {"usePMI": true, "enableJBH": true, "meetingPassword": "room42"}}])";

inline std::string Script(const std::string& rules = std::string(), const std::string& more = std::string())
{
    std::string script = "{" + std::string(kKnownMeetings);
    if (!rules.empty())
        script += ", \"rules\": [" + rules + "]";
    if (!more.empty())
        script += ", " + more;
    return script + "}";
}

// A profile member for the client's script: a profile without duration limit.
inline std::string UnlimitedProfile()
{
    pb::UserProfile profile;
    profile.set_user_id("ovuser-0002");
    profile.set_duration_limit(0);
    // Cloud and local recording allowed, as in the client's own profile.
    profile.set_user_options((int64_t(1) << 28) | (int64_t(1) << 51));
    return R"("profile": {"proto": ")" + Base64Encode(profile.SerializeAsString()) + "\"}";
}

inline std::wstring Appointment(const wchar_t* subject, int minutes)
{
    return std::wstring(LR"({"subject":")") + subject + LR"(","startTime":"1767261600","duration":")" +
           std::to_wstring(minutes) + LR"(","recurrence":false,"timezone":"Europe/Berlin",)" +
           LR"("invitees":[{"displayName":"Ann","email":"ann@example.com"}]})";
}

inline std::wstring KeyInfo(const std::wstring& key)
{
    return LR"({"meetingKey":")" + key + L"\"}";
}

class SchedulerCommitTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
        showSetting.Set(-1);
        durationWarning.Set(-1);
        // Made while no client runs: its silent refresh sends nothing.
        CComObject<CKivoUserProfile>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoUserProfile>::CreateInstance(&object));
        profile = object;
        ASSERT_NE(nullptr, g_KivoService);
        driver.Then(UnlessItCloses());
        // Warnings are confirmed unless a test says otherwise; an options window nobody expects is
        // closed and reported.
        windows.Otherwise(kWarningDialogClass, Clicks({L"btn_ok"}));
        windows.Watch(kOptionsWindowClass);
    }
    void TearDown() override
    {
        client.Stop();
        CloseAllClients();
        profile.Release();
        ReportProblems(driver);
        ReportProblems(windows);
        EXPECT_EQ(0u, windows.PendingAnswers()) << "a scripted answer found no window";
    }

    void StartClient(const std::string& script = Script())
    {
        client.Stop();
        ASSERT_TRUE(client.Start(script));
    }

    CComPtr<IKivoScheduler> NewScheduler(const std::wstring& kivoInfo, const std::wstring& apptInfo)
    {
        CComObject<CKivoScheduler>* object = nullptr;
        EXPECT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        CComPtr<IKivoScheduler> scheduler(object);
        SetInfo(scheduler, kivoInfo, apptInfo);
        return scheduler;
    }

    static void SetInfo(IKivoScheduler* scheduler, const std::wstring& kivoInfo, const std::wstring& apptInfo)
    {
        CComBSTR kivo(kivoInfo.c_str());
        CComBSTR appt(apptInfo.c_str());
        EXPECT_EQ(S_OK, scheduler->SetMeetingInfo(kivo, appt));
    }

    static std::wstring ActionError(IKivoScheduler* scheduler)
    {
        CComBSTR error;
        scheduler->GetActionError(&error);
        return error.m_str ? error.m_str : L"";
    }

    static std::wstring MeetingInfo(IKivoScheduler* scheduler)
    {
        CComBSTR meeting;
        EXPECT_EQ(S_OK, scheduler->GetMeetingInfo(0, &meeting));
        return meeting.m_str ? meeting.m_str : L"";
    }

    Json::Value LastCommittedSetting() const { return scheduler_testing::LastCommittedSetting(client); }

    size_t WarningsShown() const { return windows.ShownOf(kWarningDialogClass); }
    size_t OptionsShown() const { return windows.ShownOf(kOptionsWindowClass); }

    std::wstring Resource(UINT id) const { return GetResourceString(id).GetString(); }

    testing_support::CGdiplusSession m_gdiplus;
    CDataFolderScope data;
    CSwitchGuard showSetting{L"showSetting"};
    CSwitchGuard durationWarning{L"warning_151"};
    CClientInstallFixture install;
    CMeetingClientProcess client;
    CComPtr<IKivoUserProfile> profile;
    COptionsWindowsScope optionsWindows;
    testing_support::CMessageBoxRecorder boxes;
    CModalDriver driver;
    CToolkitWindowScript windows;
};

// The same for bytes the JSON writer would mend: written into the script as they are (no quote or
// backslash among them).
inline std::string RawLiteralReply(const char* op, int id, const std::string& bytes)
{
    return std::string(R"({"kind": 4, "op": ")") + op + R"(", "times": 1, "reply": {"id": )" +
           std::to_string(id) + R"(, "text": ")" + bytes + "\"}}";
}

inline std::string LiteralReply(const char* op, int id, const std::string& text, const char* times = "1")
{
    Json::Value rule;
    rule["kind"] = 4;
    rule["op"] = op;
    rule["times"] = atoi(times);
    rule["reply"]["id"] = id;
    rule["reply"]["text"] = text;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, rule);
}

} // namespace scheduler_testing
