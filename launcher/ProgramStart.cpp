// Program starts of the launcher.
#include "launcher/ProgramStart.h"

#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MyString.h"
#include "support/Paths.h"

#include <atomic>

namespace
{
// Null unless a test installed a recorder; read once per start.
std::atomic<ProgramStarter> g_starter{nullptr};

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Copies of the handles in the process, closed only with it (it does not know them).
bool HandOver(const std::vector<HANDLE>& held, HANDLE process)
{
    // Each handle is duplicated into the new process with the same access; the copy's value is
    // never passed to that process, so the copy stays open there until the process ends. On a
    // failure part-way, the caller ends the process.
    for (HANDLE handle : held)
    {
        HANDLE copy = nullptr;
        if (!::DuplicateHandle(::GetCurrentProcess(), handle, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
            return false;
    }
    return true;
}

bool CreateProgramProcess(const ProgramStart& start)
{
    // An empty path, a missing file or a folder is refused before CreateProcess is tried.
    if (start.program.empty() || !IsExistingFile(start.program))
    {
        DebugTextFormat(L"cannot find the program [%s]", start.program.c_str());
        return false;
    }
    // The program's path, quoted, is the command line's first token; the parameters follow
    // unchanged.
    std::wstring commandLine = L"\"" + start.program + L"\"";
    if (!start.parameters.empty())
        commandLine += L" " + start.parameters;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION info = {};
    // Started suspended and without inheriting handles, so none of the new program's code runs
    // before the held handles are in place.
    if (!::CreateProcessW(start.program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                          nullptr, start.folder.empty() ? nullptr : start.folder.c_str(), &startup, &info))
    {
        DebugTextFormat(L"fail to Launch process, error %d", static_cast<int>(::GetLastError()));
        return false;
    }
    // Wrapped so the process and thread handles are closed on every return; closing them leaves
    // the started process running.
    CKernelHandle process(info.hProcess);
    CKernelHandle thread(info.hThread);
    // A program that could not be given all it must hold is ended before it ran.
    const bool handedOver = HandOver(start.held, process.Get());
    // ResumeThread returns (DWORD)-1 on failure; the process, which never ran, is then ended as
    // well.
    if (!handedOver || ::ResumeThread(thread.Get()) == static_cast<DWORD>(-1))
    {
        DebugTextFormat(handedOver ? L"fail to Launch process, error %d"
                                   : L"cannot give the program the handles it must hold, error %d",
                        static_cast<int>(::GetLastError()));
        ::TerminateProcess(process.Get(), ERROR_CANCELLED);
        return false;
    }
    return true;
}
} // namespace

bool StartProgram(const ProgramStart& start)
{
    CAutoFunTrace trace(L"StartProgram");
    if (ProgramStarter starter = g_starter.load())
        return starter(start);
    return CreateProgramProcess(start);
}

ProgramStarter SetProgramStarter(ProgramStarter starter)
{
    return g_starter.exchange(starter);
}

std::wstring ProgramPath()
{
    // The buffer doubles until the path fits: GetModuleFileNameW returns the full buffer size when
    // it truncates, so a length of 260 with a 260-character buffer retries with 520.
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        const DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size())
            return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramFolderPath(const wchar_t* name)
{
    CMyString path;
    GetModuleRelativePath(nullptr, name, path);
    return path.GetString();
}

bool QuoteCommandLineValue(const std::wstring& value, std::wstring& quoted)
{
    for (wchar_t c : value)
    {
        // Refused, not escaped: a quote or any control character, tab and newline among them,
        // fails the whole value and leaves quoted unchanged.
        if (c == L'"' || c < 0x20 || c == 0x7F)
            return false;
    }
    size_t trailing = 0;
    while (trailing < value.size() && value[value.size() - 1 - trailing] == L'\\')
        ++trailing;
    quoted = L"\"" + value + std::wstring(trailing, L'\\') + L"\"";
    return true;
}
