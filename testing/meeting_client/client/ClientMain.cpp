// The stand-in meeting client: a hidden window of the client's class that logs and answers requests
// as its script says. Started by tests with --script=<path>, or by the access functions with
// "<program>  --url=kivoov://win.launch?...", the script then coming from OV_MEETING_CLIENT_SCRIPT.
#include "testing/meeting_client/client/ClientLog.h"
#include "testing/meeting_client/client/ClientScript.h"
#include "testing/meeting_client/client/HostWindow.h"
#include "testing/meeting_client/client/MeetingService.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// Splits the process command line by the shell's rules, so argv[0] is the program itself. The
// result is empty when the split fails.
std::vector<std::wstring> Arguments()
{
    std::vector<std::wstring> arguments;
    int count = 0;
    // CommandLineToArgvW returns a single LocalAlloc block, so one LocalFree on the pointer
    // releases every string along with it.
    std::unique_ptr<LPWSTR, HLOCAL (*)(HLOCAL)> argv(CommandLineToArgvW(GetCommandLineW(), &count),
                                                     [](HLOCAL memory) { return LocalFree(memory); });
    for (int i = 0; argv && i < count; ++i)
        arguments.push_back(argv.get()[i]);
    return arguments;
}

std::wstring SwitchValue(const std::vector<std::wstring>& arguments, const std::wstring& name)
{
    for (const std::wstring& argument : arguments)
    {
        if (argument.compare(0, name.size(), name) == 0)
            return argument.substr(name.size());
    }
    return std::wstring();
}

// A value of MAX_PATH*2 characters or more does not fit with its terminator. It comes back empty,
// just like an unset variable.
std::wstring EnvironmentValue(const wchar_t* name)
{
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
}

// Runs until GetMessageW returns 0 for WM_QUIT or -1 for an error. The exit code is 0 either way.
int RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    std::vector<std::wstring> arguments = Arguments();
    std::wstring scriptPath = SwitchValue(arguments, L"--script=");
    // A --script switch wins over the environment. URL starts pass no such switch.
    if (scriptPath.empty())
        scriptPath = EnvironmentValue(L"OV_MEETING_CLIENT_SCRIPT");
    CClientScript script;
    std::string scriptError;
    // A failed load does not stop the client. It runs with an empty script and the built-in
    // defaults, and the start event records the error.
    bool scriptLoaded = script.Load(scriptPath, scriptError);
    // The log path is read from the script, so the script must be loaded first. After a failed
    // load the path falls back to OV_MEETING_CLIENT_LOG.
    CClientLog log(script.LogPath());

    Json::Value start;
    for (const std::wstring& argument : arguments)
        start["argv"].append(NarrowToUtf8(argument));
    std::string url = NarrowToUtf8(SwitchValue(arguments, L"--url="));
    start["url"] = url;
    start["script"] = NarrowToUtf8(scriptPath);
    if (!scriptLoaded)
        start["scriptError"] = scriptError;
    log.Write("start", start);

    CMeetingService service(script.Root());
    CHostWindow host(script, log, service);
    if (!host.CreateHidden())
    {
        Json::Value error;
        error["what"] = "cannot create the host window";
        log.Write("error", error);
        return 1;
    }
    ClientRequest request;
    // Only a URL that DecodeStartUrl accepts is queued for the host. Any other URL still shows in
    // the start event's "url".
    if (!url.empty() && DecodeStartUrl(url, request))
        host.QueueStartRequest(request);
    int result = RunMessageLoop();
    // This line is written only after the loop ends, so a process that ends any other way leaves
    // no exit line.
    log.Write("exit", Json::Value(Json::objectValue));
    return result;
}
