#include "testing/meeting_client/harness/ClientProcess.h"

#include "support/Log.h"
#include "testing/MessagePump.h"
#include "testing/meeting_client/common/ClientText.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace meeting_client_testing
{

namespace
{

constexpr wchar_t kClientWindowClass[] = L"OrvantelMeetings_HostWindow";
constexpr wchar_t kScriptVariable[] = L"OV_MEETING_CLIENT_SCRIPT";
constexpr wchar_t kLogVariable[] = L"OV_MEETING_CLIENT_LOG";
constexpr DWORD kProcessAccess = SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION;

// The result is empty both when the variable is unset and when its value does not fit. When the
// buffer is too small, GetEnvironmentVariableW returns the size it needs, which is at least the
// buffer length, so that case is rejected instead of returning truncated text.
std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
}

void RestoreVariable(const wchar_t* name, const std::wstring& value)
{
    // An empty saved value deletes the variable, so one that was set but empty or too long comes
    // back unset.
    SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

std::wstring MakeWorkFolder()
{
    // The process id, a per-process counter and the tick count keep work folders apart, even for
    // objects made within the same tick. GetTempPathW ends its path in a backslash, so the name is
    // appended directly.
    static int counter = 0;
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"ovmc_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                          std::to_wstring(++counter) + L"_" + std::to_wstring(GetTickCount64());
    std::error_code error;
    // The error is ignored; if the folder is missing, later script writes fail and Start reports
    // that failure.
    std::filesystem::create_directories(folder, error);
    return folder;
}

bool WriteText(const std::wstring& path, const std::string& text)
{
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

// Returns 0 when the window no longer exists, and OpenProcess on id 0 then fails.
DWORD WindowProcess(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Says on the test's error stream why a start failed, where a failed assertion on Start would not.
bool StartFailed(const char* why)
{
    // The last error is read first, before fprintf can overwrite it.
    const DWORD error = GetLastError();
    std::fprintf(stderr, "meeting client start: %s (last error %lu)\n", why, static_cast<unsigned long>(error));
    return false;
}

bool WaitForProcessEnd(HANDLE process, DWORD limitMs)
{
    // Polls the process handle with a zero timeout between message dispatches; the result is true
    // once the process has ended.
    return testing_support::PumpUntil([process] { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; },
                                      limitMs);
}

HWND ParseHandle(const Json::Value& value)
{
    // The log carries window handles as decimal strings. Text that cannot be parsed gives 0, which
    // is a null HWND.
    return reinterpret_cast<HWND>(static_cast<INT_PTR>(_strtoi64(value.asString().c_str(), nullptr, 10)));
}

} // namespace

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    // Cuts after the last separator and keeps it: "C:\\build\\tests.exe" gives "C:\\build\\". With
    // no separator, npos + 1 is 0 and the result is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::wstring StandInProgram()
{
    return ProgramFolder() + L"OrvantelMeetings.exe";
}

HWND FindClientHostWindow()
{
    // Matches by class only, so with several clients running any one of them may be returned.
    return FindWindowW(kClientWindowClass, nullptr);
}

bool CloseAllClients(DWORD limitMs)
{
    // Closes one window per round, for at most 16 rounds. Each round can wait up to three times
    // limitMs: for the process to end, after terminating it, and for the window to go.
    for (int round = 0; round < 16; ++round)
    {
        HWND window = FindClientHostWindow();
        if (!window)
            return true;
        // The handle is opened before WM_CLOSE is posted, so it is taken while the window's
        // process still runs. If opening fails, the round only waits for the window.
        CKernelHandle process(OpenProcess(kProcessAccess, FALSE, WindowProcess(window)));
        PostMessageW(window, WM_CLOSE, 0, 0);
        if (process.IsValid() && !WaitForProcessEnd(process.Get(), limitMs))
        {
            TerminateProcess(process.Get(), 1);
            WaitForSingleObject(process.Get(), limitMs);
        }
        // An ended process's window outlives it for a moment: wait for it, or the next rounds find it
        // again at once and the close gives up while a dead client is being cleaned up.
        testing_support::PumpUntil([window] { return !IsWindow(window); }, limitMs);
    }
    return FindClientHostWindow() == nullptr;
}

// Members are initialized in declaration order, so m_folder exists before the two paths built from
// it. The previous variable values are captured before the body overwrites them.
CMeetingClientProcess::CMeetingClientProcess()
    : m_folder(MakeWorkFolder()), m_scriptPath(m_folder + L"\\script.json"),
      m_logPath(m_folder + L"\\client.log"), m_previousScriptVariable(EnvironmentValue(kScriptVariable)),
      m_previousLogVariable(EnvironmentValue(kLogVariable))
{
    SetEnvironmentVariableW(kScriptVariable, m_scriptPath.c_str());
    SetEnvironmentVariableW(kLogVariable, m_logPath.c_str());
    // A valid empty script exists from the start, so a client launched by URL before SetScript
    // still finds one.
    WriteText(m_scriptPath, "{}");
}

CMeetingClientProcess::~CMeetingClientProcess()
{
    // The client is stopped before the folder is deleted, so its log is not removed while it is
    // still in use.
    Stop();
    RestoreVariable(kScriptVariable, m_previousScriptVariable);
    RestoreVariable(kLogVariable, m_previousLogVariable);
    std::error_code error;
    std::filesystem::remove_all(m_folder, error);
}

bool CMeetingClientProcess::SetScript(const std::string& scriptJson)
{
    CAutoFunTrace trace("CMeetingClientProcess::SetScript");
    std::error_code error;
    // Deleting the log makes Events after the next start see only that run's events. A missing log
    // gives an ignored error.
    std::filesystem::remove(m_logPath, error);
    return WriteText(m_scriptPath, scriptJson);
}

bool CMeetingClientProcess::Start(const std::string& scriptJson, const std::wstring& program)
{
    CAutoFunTrace trace("CMeetingClientProcess::Start");
    // A second start is refused while this object's own client still runs.
    if (IsRunning())
        return StartFailed("a client it started still runs");
    // Every later window lookup matches by class only, so any other client's window must be gone
    // first or it could be taken for the new one.
    if (!CloseAllClients())
        return StartFailed("another client's window did not go");
    if (!SetScript(scriptJson))
        return StartFailed("the script could not be written");
    std::wstring path = program.empty() ? StandInProgram() : program;
    std::wstring commandLine = L"\"" + path + L"\" --script=" + m_scriptPath;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // A null environment block makes the child inherit this process's environment, including the
    // two variables set in the constructor.
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return StartFailed("the program did not start");
    // The thread handle is wrapped only so it gets closed; only the process handle is kept.
    CKernelHandle thread(info.hThread);
    m_process.Reset(info.hProcess);
    // On timeout WaitForWindow has already stopped the process, so a failed Start leaves nothing
    // running.
    return WaitForWindow(10000) || StartFailed("its window did not come");
}

bool CMeetingClientProcess::AttachToStarted(DWORD limitMs)
{
    CAutoFunTrace trace("CMeetingClientProcess::AttachToStarted");
    return WaitForWindow(limitMs);
}

bool CMeetingClientProcess::WaitForWindow(DWORD limitMs)
{
    bool found = testing_support::PumpUntil(
        [this] {
            HWND window = FindClientHostWindow();
            if (!window)
                return false;
            if (!m_process.IsValid())
                m_process.Reset(OpenProcess(kProcessAccess, FALSE, WindowProcess(window)));
            if (!m_process.IsValid() || GetProcessId(m_process.Get()) != WindowProcess(window))
                return false;
            m_window = window;
            return true;
        },
        limitMs);
    if (!found)
        Stop(1000);
    return found;
}

bool CMeetingClientProcess::IsRunning() const
{
    // WAIT_TIMEOUT on a zero-length wait means the process is still running; an ended process or a
    // failed wait counts as not running.
    return m_process.IsValid() && WaitForSingleObject(m_process.Get(), 0) == WAIT_TIMEOUT;
}

bool CMeetingClientProcess::Stop(DWORD limitMs)
{
    CAutoFunTrace trace("CMeetingClientProcess::Stop");
    if (!m_process.IsValid())
        return true;
    // Without a known window there is nothing to ask, so the wait below ends in termination.
    if (m_window)
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    bool ended = WaitForProcessEnd(m_process.Get(), limitMs);
    if (!ended)
    {
        TerminateProcess(m_process.Get(), 1);
        ended = WaitForSingleObject(m_process.Get(), limitMs) == WAIT_OBJECT_0;
    }
    // The handle is released whether or not the end was confirmed.
    m_process.Reset();
    m_window = nullptr;
    return ended;
}

HWND CMeetingClientProcess::HelperWindow() const
{
    // The last "window" event wins, so after a restart the newest helper window is returned.
    std::vector<Json::Value> windows = Events("window");
    return windows.empty() ? nullptr : ParseHandle(windows.back()["helperWindow"]);
}

std::vector<Json::Value> CMeetingClientProcess::ReadLog() const
{
    std::vector<Json::Value> events;
    std::ifstream file(std::filesystem::path(m_logPath), std::ios::binary);
    std::string line;
    Json::CharReaderBuilder builder;
    // The whole file is read again on each call. Each line is parsed on its own, and a line that
    // does not parse, such as a partly written last line, is skipped. A missing log gives no
    // events.
    while (std::getline(file, line))
    {
        Json::Value event;
        std::istringstream stream(line);
        std::string error;
        if (Json::parseFromStream(builder, stream, &event, &error))
            events.push_back(event);
    }
    return events;
}

std::vector<Json::Value> CMeetingClientProcess::Events(const std::string& name) const
{
    std::vector<Json::Value> events;
    for (const Json::Value& event : ReadLog())
    {
        // An event without an "event" member compares as "" and so never matches a real name.
        if (event.get("event", "").asString() == name)
            events.push_back(event);
    }
    return events;
}

namespace
{

// Sent, not posted: this thread handles what the client sends back meanwhile (the reply itself).
bool SendKeptReplyMessage(HWND window, UINT message, unsigned number)
{
    DWORD_PTR answer = 0;
    // True only when the client answered 1 within 10 seconds. A null window returns false without
    // sending anything.
    return window && SendMessageTimeoutW(window, message, number, 0, SMTO_NORMAL, 10000, &answer) != 0 && answer == 1;
}

} // namespace

bool CMeetingClientProcess::ReleaseKept(unsigned number) const
{
    return SendKeptReplyMessage(m_window, kReleaseKeptReplyMessage, number);
}

bool CMeetingClientProcess::DropKept(unsigned number) const
{
    return SendKeptReplyMessage(m_window, kDropKeptReplyMessage, number);
}

bool CMeetingClientProcess::RefuseKept(unsigned number) const
{
    // The last "kept" event with this number supplies the id; -1 means none was logged.
    int id = -1;
    for (const Json::Value& kept : Events("kept"))
    {
        if (kept["number"].asUInt() == number)
            id = kept["id"].asInt();
    }
    // The window is looked up before dropping, so nothing is dropped when it is missing.
    HWND replyWindow = FindWindowW(L"OrvantelOutLookPlugin_HostWindow", nullptr);
    // The kept reply is dropped first so it can never go out; only then is the refusal sent in its
    // place.
    if (id < 0 || !replyWindow || !DropKept(number))
        return false;
    std::string refusal = "0;Error 4242";
    COPYDATASTRUCT data = {};
    data.dwData = static_cast<ULONG_PTR>(id);
    // cbData counts the null: "0;Error 4242" is 12 characters, so 13 bytes. wParam names the
    // client window as the sender, as WM_COPYDATA expects.
    data.cbData = static_cast<DWORD>(refusal.size() + 1);
    data.lpData = &refusal[0];
    // SendMessageW returns only after the receiver has handled the data. Its result is not
    // checked, so true means the refusal was sent.
    SendMessageW(replyWindow, WM_COPYDATA, reinterpret_cast<WPARAM>(m_window), reinterpret_cast<LPARAM>(&data));
    return true;
}

bool CMeetingClientProcess::WaitForEvents(const std::string& name, size_t count, DWORD limitMs) const
{
    // Rereads and filters the whole log on every poll.
    return testing_support::PumpUntil([&] { return Events(name).size() >= count; }, limitMs);
}

} // namespace meeting_client_testing
