// Stands in for the launcher "Brevik.exe" in tests: appends one line to the file that the
// environment variable OV_LAUNCHER_LOG names, "<its own path>\t<its arguments>\n" in UTF-8, and
// ends. Several copies may start at once: each waits its turn at the file.
#include <windows.h>

#include <string>

namespace
{
constexpr wchar_t kLogVariable[] = L"OV_LAUNCHER_LOG";

// The command line after the program name (quoted or not), without leading blanks.
std::wstring Arguments(const wchar_t* commandLine)
{
    const wchar_t* p = commandLine;
    if (*p == L'"')
    {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p)
            ++p;
    }
    else
    {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

std::string Utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

bool Append(const std::wstring& path, const std::string& line)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE)
        {
            DWORD written = 0;
            const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(file);
            return ok && written == line.size();
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION)
            return false;
        Sleep(10);
    }
    return false;
}
} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    wchar_t logPath[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(kLogVariable, logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return 2;
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring line = std::wstring(program) + L"\t" + Arguments(GetCommandLineW()) + L"\n";
    return Append(logPath, Utf8(line)) ? 0 : 1;
}
