// The road through the component's library as the add-in takes it: Ostrel.dll loaded by path, a
// user-profile object and a scheduler from the exported class factories, a new meeting committed
// against the stand-in meeting client through the real options window (answered by a click on
// Continue), read back, updated and deleted.
#include "testing/OstrelLibrary.h"
#include "SchedulerTestSupport.h"
#include "platform/atl/ComInitialize.h"
#include "records/MeetingInfo.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace meeting_client_testing;
using namespace scheduler_testing;
using ostrel_testing::COstrelLibrary;

CMeetingInfo* Decode(const CComBSTR& text, CMeetingInfo& meeting)
{
    return meeting.ParseBase64(CMyString(text.m_str)) ? &meeting : nullptr;
}

class OstrelRoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
        showSetting.Set(-1);
        ASSERT_TRUE(library.Load());
        driver.Then(UnlessItCloses());
    }
    void TearDown() override
    {
        client.Stop();
        CloseAllClients();
        ReportProblems(driver);
        ReportProblems(windows);
    }

    CComInitialize m_com;
    ostrel_testing::CUserSettingFileGuard settings;
    CSwitchGuard showSetting{L"showSetting"};
    CClientInstallFixture install;
    CMeetingClientProcess client;
    COstrelLibrary library;
    testing_support::CModalDriver driver;
    testing_support::CToolkitWindowScript windows;
};

TEST_F(OstrelRoadTest, CommitReadUpdateAndDeleteAMeeting)
{
    ASSERT_TRUE(client.Start());
    CComPtr<IKivoUserProfile> profile;
    ASSERT_EQ(S_OK, library.Create(CLSID_KivoUserProfile, &profile));
    EXPECT_EQ(S_OK, profile->Init(CComBSTR(LR"({"customer":"outlook","version":"16.0.1"})")));
    EXPECT_EQ(S_OK, profile->StartGet(0, VARIANT_TRUE));
    CComBSTR config;
    ASSERT_EQ(S_OK, profile->GetUserConfig(&config));
    EXPECT_NE(nullptr, wcsstr(config.m_str, L"roomMeetingId"));

    CComPtr<IKivoScheduler> scheduler;
    ASSERT_EQ(S_OK, library.Create(CLSID_KivoScheduler, &scheduler));
    EXPECT_EQ(S_OK, scheduler->SetMeetingInfo(
                        CComBSTR(LR"({"meetingKey":""})"),
                        CComBSTR(LR"({"subject":"Quarterly review","startTime":"1767261600","duration":"30",)"
                                 LR"("recurrence":false,"timezone":"Europe/Berlin",)"
                                 LR"("owner":[{"smtp":"olive@example.com"}],)"
                                 LR"("invitees":[{"displayName":"Ann","email":"ann@example.com"}]})")));
    windows.Then(testing_support::kOptionsWindowClass, testing_support::ClickingAt(testing_support::kOptionsContinuePoint));
    ASSERT_EQ(S_OK, scheduler->Commit(0, SHOW_SETTING_AS_NEEDED));
    EXPECT_EQ(1u, windows.ShownOf(testing_support::kOptionsWindowClass)) << "the user saw the options";

    CComBSTR message;
    ASSERT_EQ(S_OK, scheduler->GetMeetingInfo(0, &message));
    CMeetingInfo created;
    ASSERT_NE(nullptr, Decode(message, created));
    EXPECT_EQ(L"Quarterly review", Text(created.GetSubject()));
    const std::wstring key = Text(created.GetMeetingNumber());
    EXPECT_EQ(L"81000000001", key);
    EXPECT_EQ(L"https://orvantel.example/j/81000000001", Text(created.GetJoinUrl()));

    EXPECT_EQ(S_OK, scheduler->SetMeetingInfo(
                        CComBSTR((LR"({"meetingKey":")" + key + L"\"}").c_str()),
                        CComBSTR(LR"({"subject":"Quarterly review, moved","startTime":"1767265200",)"
                                 LR"("duration":"30","recurrence":false,"timezone":"Europe/Berlin"})")));
    ASSERT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(1u, windows.ShownOf(testing_support::kOptionsWindowClass)) << "a silent commit shows nothing";
    message.Empty();
    ASSERT_EQ(S_OK, scheduler->GetMeetingInfo(0, &message));
    CMeetingInfo updated;
    ASSERT_NE(nullptr, Decode(message, updated));
    EXPECT_EQ(L"Quarterly review, moved", Text(updated.GetSubject()));
    EXPECT_EQ(key, Text(updated.GetMeetingNumber()));

    EXPECT_EQ(S_OK, scheduler->Delete(0));
    CComBSTR error;
    EXPECT_EQ(S_OK, scheduler->GetActionError(&error));
    EXPECT_EQ(0u, error.Length());

    // Profiles for the silent refresh at start-up, the add-in's fetch and the scheduler's first
    // commit, then the meeting's road. Equal profile requests queued before the first reply share
    // it, so the client sees two or three of them depending on when the pump ran.
    const std::string operations = ReceivedOperations(client);
    EXPECT_TRUE(operations == "6 6 6 1 4 2 4 3" || operations == "6 6 1 4 2 4 3") << operations;
    const std::vector<std::string> payloads = ReceivedPayloads(client);
    ASSERT_GE(payloads.size(), 7u);
    const size_t road = payloads.size() - 5; // the create request
    const Json::Value update = CommitDocument(payloads[road + 2]);
    EXPECT_EQ("81000000001", update["meetingKey"].asString());
    EXPECT_EQ("msOutlook", update["setting"]["kvSrc"].asString());
    EXPECT_FALSE(update["apptInfo"].isMember("owner"));
    EXPECT_EQ("3;81000000001", payloads[road + 4]);

    scheduler.Release();
    profile.Release();
    EXPECT_EQ(S_OK, library.CanUnloadNow());
}

// A meeting already gone on the service is deleted all the same: the client's "0;Error 3001" and
// "0;Error 3018", in any case of letters, under the delete's reply id or under one nobody waits for,
// with or without a terminating zero, end the delete, and its key goes.
TEST_F(OstrelRoadTest, AMeetingAlreadyGoneIsDeleted)
{
    struct Case
    {
        const char* text;
        int id;
        bool terminated;
    };
    const Case cases[] = {{"0;Error 3001", 3, true}, {"0;ERROR 3018", 3, true}, {"0;error 3001", 4, true},
                          {"0;Error 3018", 4, true}, {"0;eRRor 3001", 0, true}, {"0;Error 3018", 1, true},
                          {"0;ERROR 3001", 7, true}, {"0;error 3018", 9, true}, {"0;Error 3001", 3, false},
                          {"0;error 3018", 9, false}};
    std::string rules;
    for (const Case& c : cases)
        rules += std::string(rules.empty() ? "" : ",") +
                 R"({"kind": 4, "op": "3", "times": 1, "reply": {"id": )" + std::to_string(c.id) +
                 R"(, "text": ")" + c.text + "\", \"terminator\": " + (c.terminated ? "true" : "false") + "}}";
    ASSERT_TRUE(client.Start(R"({"rules": [)" + rules + "]}"));
    CComPtr<IKivoUserProfile> profile;
    ASSERT_EQ(S_OK, library.Create(CLSID_KivoUserProfile, &profile));
    ASSERT_TRUE(client.WaitForEvents("request", 1)) << "the start-up refresh of the profile";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " under id " + std::to_string(c.id) +
                     (c.terminated ? "" : " without a terminator"));
        CComPtr<IKivoScheduler> scheduler;
        ASSERT_EQ(S_OK, library.Create(CLSID_KivoScheduler, &scheduler));
        ASSERT_EQ(S_OK,
                  scheduler->SetMeetingInfo(CComBSTR(LR"({"meetingKey":"81000000999"})"), CComBSTR(L"{}")));
        const size_t requests = client.Events("request").size();
        EXPECT_EQ(S_OK, scheduler->Delete(0));
        EXPECT_EQ(requests + 1, client.Events("request").size());
        EXPECT_EQ("3;81000000999", ReceivedPayloads(client).back());
        // The key is gone: nothing is left to delete or to read.
        EXPECT_EQ(S_OK, scheduler->Delete(0));
        CComBSTR meeting;
        EXPECT_EQ(S_OK, scheduler->GetMeetingInfo(0, &meeting));
        EXPECT_EQ(0u, meeting.Length());
        EXPECT_EQ(requests + 1, client.Events("request").size());
    }
}

} // namespace
