// What the add-in's benchmarks share: the stand-in meeting client installed and running for the
// whole program, and a simulated host with one add-in loaded from its DLL.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <benchmark/benchmark.h>

#include "platform/atl/ComInitialize.h"
#include "testing/MessagePump.h"
#include "testing/host/AddinHost.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"

namespace addin_bench
{

inline const wchar_t* MernowFileName()
{
    return sizeof(void*) == 8 ? L"Mernow64.dll" : L"Mernow.dll";
}

// A file beside the benchmark program.
inline std::wstring ProgramFolderPath(const wchar_t* name)
{
    return meeting_client_testing::ProgramFolder() + name;
}

// The stand-in meeting client answers every request from inside its handling of the request, so
// no figure includes a wait of the client's own.
constexpr char kInstantClientScript[] = R"({"defaults": {"when": "immediate"}})";

// What the add-in and the scheduling component leave in the user's profile as they run (the
// product's data folder and its settings key), as it was when the object was made; Restore puts it
// back, so that running the benchmarks never changes what a later test run meets.
class CUserStateKeeper
{
public:
    CUserStateKeeper()
        : m_folder(meeting_client_testing::CClientInstallFixture::ShellFolder(CSIDL_APPDATA) +
                   L"\\Orvantel Outlook Plugin")
    {
        std::error_code error;
        m_folderExisted = std::filesystem::is_directory(m_folder, error);
        if (m_folderExisted)
        {
            for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
                m_entries[entry.path()] = ReadFile(entry);
        }
        HKEY key = nullptr;
        m_keyExisted = ::RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key)
            ::RegCloseKey(key);
    }
    CUserStateKeeper(const CUserStateKeeper&) = delete;
    CUserStateKeeper& operator=(const CUserStateKeeper&) = delete;

    // What the run made goes; the files that were there get their bytes back.
    void Restore()
    {
        std::error_code error;
        if (!m_folderExisted)
            std::filesystem::remove_all(m_folder, error);
        else
        {
            for (const auto& entry : std::filesystem::directory_iterator(m_folder, error))
            {
                if (m_entries.find(entry.path()) == m_entries.end())
                    std::filesystem::remove_all(entry.path(), error);
            }
            for (const auto& [path, bytes] : m_entries)
            {
                if (bytes)
                    std::ofstream(path, std::ios::binary | std::ios::trunc) << *bytes;
            }
        }
        if (!m_keyExisted)
        {
            ::RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
            ::RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
        }
    }

private:
    static constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";

    // A file's bytes; none for a folder, which is left as it is.
    static std::shared_ptr<std::string> ReadFile(const std::filesystem::directory_entry& entry)
    {
        std::error_code error;
        if (!entry.is_regular_file(error))
            return nullptr;
        std::ifstream in(entry.path(), std::ios::binary);
        return std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_folder;
    bool m_folderExisted = false;
    std::map<std::filesystem::path, std::shared_ptr<std::string>> m_entries;
    bool m_keyExisted = false;
};

// Made on first use; everything it installed, started or let the add-in write is undone when the
// program ends, normally, by Ctrl+C or by the watchdog.
class CBenchEnvironment
{
public:
    static CBenchEnvironment& Get()
    {
        static CBenchEnvironment environment;
        return environment;
    }

    meeting_client_testing::CMeetingClientProcess& Client() { return m_client; }
    bool IsReady() const { return m_ready; }

    // Stops the client and removes what the program put into the user's profile; once.
    static void TearDown()
    {
        CBenchEnvironment* environment = s_current.exchange(nullptr);
        if (!environment)
            return;
        environment->m_client.Stop();
        environment->m_install.Remove();
        environment->RestoreShowSetting();
        environment->m_state.Restore();
    }

private:
    CBenchEnvironment()
    {
        meeting_client_testing::CloseAllClients();
        s_current = this;
        ::SetConsoleCtrlHandler(&OnConsoleControl, TRUE);
        // A round times the scheduling, not a user choosing options: the options window stays closed.
        DWORD size = sizeof(m_showSetting);
        m_hadShowSetting = ::RegGetValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting", RRF_RT_REG_DWORD,
                                          nullptr, &m_showSetting, &size) == ERROR_SUCCESS;
        const DWORD hidden = 0;
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting", REG_DWORD, &hidden, sizeof(hidden));
        m_ready = !m_install.InstallDefault().empty() && m_client.Start(kInstantClientScript);
    }
    ~CBenchEnvironment() { TearDown(); }

    static BOOL WINAPI OnConsoleControl(DWORD)
    {
        TearDown();
        return FALSE; // the program ends as it would have
    }

    void RestoreShowSetting()
    {
        if (m_hadShowSetting)
            ::RegSetKeyValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting", REG_DWORD, &m_showSetting,
                              sizeof(m_showSetting));
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting");
    }

    static inline std::atomic<CBenchEnvironment*> s_current{nullptr};
    static constexpr wchar_t kShowSettingKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
    DWORD m_showSetting = 0;
    bool m_hadShowSetting = false;

    CComInitialize m_com;
    CUserStateKeeper m_state;
    meeting_client_testing::CClientInstallFixture m_install;
    meeting_client_testing::CMeetingClientProcess m_client;
    bool m_ready = false;
};

// A host whose explorer shows the calendar, with one add-in; the add-in is stopped and its DLL
// freed when the session ends.
class CHostSession
{
public:
    CHostSession()
        : m_host(std::make_unique<simhost::CSimHost>()),
          m_addin(std::make_unique<simhost::CSimAddinHost>(*m_host))
    {
    }
    ~CHostSession()
    {
        m_addin->Stop();
        m_addin.reset();
        m_host.reset();
    }
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;

    HRESULT Load(const std::wstring& dll, const CLSID& clsid)
    {
        return m_addin->LoadFromDll(dll.c_str(), clsid);
    }
    HRESULT Start() { return m_addin->Start(); }
    simhost::CSimHost& Host() { return *m_host; }
    simhost::CSimAddinHost& Addin() { return *m_addin; }

    // Lets the add-in's timers and posted messages run for `ms`.
    static void Pump(DWORD ms)
    {
        testing_support::PumpUntil([] { return false; }, ms);
    }

private:
    // The add-in host hooks into the host's windows, so it goes first.
    std::unique_ptr<simhost::CSimHost> m_host;
    std::unique_ptr<simhost::CSimAddinHost> m_addin;
};

// The late-bound calls made into the host's objects during the counted spans: member calls
// (IDispatch::Invoke) and member-name look-ups (GetIDsOfNames), reported per span. With
// OV_BENCH_CALLS set, the members called in one span (the 30th) are listed on standard error.
class CHostCallCount
{
public:
    explicit CHostCallCount(simhost::CSimHost& host) : m_host(host)
    {
        if (!std::getenv("OV_BENCH_CALLS"))
            return;
        m_host.SetCallHook([this](simhost::CSimObject&, const std::wstring& member, WORD) {
            if (m_counting && m_spans == kListedSpan)
                std::fwprintf(stderr, L"host call %ls\n", member.c_str());
            return S_OK;
        });
    }
    ~CHostCallCount() { m_host.SetCallHook(nullptr); }
    CHostCallCount(const CHostCallCount&) = delete;
    CHostCallCount& operator=(const CHostCallCount&) = delete;

    void Start()
    {
        m_counting = true;
        m_callsBefore = m_host.MemberCalls();
        m_lookupsBefore = m_host.NameLookups();
    }
    void Stop()
    {
        m_counting = false;
        m_calls += m_host.MemberCalls() - m_callsBefore;
        m_lookups += m_host.NameLookups() - m_lookupsBefore;
        ++m_spans;
    }
    void Report(benchmark::State& state) const
    {
        if (!m_spans)
            return;
        state.counters["host_calls"] = static_cast<double>(m_calls) / m_spans;
        state.counters["name_lookups"] = static_cast<double>(m_lookups) / m_spans;
    }

private:
    static constexpr size_t kListedSpan = 30;

    simhost::CSimHost& m_host;
    bool m_counting = false;
    size_t m_calls = 0;
    size_t m_lookups = 0;
    size_t m_callsBefore = 0;
    size_t m_lookupsBefore = 0;
    size_t m_spans = 0;
};

// A benchmark that stops making progress (a dialog nobody answers) ends the program with a message
// instead of hanging.
class CWatchdog
{
public:
    explicit CWatchdog(DWORD limitMs) : m_limitMs(limitMs), m_thread([this] { Watch(); }) {}
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    void Progress()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_progress;
        }
        m_changed.notify_all();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_done)
        {
            const unsigned long seen = m_progress;
            if (!m_changed.wait_for(lock, std::chrono::milliseconds(m_limitMs),
                                    [&] { return m_done || m_progress != seen; }))
            {
                std::fprintf(stderr, "no progress for %lu ms: a dialog may be waiting for an answer\n",
                             static_cast<unsigned long>(m_limitMs));
                std::fflush(stderr);
                CBenchEnvironment::TearDown();
                ::ExitProcess(3);
            }
        }
    }

    const DWORD m_limitMs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned long m_progress = 0;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace addin_bench
