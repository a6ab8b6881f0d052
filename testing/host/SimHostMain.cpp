// SimHost.exe: the simulated calendar host as a program. Loads an add-in (registered, or
// straight from its DLL), starts it as the host does, runs a host script and prints what
// happens; the exit code is 0 when every line of the script did what it was expected to.
//
//   SimHost [--progid <ProgID> | --dll <path> --clsid <{CLSID}>] [--no-explorer] [--plain-editor] <script>
#include <windows.h>

#include <iostream>
#include <string>

#include "testing/host/ScriptRunner.h"

namespace
{
struct Arguments
{
    std::wstring progId;
    std::wstring dll;
    std::wstring clsid;
    std::wstring script;
    simhost::SimHostOptions options;
};

int Usage()
{
    std::wcerr << L"usage: SimHost [--progid <ProgID> | --dll <path> --clsid <{CLSID}>] [--no-explorer] "
                  L"[--plain-editor] <script>\n";
    return 2;
}

bool Parse(int argc, wchar_t** argv, Arguments& arguments)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::wstring word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == L"--progid" && hasValue)
            arguments.progId = argv[++i];
        else if (word == L"--dll" && hasValue)
            arguments.dll = argv[++i];
        else if (word == L"--clsid" && hasValue)
            arguments.clsid = argv[++i];
        else if (word == L"--no-explorer")
            arguments.options.openExplorer = false;
        else if (word == L"--plain-editor")
            arguments.options.wordEditor = false;
        else if (!word.empty() && word[0] != L'-' && arguments.script.empty())
            arguments.script = word;
        else
            return false;
    }
    return !arguments.script.empty() && (arguments.dll.empty() == arguments.clsid.empty());
}

HRESULT LoadAddin(simhost::CSimAddinHost& addin, const Arguments& arguments)
{
    if (!arguments.progId.empty())
        return addin.LoadByProgId(arguments.progId.c_str());
    if (arguments.dll.empty())
        return S_FALSE;
    CLSID clsid;
    HRESULT hr = ::CLSIDFromString(arguments.clsid.c_str(), &clsid);
    return FAILED(hr) ? hr : addin.LoadFromDll(arguments.dll.c_str(), clsid);
}

int Run(const Arguments& arguments)
{
    simhost::CSimHost host(arguments.options);
    simhost::CSimAddinHost addin(host);
    HRESULT hr = LoadAddin(addin, arguments);
    if (FAILED(hr))
    {
        std::wcerr << L"cannot load the add-in: 0x" << std::hex << static_cast<unsigned long>(hr) << L"\n";
        return 1;
    }
    if (hr == S_OK && FAILED(hr = addin.Start()))
    {
        std::wcerr << L"the add-in did not start: 0x" << std::hex << static_cast<unsigned long>(hr) << L"\n";
        return 1;
    }
    simhost::CScriptRunner runner(host, &addin, std::wcout);
    for (const std::wstring& entry : host.TakeJournal())
        std::wcout << L"  | " << entry << L"\n";
    const int failures = runner.RunFile(arguments.script);
    addin.Stop();
    for (const std::wstring& entry : host.TakeJournal())
        std::wcout << L"  | " << entry << L"\n";
    if (failures < 0)
    {
        std::wcerr << L"cannot read " << arguments.script << L"\n";
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Nothing may wait at an error box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    Arguments arguments;
    if (!Parse(argc, argv, arguments))
        return Usage();
    CComInitialize com;
    if (FAILED(com.Result()))
        return 1;
    return Run(arguments);
}
