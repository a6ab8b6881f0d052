/*
 * Starts programs through the shell, waits for them, and registers or unregisters COM libraries by
 * running regsvr32 from the 32-bit or 64-bit system folder. A registration goes from Reg32BitDll
 * or Reg64BitDLL to RegisterWith, then RunRegsvr32, then the launch function; each step sends its
 * reason for failing to the debugger and returns false. The bitness test, the folder lookups and
 * the launch come from a process-wide RegServerSeams, copied under a mutex once per registration,
 * with null members meaning the system functions. Is64BitWindows keeps its answer in
 * g_windowsBits.
 */
#include "support/Process.h"

#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MyString.h"
#include "support/Paths.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <mutex>

namespace
{

constexpr UINT FolderCapacity = MAX_PATH;

RegServerSeams& Seams()
{
    // Function-local statics, built on first use; they are read and replaced only under SeamsLock.
    static RegServerSeams seams;
    return seams;
}

std::mutex& SeamsLock()
{
    static std::mutex lock;
    return lock;
}

RegServerSeams CurrentSeams()
{
    std::lock_guard<std::mutex> hold(SeamsLock());
    return Seams();
}

// 0 until asked, then 32 or 64.
int g_windowsBits = 0;

#ifndef _WIN64
using Wow64DirectoryQuery = UINT(WINAPI*)(LPWSTR, UINT);

Wow64DirectoryQuery LookUpWow64DirectoryQuery()
{
    // Kernel32 is loaded in every process, so no reference is taken. The export is looked up at
    // run time because older systems lack it.
    HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
    if (!kernel)
        return nullptr;
    return reinterpret_cast<Wow64DirectoryQuery>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetSystemWow64DirectoryW")));
}
#endif

bool SystemDirectory(wchar_t* buffer, UINT capacity)
{
    UINT length = GetSystemDirectoryW(buffer, capacity);
    // When the buffer is too small, the call returns the size it needs, so only 0 < length <
    // capacity means a whole path.
    return length != 0 && length < capacity;
}

// Runs folder\regsvr32.exe on dll; who names the caller in the debugger texts.
bool RunRegsvr32(const wchar_t* who, const RegServerSeams& seams, const wchar_t* folder, const wchar_t* dll,
                 bool registerDll)
{
    CMyString program(folder);
    AppendPath(program, L"regsvr32.exe");
    if (!PathFileExistsW(program.GetString()))
    {
        DebugTextFormat(L"%s: cannot find [%s]", who, program.GetString());
        return false;
    }
    CMyString parameters;
    // Example: registering "C:\x\a.dll" gives /s  "C:\x\a.dll" (two spaces), and unregistering
    // gives /s /u "C:\x\a.dll". The quotes keep a path with spaces whole.
    parameters.Format(L"/s %s \"%s\"", registerDll ? L"" : L"/u", dll);
    auto launch = seams.launch ? seams.launch : &LaunchProcess;
    // STILL_ACTIVE is non-zero, so a launch that never stores a code counts as failed below.
    DWORD exitCode = STILL_ACTIVE;
    if (launch(folder, L"regsvr32.exe", parameters.GetString(), true, &exitCode) == 0)
    {
        DebugText(L"failed to call regsvr32 register DLL");
        return false;
    }
    // regsvr32 reports a failed load or a failing registration entry only by its exit code.
    if (exitCode != 0)
    {
        DebugTextFormat(L"%s: regsvr32 failed, exit code %lu", who, exitCode);
        return false;
    }
    return true;
}

// Which regsvr32 a registration runs, and the texts that name it.
struct Registrar
{
    const wchar_t* name;
    bool (*folder)(wchar_t* buffer, UINT capacity);
    const wchar_t* noFolderText;
};

bool RegisterWith(const Registrar& registrar, const RegServerSeams& seams, const wchar_t* dll,
                  bool registerDll)
{
    if (!dll)
    {
        DebugTextFormat(L"%s parameter wrong", registrar.name);
        return false;
    }
    wchar_t folder[FolderCapacity] = {};
    if (!registrar.folder(folder, FolderCapacity))
    {
        DebugText(registrar.noFolderText);
        return false;
    }
    return RunRegsvr32(registrar.name, seams, folder, dll, registerDll);
}

} // namespace

int LaunchProcess(const wchar_t* folder, const wchar_t* file, const wchar_t* parameters, bool wait,
                  DWORD* exitCode)
{
    CAutoFunTrace trace(L"LaunchProcess");
    if (!folder || !file || !parameters)
    {
        DebugText(L"parameter error");
        return 0;
    }
    wchar_t path[MAX_PATH] = {};
    WIN32_FIND_DATAW found = {};
    // PathCombineW gives null when the result would not fit. The temporary find handle only proves
    // that the file exists and is closed at once.
    if (!PathCombineW(path, folder, file) || !CFindHandle(FindFirstFileW(path, &found)))
    {
        DebugText(L"can not find the file");
        return 0;
    }
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_DOENVSUBST;
    info.hwnd = nullptr;
    info.lpVerb = L"open";
    info.lpFile = path;
    info.lpParameters = parameters;
    info.lpDirectory = folder;
    info.nShow = SW_SHOW;
    const BOOL executed = ShellExecuteExW(&info);
    // hProcess stays null when no process was started, even after a successful ShellExecuteExW, so
    // the handle decides the result, not executed.
    CKernelHandle process(info.hProcess);
    if (!process)
    {
        DebugText(L"fail to Launch process");
        return 0;
    }
    DWORD code = STILL_ACTIVE;
    if (!WaitForProcess(process.Get(), wait ? WaitModeInfinite : WaitModeNoWait, &code))
        return 0;
    if (exitCode)
        *exitCode = code;
    return executed;
}

bool WaitForProcess(HANDLE process, int mode, DWORD* exitCode)
{
    CAutoFunTrace trace(L"WaitForProcess");
    if (!process || process == INVALID_HANDLE_VALUE)
        return false;
    if (mode == WaitModeInfinite)
        WaitForSingleObject(process, INFINITE);
    // Without a wait, a running process reads STILL_ACTIVE. A failed read is only reported, and
    // the result stays true.
    if (exitCode && !GetExitCodeProcess(process, exitCode))
        DebugTextFormat(L"GetExitCodeProcess FAILED, Error=%d", static_cast<int>(GetLastError()));
    return true;
}

bool GetSystemWow64Dir(wchar_t* buffer, UINT capacity)
{
    CAutoFunTrace trace(L"GetSystemWow64Dir");
#ifdef _WIN64
    (void)buffer;
    (void)capacity;
    return false;
#else
    if (!buffer)
        return false;
    Wow64DirectoryQuery query = LookUpWow64DirectoryQuery();
    if (!query)
        return false;
    // On 32-bit Windows the query fails with ERROR_CALL_NOT_IMPLEMENTED, which Is64BitWindows
    // looks for.
    UINT length = query(buffer, capacity);
    return length != 0 && length < capacity;
#endif
}

bool Is64BitWindows()
{
    CAutoFunTrace trace(L"Is64BitWindows");
#ifdef _WIN64
    g_windowsBits = 64;
#else
    if (g_windowsBits == 0)
    {
        bool is64 = false;
        // Without the query the system predates 64-bit Windows.
        if (LookUpWow64DirectoryQuery())
        {
            wchar_t folder[FolderCapacity] = {};
            // Cleared first so that an error left by an earlier call is not read as the query's.
            // Example: 32-bit Windows with the export gives ERROR_CALL_NOT_IMPLEMENTED and so 32;
            // a folder answer gives 64.
            SetLastError(ERROR_SUCCESS);
            is64 = GetSystemWow64Dir(folder, FolderCapacity) || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
        }
        g_windowsBits = is64 ? 64 : 32;
    }
#endif
    return g_windowsBits == 64;
}

bool Reg64BitDLL(const wchar_t* dll, bool registerDll)
{
    CAutoFunTrace trace(L"Reg64BitDLL");
    // One copy per call, so a SetRegServerSeams during the registration cannot mix old and new
    // seams.
    const RegServerSeams seams = CurrentSeams();
    if (!(seams.is64BitWindows ? seams.is64BitWindows() : Is64BitWindows()))
        return false;
    const Registrar registrar = {L"Reg64BitDLL", seams.wow64Folder ? seams.wow64Folder : &GetSystemWow64Dir,
                                 L"Reg64BitDLL: cannot find 64 directory"};
    return RegisterWith(registrar, seams, dll, registerDll);
}

bool Reg32BitDll(const wchar_t* dll, bool registerDll)
{
    CAutoFunTrace trace(L"Reg32BitDll");
    const RegServerSeams seams = CurrentSeams();
    const Registrar registrar = {L"Reg32BitDll", seams.systemFolder ? seams.systemFolder : &SystemDirectory,
                                 L"Reg32BitDll: cannot system32 directory"};
    return RegisterWith(registrar, seams, dll, registerDll);
}

RegServerSeams SetRegServerSeams(const RegServerSeams& seams)
{
    std::lock_guard<std::mutex> hold(SeamsLock());
    // Swapped under the same lock that CurrentSeams takes.
    RegServerSeams previous = Seams();
    Seams() = seams;
    return previous;
}
