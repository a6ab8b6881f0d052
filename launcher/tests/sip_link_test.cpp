// The launcher as the sip: handler: taking it over from Lync for its own program and giving it back,
// Lync's folder, and opening links: to Lync's program as one quoted address, to the meeting client
// as a join by meeting number, or without the client to the Lync-side program as a call.
#include "launcher/SipLink.h"
#include "support/SipHandler.h"
#include "launcher/tests/LauncherTestSupport.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <gtest/gtest.h>

namespace
{
using namespace launcher_tests;
using meeting_client_testing::CClientInstallFixture;
using meeting_client_testing::CMeetingClientProcess;

const std::wstring kSipKey = L"SOFTWARE\\Classes\\sip";
const std::wstring kCommandKey = L"SOFTWARE\\Classes\\sip\\shell\\open\\command";
const std::wstring kLync15 = L"Software\\Microsoft\\Office\\15.0\\Lync";
const std::wstring kLync16 = L"Software\\Microsoft\\Office\\16.0\\Lync";
constexpr wchar_t kDisabled[] = L"DisabledProtocolHandlerRegistrations";
const std::wstring kLyncCommand = L"\"C:\\Program Files\\Microsoft Office\\Office15\\LYNC.EXE\" /uri \"%1\"";

class SipHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::wstring& key : {kSipKey, kLync15, kLync16})
            DeleteUserKey(key);
    }

    // The registry as the handler switches leave it: default command, saved command and both DWORDs.
    std::vector<std::wstring> Snapshot() const
    {
        return {ReadText(kCommandKey, nullptr), ReadText(kCommandKey, L"lyncbak"),
                std::to_wstring(ReadDword(kLync15, kDisabled)), std::to_wstring(ReadDword(kLync16, kDisabled))};
    }

    CSavedRegistryTrees m_saved{{{HKEY_CURRENT_USER, kSipKey, 0},
                                 {HKEY_CURRENT_USER, kLync15, 0},
                                 {HKEY_CURRENT_USER, kLync16, 0}}};
};
} // namespace

TEST_F(SipHandlerTest, TheLauncherTakesOverForItsOwnProgramAndGivesBack)
{
    ASSERT_TRUE(PutText(kCommandKey, nullptr, kLyncCommand));
    ASSERT_EQ(0, RegisterLauncherAsSipHandler());
    const std::wstring ours = L"\"" + BuildFolder() + L"\\brevik.exe\" \"%1\"";
    EXPECT_EQ((std::vector<std::wstring>{ours, kLyncCommand, L"4", L"4"}), Snapshot());
    EXPECT_EQ(-1, RegisterLauncherAsSipHandler()) << "Lync is no longer the handler";
    ASSERT_EQ(0, UnregisterSipHandler());
    EXPECT_EQ((std::vector<std::wstring>{kLyncCommand, L"(none)", L"-1", L"-1"}), Snapshot());
}

TEST_F(SipHandlerTest, LyncsFolderComesFromItsSavedCommandOrTheIcon)
{
    EXPECT_EQ(L"", GetLyncFolder());
    ASSERT_TRUE(PutText(kSipKey + L"\\DefaultIcon", nullptr, L"C:\\Office\\Lync.exe,1"));
    EXPECT_EQ(L"c:\\office\\", GetLyncFolder());
    ASSERT_TRUE(PutText(kCommandKey, L"lyncbak", kLyncCommand));
    EXPECT_EQ(L"c:\\program files\\microsoft office\\office15\\", GetLyncFolder());
}

TEST_F(SipHandlerTest, OtherAddressesGoToLyncAsOneQuotedAddress)
{
    CStartRecorder starts;
    ASSERT_TRUE(PutText(kCommandKey, L"lyncbak", kLyncCommand));
    EXPECT_EQ(0, HandleSipUri(L"sip:someone@example.com"));
    ASSERT_EQ(1u, starts.Starts().size());
    EXPECT_EQ(L"c:\\program files\\microsoft office\\office15\\lync.exe", starts.Starts()[0].program);
    EXPECT_EQ(L"\"sip:someone@example.com\"", starts.Starts()[0].parameters);

    // Lync's folder unknown, or not a full path: no bare "lync.exe" is started from anywhere.
    starts.Starts().clear();
    DeleteUserKey(kSipKey);
    EXPECT_EQ(0, HandleSipUri(L"sip:someone@example.com"));
    ASSERT_TRUE(PutText(kCommandKey, L"lyncbak", L"lync.exe \"%1\""));
    EXPECT_EQ(0, HandleSipUri(L"sip:someone@example.com"));
    EXPECT_TRUE(starts.Starts().empty());
}

TEST_F(SipHandlerTest, GatewayAddressesJoinThroughTheClientOrCallThroughTheLyncSide)
{
    CStartRecorder starts;
    // Without the meeting client the Lync-side program places a call.
    EXPECT_EQ(0, HandleSipUri(L"sip:81234567890@lync.orvantel.com"));
    ASSERT_EQ(1u, starts.Starts().size());
    EXPECT_EQ(BuildFolder() + L"\\m_Brevik.exe", starts.Starts()[0].program);
    EXPECT_EQ(L"/SIPCall \"sip:81234567890@lync.orvantel.com\"", starts.Starts()[0].parameters);
    starts.Starts().clear();

    CClientInstallFixture install;
    ASSERT_FALSE(install.InstallDefault().empty());
    CMeetingClientProcess client;
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(0, HandleSipUri(L"sip:81234567890@lync.orvantel.com"));
    // Only 1 to 20 digits make a meeting number: nothing else reaches the client's command line.
    EXPECT_EQ(0, HandleSipUri(L"sip:812--pwd=x@lync.orvantel.com"));
    EXPECT_EQ(0, HandleSipUri(L"sip:@lync.orvantel.com"));
    EXPECT_EQ(0, HandleSipUri(L"sip:" + std::wstring(21, L'1') + L"@lync.orvantel.com"));
    EXPECT_EQ(0, HandleSipUri(L"sip:" + std::wstring(32000, L'1') + L"@lync.orvantel.com"));
    EXPECT_EQ(0, HandleSipUri(L"sip:" + std::wstring(20, L'2') + L"@lync.orvantel.com"));
    ASSERT_TRUE(client.WaitForEvents("request", 2));
    ::Sleep(200);
    const auto requests = client.Events("request");
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(PluginIPCJoin, requests[0]["kind"].asInt());
    EXPECT_EQ("81234567890", requests[0]["key"].asString());
    EXPECT_EQ(std::string(20, '2'), requests[1]["key"].asString());
    EXPECT_TRUE(starts.Starts().empty());
}
