// What the add-in's benchmarks share: the stand-in meeting client installed and running for the
// whole program, and a simulated host with one add-in loaded from its DLL.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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

// Made on first use, torn down when the program ends.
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

private:
    CBenchEnvironment()
    {
        meeting_client_testing::CloseAllClients();
        // A round times the scheduling, not a user choosing options: the options window stays closed.
        DWORD size = sizeof(m_showSetting);
        m_hadShowSetting = ::RegGetValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting", RRF_RT_REG_DWORD,
                                          nullptr, &m_showSetting, &size) == ERROR_SUCCESS;
        const DWORD hidden = 0;
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting", REG_DWORD, &hidden, sizeof(hidden));
        m_ready = !m_install.InstallDefault().empty() && m_client.Start(kInstantClientScript);
    }
    ~CBenchEnvironment()
    {
        m_client.Stop();
        m_install.Remove();
        if (m_hadShowSetting)
            ::RegSetKeyValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting", REG_DWORD, &m_showSetting,
                              sizeof(m_showSetting));
        else
            ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kShowSettingKey, L"showSetting");
    }

    static constexpr wchar_t kShowSettingKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
    DWORD m_showSetting = 0;
    bool m_hadShowSetting = false;

    CComInitialize m_com;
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
