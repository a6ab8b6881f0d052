// The sip: handler: taking it over from Lync and giving it back, with the user's registry before and
// after, and opening links: to Lync's program as one quoted address, to the meeting client as a join
// by meeting number, or without the client to the Lync-side program as a call.
#include "launcher/SipHandler.h"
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
        m_sip.Clear();
        m_lync15.Clear();
        m_lync16.Clear();
    }

    // The registry as the handler switches leave it: default command, saved command and both DWORDs.
    std::vector<std::wstring> Snapshot() const
    {
        return {ReadText(kCommandKey, nullptr), ReadText(kCommandKey, L"lyncbak"),
                std::to_wstring(ReadDword(kLync15, kDisabled)), std::to_wstring(ReadDword(kLync16, kDisabled))};
    }

    CSavedKeyTree m_sip{kSipKey};
    CSavedKeyTree m_lync15{kLync15};
    CSavedKeyTree m_lync16{kLync16};
};
} // namespace

TEST_F(SipHandlerTest, TakingOverAndGivingBackRestoresLyncsCommandExactly)
{
    ASSERT_TRUE(PutText(kCommandKey, nullptr, kLyncCommand));
    ASSERT_TRUE(IsLyncDefaultSipHandler());

    ASSERT_EQ(0, RegisterSipHandler());
    const std::wstring ours = L"\"" + BuildFolder() + L"\\brevik.exe\" \"%1\"";
    EXPECT_EQ((std::vector<std::wstring>{ours, kLyncCommand, L"4", L"4"}), Snapshot());
    EXPECT_FALSE(IsLyncDefaultSipHandler());
    EXPECT_EQ(-1, RegisterSipHandler()) << "a second take-over would save our own command as Lync's";
    EXPECT_EQ(kLyncCommand, ReadText(kCommandKey, L"lyncbak"));

    ASSERT_EQ(0, UnregisterSipHandler());
    EXPECT_EQ((std::vector<std::wstring>{kLyncCommand, L"(none)", L"-1", L"-1"}), Snapshot());

    // A handler the user chose after the take-over stays when the launcher gives back.
    ASSERT_EQ(0, RegisterSipHandler());
    const std::wstring chosen = L"\"C:\\Other\\softphone.exe\" \"%1\"";
    ASSERT_TRUE(PutText(kCommandKey, nullptr, chosen));
    ASSERT_EQ(0, UnregisterSipHandler());
    EXPECT_EQ((std::vector<std::wstring>{chosen, L"(none)", L"-1", L"-1"}), Snapshot());
}

TEST_F(SipHandlerTest, AnotherHandlerIsLeftAloneAndGivingBackWithoutASavedCommandOnlyClears)
{
    const std::wstring other = L"\"C:\\Other\\softphone.exe\" \"%1\"";
    ASSERT_TRUE(PutText(kCommandKey, nullptr, other));
    EXPECT_EQ(-1, RegisterSipHandler());
    EXPECT_EQ((std::vector<std::wstring>{other, L"(none)", L"-1", L"-1"}), Snapshot());

    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kLync15.c_str(), kDisabled, REG_DWORD,
                                               "\4\0\0\0", 4));
    ASSERT_EQ(ERROR_SUCCESS, ::RegSetKeyValueW(HKEY_CURRENT_USER, kLync16.c_str(), kDisabled, REG_DWORD,
                                               "\4\0\0\0", 4));
    ASSERT_EQ(0, UnregisterSipHandler());
    EXPECT_EQ((std::vector<std::wstring>{other, L"(none)", L"-1", L"-1"}), Snapshot());

    m_sip.Clear();
    EXPECT_FALSE(IsLyncDefaultSipHandler()) << "no handler at all";
    EXPECT_EQ(-1, RegisterSipHandler());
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
    m_sip.Clear();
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
    // Only digits make a meeting number: nothing else reaches the client's command line.
    EXPECT_EQ(0, HandleSipUri(L"sip:812--pwd=x@lync.orvantel.com"));
    EXPECT_EQ(0, HandleSipUri(L"sip:@lync.orvantel.com"));
    ASSERT_TRUE(client.WaitForEvents("request", 1));
    ::Sleep(200);
    const auto requests = client.Events("request");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(PluginIPCJoin, requests[0]["kind"].asInt());
    EXPECT_EQ("81234567890", requests[0]["key"].asString());
    EXPECT_TRUE(starts.Starts().empty());
}
