#pragma once

// Helpers of the tests that run the scheduling operations: a watch over wait dialogs, the options
// windows put in place, scoped changes of the per-user switches, the data folder, the client's
// capabilities and the clock, and readers of what the stand-in meeting client received.

#include "scheduler/ClientCapabilities.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "options/window/MeetingOptionsWindows.h"
#include "records/JsonText.h"
#include "support/Registry.h"
#include "support/TickClock.h"
#include "testing/MessageBoxRecorder.h"
#include "testing/ModalDriver.h"
#include "testing/Scratch.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/meeting_client/harness/ClientProcess.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

namespace scheduler_testing
{

constexpr wchar_t kPluginKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";

// A wait dialog that closes by itself leaves this answer waiting for the next one; a dialog that
// stays up is cancelled after five seconds and reported among the driver's problems.
inline testing_support::CModalAnswer UnlessItCloses()
{
    return testing_support::CModalAnswer::Press(IDCANCEL).When([](HWND) { return false; });
}

// Reports what the driver found wrong as test failures.
inline void ReportProblems(const testing_support::CModalDriver& driver)
{
    for (const std::wstring& problem : driver.Problems())
        ADD_FAILURE() << std::string(problem.begin(), problem.end());
}

// Reports the windows a toolkit-window script closed unanswered as test failures.
inline void ReportProblems(const testing_support::CToolkitWindowScript& windows)
{
    for (const std::wstring& problem : windows.Problems())
        ADD_FAILURE() << CMyString(problem.c_str()).ToUtf8();
}

// The texts of the message boxes shown so far.
inline std::vector<std::wstring> BoxTexts(const testing_support::CMessageBoxRecorder& boxes)
{
    std::vector<std::wstring> texts;
    for (const testing_support::CMessageBoxCall& call : boxes.Calls())
        texts.push_back(call.text);
    return texts;
}

// Keeps a per-user DWORD switch under the product's key as it was.
class CSwitchGuard
{
public:
    explicit CSwitchGuard(const wchar_t* name) : m_name(name)
    {
        m_existed = RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, name, &m_value);
    }
    ~CSwitchGuard()
    {
        if (m_existed)
            RegSetDWORD(HKEY_CURRENT_USER, kPluginKey, m_name.c_str(), m_value);
        else
            RegDeleteValueView(HKEY_CURRENT_USER, kPluginKey, m_name.c_str());
    }
    CSwitchGuard(const CSwitchGuard&) = delete;
    CSwitchGuard& operator=(const CSwitchGuard&) = delete;

    // Sets the switch; -1 removes it.
    void Set(int value) const
    {
        if (value < 0)
            RegDeleteValueView(HKEY_CURRENT_USER, kPluginKey, m_name.c_str());
        else
            RegSetDWORD(HKEY_CURRENT_USER, kPluginKey, m_name.c_str(), static_cast<DWORD>(value));
    }

private:
    std::wstring m_name;
    bool m_existed = false;
    DWORD m_value = 0;
};

// The component state's files in a scratch folder while it lives.
class CDataFolderScope
{
public:
    CDataFolderScope() { GetGlobalInfo().SetDataFolder(m_folder.Path().c_str()); }
    ~CDataFolderScope() { GetGlobalInfo().SetDataFolder(CMyString()); }
    CDataFolderScope(const CDataFolderScope&) = delete;
    CDataFolderScope& operator=(const CDataFolderScope&) = delete;

    std::wstring Path(const wchar_t* name) const { return m_folder.Path(name); }

private:
    testing_support::CScratchFolder m_folder;
};

// The meeting client reports these capability flags while it lives.
class CCapabilitiesScope
{
public:
    explicit CCapabilitiesScope(int flags)
    {
        s_flags = flags;
        m_previous = SetClientCapabilitiesFunction(&Report);
    }
    ~CCapabilitiesScope() { SetClientCapabilitiesFunction(m_previous); }
    CCapabilitiesScope(const CCapabilitiesScope&) = delete;
    CCapabilitiesScope& operator=(const CCapabilitiesScope&) = delete;

private:
    static int Report(int* flags)
    {
        *flags = s_flags;
        return 0;
    }

    static inline int s_flags = 0;
    ClientCapabilitiesFunction m_previous = nullptr;
};

// The component's clock stands still while it lives and moves only when told: ages pass without
// waiting for them.
class CTickClockScope
{
public:
    CTickClockScope() { m_previous = SetTickClockSource(&Now); }
    ~CTickClockScope() { SetTickClockSource(m_previous); }
    CTickClockScope(const CTickClockScope&) = delete;
    CTickClockScope& operator=(const CTickClockScope&) = delete;

    void Advance(ULONGLONG milliseconds) const { s_now += milliseconds; }
    // Past the link's 30 s send time-out, which once limited how long a reply was waited for.
    void PassThirtyOneSeconds() const { Advance(31000); }

private:
    static ULONGLONG Now() { return s_now; }

    static inline ULONGLONG s_now = 1000000;
    TickClockSource m_previous = nullptr;
};

// A reference on the client link while it lives.
class CLinkScope
{
public:
    CLinkScope() { CKivoService::AddLinkReference(); }
    ~CLinkScope() { CKivoService::ReleaseLinkReference(); }
    CLinkScope(const CLinkScope&) = delete;
    CLinkScope& operator=(const CLinkScope&) = delete;
};

// The meeting options window and the warning dialog in place while it lives, as Ostrel.dll puts them.
class COptionsWindowsScope
{
public:
    COptionsWindowsScope()
    {
        m_previous = GetMeetingOptionsUi();
        UseMeetingOptionsWindows();
    }
    ~COptionsWindowsScope() { SetMeetingOptionsUi(m_previous); }
    COptionsWindowsScope(const COptionsWindowsScope&) = delete;
    COptionsWindowsScope& operator=(const COptionsWindowsScope&) = delete;

private:
    IMeetingOptionsUi* m_previous = nullptr;
};

// The payloads the client received, in order.
inline std::vector<std::string> ReceivedPayloads(const meeting_client_testing::CMeetingClientProcess& client)
{
    std::vector<std::string> payloads;
    for (const Json::Value& request : client.Events("request"))
        payloads.push_back(request["payload"].asString());
    return payloads;
}

// The first fields of the received payloads ("6", "1", "4" ...), joined by blanks.
inline std::string ReceivedOperations(const meeting_client_testing::CMeetingClientProcess& client)
{
    std::string operations;
    for (const Json::Value& request : client.Events("request"))
    {
        const std::string payload = request["payload"].asString();
        if (!operations.empty())
            operations += ' ';
        operations += request["kind"].asInt() == 9 ? "9" : payload.substr(0, payload.find(';'));
    }
    return operations;
}

// The JSON document of a commit text.
inline Json::Value CommitDocument(const std::string& payload)
{
    Json::Value document;
    const size_t start = payload.find('{');
    if (start == std::string::npos)
        return document;
    Json::CharReaderBuilder builder;
    std::istringstream stream(payload.substr(start));
    std::string error;
    Json::parseFromStream(builder, stream, &document, &error);
    return document;
}

// The "setting" of the last commit (create or update) the client received; null when there was none.
inline Json::Value LastCommittedSetting(const meeting_client_testing::CMeetingClientProcess& client)
{
    Json::Value setting;
    for (const std::string& payload : ReceivedPayloads(client))
    {
        if (payload[0] == '1' || payload[0] == '2')
            setting = CommitDocument(payload)["setting"];
    }
    return setting;
}

inline std::wstring Text(const CMyString& text)
{
    return text.GetString();
}

} // namespace scheduler_testing
