// Fetching the user's profile and conference list: the operation with the wait dialog, the silent
// refresh at start-up, failed sends, and the user-profile objects that share the link and the state.
#include "SchedulerTestSupport.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "scheduler/KivoUserProfile.h"
#include "scheduler/TickGetUserProfile.h"
#include "testing/RecordsTestSupport.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

namespace pb = com::vandrel::webapp::proto;
using namespace meeting_client_testing;
using namespace scheduler_testing;
using testing_support::CModalDriver;
using testing_support::PumpUntil;

// Builds the base64 text of a response that holds one conference whose text is the given one. The
// tests use it to seed a held list that a fetch must keep or drop.
CMyString PacText(const char* text)
{
    pb::Response response;
    response.set_field_1(0);
    response.mutable_pac_info()->add_pac_meetings()->set_txt(text);
    return Base64Text(response);
}

bool FileExists(const std::wstring& path)
{
    // GetFileAttributesW also fails on paths it cannot read, so false does not always mean the
    // file is absent.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class ProfileRefreshTest : public testing::Test
{
protected:
    // The order matters. Closing every client first keeps an earlier run's client from answering,
    // and the data folder points at scratch space so saved settings stay in the test.
    // g_pacReplySeen is global, so it is cleared for each test.
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
        state.SetDataFolder(folder.Path().c_str());
        g_pacReplySeen = false;
    }
    void TearDown() override
    {
        // The client is stopped before the sweep of other clients; the driver's leftover or unmet
        // answers are reported last.
        client.Stop();
        CloseAllClients();
        ReportProblems(driver);
    }

    // Runs one profile fetch on the fixture's state and returns the tick's result, kTickSucceeded
    // or kTickFailed as the tests expect.
    int Fetch()
    {
        CTickGetUserProfile fetch(state);
        return fetch.Action(nullptr);
    }

    testing_support::CGdiplusSession m_gdiplus;
    testing_support::CScratchFolder folder;
    CClientInstallFixture install;
    CMeetingClientProcess client;
    CLinkScope link;
    CGlobalInfo state;
    testing_support::CMessageBoxRecorder boxes;
    // Answers the modal dialogs in the order queued with Then; a test queues UnlessItCloses when
    // the wait dialog should end by itself.
    CModalDriver driver;
};

TEST_F(ProfileRefreshTest, WithoutTheConferenceCapabilityTheListIsDropped)
{
    ASSERT_TRUE(client.Start());
    state.SetPacList(PacText("an old conference"));
    ASSERT_FALSE(state.GetPacText().IsEmpty());
    driver.Then(UnlessItCloses());

    EXPECT_EQ(kTickSucceeded, Fetch());
    // Without the capability only the profile operation (6) is sent, and the held list is cleared
    // rather than kept.
    EXPECT_EQ("6", ReceivedOperations(client));
    EXPECT_EQ(L"ovuser-0001", Text(state.GetUserProfile()->GetUserId()));
    EXPECT_EQ(L"4155550100", Text(state.GetUserConfig()->GetPersonalMeetingId()));
    EXPECT_TRUE(state.GetPacText().IsEmpty());
    EXPECT_FALSE(g_pacReplySeen);
}

TEST_F(ProfileRefreshTest, TheConferenceListFollowsWhenTheClientOffersIt)
{
    CCapabilitiesScope capabilities(kCapabilityPacList);
    ASSERT_TRUE(client.Start());
    driver.Then(UnlessItCloses());

    EXPECT_EQ(kTickSucceeded, Fetch());
    // With the capability, the profile request (6) is followed by the conference-list request (9).
    EXPECT_EQ("6 9", ReceivedOperations(client));
    EXPECT_TRUE(g_pacReplySeen);
    ASSERT_NE(nullptr, state.GetPacMeetingList());
    EXPECT_FALSE(state.GetPacText().IsEmpty());

    // The same user again, whose list is held: the list is not asked for again.
    EXPECT_EQ(kTickSucceeded, Fetch());
    // The second fetch sends only 6, because the list for this user is already held.
    EXPECT_EQ("6 9 6", ReceivedOperations(client));
    EXPECT_FALSE(state.GetPacText().IsEmpty());
}

TEST_F(ProfileRefreshTest, AProfileReplyThatDoesNotParseWholeChangesNothing)
{
    // As the client's script writes them: quotes escaped for its JSON.
    const std::string replies[] = {
        "", "[{\\\"proto\\\":\\\"\\\"}]", "{\\\"roomMeetingId\\\":", "{\\\"proto\\\":\\\"!!not base64\\\"}",
        "{\\\"proto\\\":7}", "null",
        // An empty profile, numbers out of range, text after the object, bytes that are no UTF-8,
        // nesting and length beyond any profile.
        "{}", "{\\\"roomMeetingId\\\":-5}", "{\\\"userOption\\\":1e300}", "{\\\"roomMeetingId\\\":1} x",
        "{\\\"thirdPartyAudio\\\":\\\"\xC3\x28\\\"}", "{\\\"roomMeetingId\\\":1}\xFF",
        "{\\\"roomMeetingId\\\":1,\\\"x\\\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
        "{\\\"thirdPartyAudio\\\":\\\"" + std::string(1100000, 'a') + "\\\"}"};
    ASSERT_TRUE(client.Start());
    driver.Then(UnlessItCloses());
    ASSERT_EQ(kTickSucceeded, Fetch());
    // The first good fetch sets the baseline profile and saved settings that every bad reply below
    // must leave untouched.
    const CMyString good = state.GetProfileText();
    ASSERT_FALSE(good.IsEmpty());
    state.SaveUserSetting();
    const CMyString saved = state.GetUserSettingJson();
    for (const std::string& reply : replies)
    {
        SCOPED_TRACE(reply.substr(0, 80));
        // The client restarts for each reply so that its only profile rule is the mutated one.
        client.Stop();
        ASSERT_TRUE(client.Start(std::string(R"({"rules": [{"kind": 6, "reply": {"id": 6, "text": ")") + reply +
                                 "\"}}]}"));
        driver.Then(UnlessItCloses());
        EXPECT_EQ(kTickFailed, Fetch());
        EXPECT_EQ(Text(good), Text(state.GetProfileText()));
        EXPECT_EQ(L"ovuser-0001", Text(state.GetUserProfile()->GetUserId()));
        state.SaveUserSetting();
        EXPECT_EQ(Text(saved), Text(state.GetUserSettingJson())) << "the good file stays";
    }
}

TEST_F(ProfileRefreshTest, FailuresEndTheFetch)
{
    // Not installed: said so, nothing sent, failed.
    install.Remove();
    EXPECT_EQ(kTickFailed, Fetch());
    // A missing install shows resource string 105 before anything is sent.
    EXPECT_EQ(std::vector<std::wstring>{GetResourceString(105).GetString()}, BoxTexts(boxes));
    EXPECT_TRUE(driver.Seen().empty()) << "no wait dialog";
    ASSERT_FALSE(install.InstallDefault().empty());

    // A profile request the client does not take ends the dialog with a failure (it used to stay up).
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 6, "answer": 1, "noReply": true}]})"));
    driver.Then(UnlessItCloses());
    EXPECT_EQ(kTickFailed, Fetch());
    // There are two boxes in all: the 105 from the first half, then 109 for the failed request.
    ASSERT_EQ(2u, BoxTexts(boxes).size());
    EXPECT_EQ(std::wstring(GetResourceString(109).GetString()), BoxTexts(boxes)[1]);
    EXPECT_TRUE(state.GetProfileText().IsEmpty());
    // A failed fetch leaves no request queued on the link.
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount());
}

TEST_F(ProfileRefreshTest, AConferenceListThatCannotBeAskedForCountsAsNone)
{
    CCapabilitiesScope capabilities(kCapabilityPacList);
    state.SetPacList(PacText("an old conference"));
    // The client goes away before its profile reply is handled: the list request finds no window.
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 6, "noReply": true}]})"));
    // Once the client has logged the profile request, it is stopped, and the profile reply is fed
    // straight to the link. The list request that follows then finds no client window, and the
    // stale list is dropped with no box shown.
    driver.Then(testing_support::CModalAnswer::Run([&](HWND) {
                    client.Stop();
                    g_KivoService->OnClientReply(6, LR"({"roomMeetingId":4155550100})");
                }).When([&](HWND) { return client.Events("request").size() >= 1; }));
    driver.Then(UnlessItCloses());

    EXPECT_EQ(kTickSucceeded, Fetch());
    EXPECT_EQ(L"4155550100", Text(state.GetUserConfig()->GetPersonalMeetingId()));
    EXPECT_TRUE(state.GetPacText().IsEmpty());
    EXPECT_TRUE(boxes.Calls().empty());
}

// Conference-list replies that are no list drop the held one; the profile fetch itself stands.
TEST_F(ProfileRefreshTest, ConferenceListsThatDoNotFitAreDropped)
{
    CCapabilitiesScope capabilities(kCapabilityPacList);
    const std::string replies[] = {"", "!!not base64", std::string(1100000, 'A'), "CgVh\xC3\x28",
                                   PacText("a conference").ToUtf8() + "\xFF"};
    // There is one kind-9 rule per reply, each good for one use, so successive fetches meet the
    // replies in array order.
    std::string rules;
    for (const std::string& reply : replies)
        rules += std::string(rules.empty() ? "" : ",") +
                 R"({"kind": 9, "times": 1, "reply": {"id": 9, "text": ")" + reply + "\"}}";
    ASSERT_TRUE(client.Start(R"({"rules": [)" + rules + "]}"));
    for (const std::string& reply : replies)
    {
        SCOPED_TRACE(reply.substr(0, 40));
        // The old list is seeded again each round, so every bad reply has something to drop.
        state.SetPacList(PacText("an old conference"));
        g_pacReplySeen = false;
        driver.Then(UnlessItCloses());
        EXPECT_EQ(kTickSucceeded, Fetch());
        EXPECT_TRUE(g_pacReplySeen);
        EXPECT_TRUE(state.GetPacText().IsEmpty());
        EXPECT_EQ(nullptr, state.GetPacMeetingList());
    }
    // That makes five rounds, each sending 6 and then 9.
    EXPECT_EQ("6 9 6 9 6 9 6 9 6 9", ReceivedOperations(client));
}

TEST_F(ProfileRefreshTest, SilentRefreshOnlyWhenTheClientRuns)
{
    CCapabilitiesScope capabilities(kCapabilityPacList);
    state.Init();
    // Pumps messages until the timeout, since the predicate is never true. This gives any refresh
    // time to start.
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(nullptr, FindClientHostWindow()) << "the refresh starts no client";
    EXPECT_TRUE(state.GetProfileText().IsEmpty());
    state.Uninit();

    ASSERT_TRUE(client.Start());
    state.Init();
    // Once a client is running, Init's silent refresh fetches both the profile and the list, with
    // no box or dialog.
    ASSERT_TRUE(PumpUntil([&] { return !state.GetPacText().IsEmpty(); }));
    EXPECT_FALSE(state.GetProfileText().IsEmpty());
    EXPECT_EQ("6 9", ReceivedOperations(client));
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(driver.Seen().empty());
    state.Uninit();
}

TEST_F(ProfileRefreshTest, TheSilentRefreshEndsWithTheState)
{
    // The 300 delay makes the reply arrive after Uninit below.
    ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 6, "delayMs": 300}]})"));
    state.Init();
    ASSERT_TRUE(client.WaitForEvents("request", 1));
    state.Uninit();
    // Uninit leaves nothing queued.
    EXPECT_EQ(0u, g_KivoService->GetQueuedCount());
    ASSERT_TRUE(client.WaitForEvents("reply", 1));
    PumpUntil([] { return false; }, 100);
    // The late reply is dropped, because the state had already stopped.
    EXPECT_TRUE(state.GetProfileText().IsEmpty()) << "the reply came after the state stopped";
}

// The add-in's user-profile objects, sharing the component's state.
class ProfileObjectTest : public ProfileRefreshTest
{
protected:
    // Gives the folder where the last object's release writes userSetting.json.
    CDataFolderScope data;
};

TEST_F(ProfileObjectTest, ObjectsShareTheLinkAndTheState)
{
    ASSERT_TRUE(client.Start());
    // The baseline count, so that the assertions below hold whatever the earlier tests left.
    const int references = CKivoService::GetLinkReferenceCount();
    CComObject<CKivoUserProfile>* first = nullptr;
    CComObject<CKivoUserProfile>* second = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKivoUserProfile>::CreateInstance(&first));
    CComPtr<IKivoUserProfile> firstProfile(first);
    ASSERT_EQ(S_OK, CComObject<CKivoUserProfile>::CreateInstance(&second));
    CComPtr<IKivoUserProfile> secondProfile(second);
    // Each object takes one link reference.
    EXPECT_EQ(references + 2, CKivoService::GetLinkReferenceCount());
    ASSERT_TRUE(PumpUntil([&] { return !GetGlobalInfo().GetProfileText().IsEmpty(); }));
    EXPECT_EQ(1u, client.Events("request").size()) << "one start-up, one silent refresh";

    // The add-in's calls: a fetch with the wait dialog, then the texts.
    driver.Then(UnlessItCloses());
    EXPECT_EQ(S_OK, firstProfile->StartGet(0, VARIANT_FALSE));
    // 1 is not VARIANT_TRUE (-1), so no fetch happens, as the next check shows.
    EXPECT_EQ(S_OK, firstProfile->StartGet(0, 1));
    EXPECT_EQ(1u, client.Events("request").size()) << "only VARIANT_TRUE fetches";
    EXPECT_EQ(S_OK, firstProfile->StartGet(0, VARIANT_TRUE));
    EXPECT_EQ(2u, client.Events("request").size());
    CComBSTR config;
    EXPECT_EQ(S_OK, secondProfile->GetUserConfig(&config));
    Json::Value setting;
    ASSERT_TRUE(ParseJson(CMyString(config.m_str), setting));
    // The settings JSON carries the profile text, which includes the "proto" field.
    EXPECT_NE(std::string::npos, setting["profile"].asString().find("\"proto\""));

    const std::wstring saved = data.Path(L"userSetting.json");
    firstProfile.Release();
    EXPECT_TRUE(GetGlobalInfo().IsStarted()) << "the second object still uses the state";
    EXPECT_NE(nullptr, g_KivoService);
    // The settings are not written while any object still holds the state.
    EXPECT_FALSE(FileExists(saved));

    secondProfile.Release();
    EXPECT_FALSE(GetGlobalInfo().IsStarted());
    EXPECT_TRUE(FileExists(saved));
    // Releasing the last object stops the state, writes the settings file and gives back both link
    // references.
    EXPECT_EQ(references, CKivoService::GetLinkReferenceCount());
}

} // namespace
