// Stands in for the installer library "Felsup.dll" where tests run the launcher's install switches:
// its two exports append "install\t<folder>\n" or "uninstall\t<folder>\n" (UTF-8) to the file that the
// environment variable OV_FELSUP_LOG names.
#include <windows.h>

#include <string>

namespace
{
void Record(const wchar_t* action, LPCWSTR folder)
{
    wchar_t logPath[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"OV_FELSUP_LOG", logPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    const std::wstring line = std::wstring(action) + L"\t" + (folder ? folder : L"(null)") + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size > 1 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &bytes[0], size, nullptr, nullptr);
    HANDLE file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(size - 1), &written, nullptr);
    CloseHandle(file);
}
} // namespace

extern "C" UINT WINAPI GreenInstallOutlookPlugin(LPCWSTR folder)
{
    Record(L"install", folder);
    return 0;
}

extern "C" UINT WINAPI GreenUninstallOutlookPlugin(LPCWSTR folder)
{
    Record(L"uninstall", folder);
    return 0;
}
