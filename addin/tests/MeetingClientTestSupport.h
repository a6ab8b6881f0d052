// Shared by the add-in's tests against the stand-in meeting client: a fixture with the client
// installed (not started), the join link switched into the location, the component's per-user
// settings file kept, a modal driver whose problems fail the test and the component's options window
// and warnings answered by clicks (Continue and OK unless a test scripts otherwise); and what the
// client was asked.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>

#include "addin/tests/GlobalStateTestSupport.h"
#include "testing/OstrelLibrary.h"
#include "testing/ModalDriver.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

namespace addin_tests
{

// The meeting requests the client received, by their first field ("1" create, "2" update, "3"
// delete, "4" fetch), without the profile and conference-list fetches: "1 4 2 4 3".
inline std::string MeetingOperations(const meeting_client_testing::CMeetingClientProcess& client)
{
    std::string operations;
    for (const Json::Value& request : client.Events("request"))
    {
        const std::string payload = request["payload"].asString();
        const std::string operation = payload.substr(0, payload.find(';'));
        if (request["kind"].asInt() == 9 || operation == "6")
            continue;
        operations += (operations.empty() ? "" : " ") + operation;
    }
    return operations;
}

// The JSON document of the last request of that operation that carried one; null when none did.
inline Json::Value RequestDocument(const meeting_client_testing::CMeetingClientProcess& client,
                                   const std::string& operation)
{
    Json::Value document;
    for (const Json::Value& request : client.Events("request"))
    {
        const std::string payload = request["payload"].asString();
        if (payload.rfind(operation + ";", 0) != 0 || payload.find('{') == std::string::npos)
            continue;
        Json::CharReaderBuilder builder;
        std::istringstream stream(payload.substr(payload.find('{')));
        std::string error;
        Json::parseFromStream(builder, stream, &document, &error);
    }
    return document;
}

class CMeetingClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(meeting_client_testing::CloseAllClients());
        ASSERT_FALSE(m_install.InstallDefault().empty());
        // The join link goes into the location from the first commit on.
        ASSERT_TRUE(m_force.SetDword(1));
        m_windows.Otherwise(testing_support::kOptionsWindowClass,
                            testing_support::ClickingAt(testing_support::kOptionsContinuePoint));
        m_windows.Otherwise(testing_support::kWarningDialogClass,
                            testing_support::ClickingAt(testing_support::kWarningOkPoint));
    }
    void TearDown() override
    {
        m_client.Stop();
        meeting_client_testing::CloseAllClients();
        for (const std::wstring& problem : m_driver.Problems())
            ADD_FAILURE() << CMyString(problem.c_str()).ToUtf8();
        for (const std::wstring& problem : m_windows.Problems())
            ADD_FAILURE() << CMyString(problem.c_str()).ToUtf8();
    }

    // Wait dialogs close by themselves on the client's reply; one that stays is cancelled and
    // reported. Goes last in the driver's script.
    void WaitDialogsCloseByThemselves()
    {
        m_driver.Then(testing_support::CModalAnswer::Press(IDCANCEL).When([](HWND) { return false; }));
    }

    CComInitialize m_com;
    ostrel_testing::CUserSettingFileGuard m_settings;
    CSavedRegistryValue m_showSetting{HKEY_CURRENT_USER, L"showSetting"};
    CSavedRegistryValue m_durationWarning{HKEY_CURRENT_USER, L"warning_151"};
    CSavedRegistryValue m_invitationWarning{HKEY_CURRENT_USER, L"warning_136"};
    CSavedRegistryValue m_force{HKEY_CURRENT_USER, L"forceIncludeUrlInLocation"};
    meeting_client_testing::CClientInstallFixture m_install;
    meeting_client_testing::CMeetingClientProcess m_client;
    testing_support::CModalDriver m_driver;
    testing_support::CToolkitWindowScript m_windows;
};

} // namespace addin_tests
