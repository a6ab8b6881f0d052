#pragma once

// Runs the stand-in meeting client for a test or the demo: writes its script, starts it (or takes
// charge of one the access functions started by URL), reads its log, stops it.
//
//     CMeetingClientProcess client;
//     ASSERT_TRUE(client.Start(R"({"rules": [{"kind": 4, "op": "1", "reply": {"id": 1, "text": "0;Error
//     3068"}}]})"));
//     ... drive the access functions ...
//     auto requests = client.Events("request");
//
// The script and the log live in a private temporary folder; while the object lives, the environment
// variables OV_MEETING_CLIENT_SCRIPT and OV_MEETING_CLIENT_LOG of this process point at them, so a
// client started from here by URL finds them too.

#include "platform/Handles.h"

#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

namespace meeting_client_testing
{

// The folder of the running program, ending in a backslash: the build puts every program and module
// there.
std::wstring ProgramFolder();
// The build's stand-in client program.
std::wstring StandInProgram();
// The client's host window, or null.
HWND FindClientHostWindow();
// Ends every running client (left over by a failed test); true when none remains.
bool CloseAllClients(DWORD limitMs = 10000);

class CMeetingClientProcess
{
public:
    CMeetingClientProcess();
    CMeetingClientProcess(const CMeetingClientProcess&) = delete;
    CMeetingClientProcess& operator=(const CMeetingClientProcess&) = delete;
    // Stops the client, restores the environment and removes the work folder.
    ~CMeetingClientProcess();

    // Writes the script (JSON text) for the next start; the log is emptied.
    bool SetScript(const std::string& scriptJson);
    // Sets the script, starts program (the stand-in by default) with --script and waits for its window.
    bool Start(const std::string& scriptJson = "{}", const std::wstring& program = std::wstring());
    // Waits for a client started by somebody else and takes charge of it.
    bool AttachToStarted(DWORD limitMs = 10000);
    // Asks the client to end (WM_CLOSE), pumping this thread's messages meanwhile; ended by force after
    // the limit. true when it is gone.
    bool Stop(DWORD limitMs = 10000);

    bool IsRunning() const;
    HWND Window() const { return m_window; }
    // The client's second window (same process), from the log.
    HWND HelperWindow() const;
    const std::wstring& LogPath() const { return m_logPath; }
    const std::wstring& ScriptPath() const { return m_scriptPath; }

    std::vector<Json::Value> ReadLog() const;
    // The logged events of one name: "start", "window", "request", "reply", "error", "exit".
    std::vector<Json::Value> Events(const std::string& name) const;
    // Waits, dispatching this thread's messages, until at least count events of that name are logged.
    bool WaitForEvents(const std::string& name, size_t count, DWORD limitMs = 10000) const;
    // A reply a "keep" rule kept (logged as event "kept" with its number): sent now, its reply handled by
    // this thread before the call returns, or never sent. False when the client has no such reply.
    bool ReleaseKept(unsigned number) const;
    bool DropKept(unsigned number) const;
    // The client's refusal "0;Error 4242" in the kept reply's place: the reply is dropped and the refusal
    // sent under its id from the client's window, as the client sends replies (for a fetch, whose
    // handling changed nothing).
    bool RefuseKept(unsigned number) const;

private:
    bool WaitForWindow(DWORD limitMs);

    std::wstring m_folder;
    std::wstring m_scriptPath;
    std::wstring m_logPath;
    std::wstring m_previousScriptVariable;
    std::wstring m_previousLogVariable;
    CKernelHandle m_process;
    HWND m_window = nullptr;
};

} // namespace meeting_client_testing
