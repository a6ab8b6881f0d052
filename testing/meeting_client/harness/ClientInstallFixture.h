#pragma once

// Lays out a meeting client installation where the access functions look for one, and removes it.
//
//     CClientInstallFixture install;
//     std::wstring folder = install.AddClientFolder(CClientInstallFixture::ShellFolder(CSIDL_APPDATA));
//     install.SetInstallLocation(folder);
//
// A client folder "<base>\OrvantelMeetings\<bin name>" holds OrvantelMeetings.exe (a copy of the
// stand-in client), Lorvane.dll, Dosrel.dll and Pastrel.dll, whose product version the test chooses
// among the built ones. The uninstall entry is the per-user key
// Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvantelMeetings. Everything the fixture made or
// changed is undone by Remove and the destructor.

#include <string>
#include <utility>
#include <vector>

namespace meeting_client_testing
{

// Product versions of the built Pastrel.dll stand-ins.
constexpr wchar_t kPastrel3_7_40856[] = L"3.7.40856.0";
constexpr wchar_t kPastrel3_7_40857[] = L"3.7.40857.0";
constexpr wchar_t kPastrelMinorAbove1000[] = L"3.40860.5.0"; // read as 3.0.40860.5

struct ClientFolderOptions
{
    std::wstring binName = L"bin";
    // One of the versions above; empty gives a Pastrel.dll without version resource.
    std::wstring pastrelVersion = kPastrel3_7_40857;
    bool programAsKivo = false;     // "Kivo.exe" instead of "OrvantelMeetings.exe"
    std::vector<std::wstring> omit; // file names left out
};

class CClientInstallFixture
{
public:
    CClientInstallFixture() = default;
    CClientInstallFixture(const CClientInstallFixture&) = delete;
    CClientInstallFixture& operator=(const CClientInstallFixture&) = delete;
    ~CClientInstallFixture() { Remove(); }

    // A shell folder (CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, ...) and the temp folder, without a final
    // backslash.
    static std::wstring ShellFolder(int csidl);
    static std::wstring TempFolder();

    // Lays out a client folder under base; its path, or empty on failure.
    std::wstring AddClientFolder(const std::wstring& base, const ClientFolderOptions& options = {});
    // The usual installation: a client folder "bin" under %APPDATA% named by "InstallLocation", and
    // "DisplayVersion" 3.7.40857.
    std::wstring InstallDefault(const std::wstring& pastrelVersion = kPastrel3_7_40857);

    bool SetInstallLocation(const std::wstring& folder);
    bool SetDisplayVersion(const std::wstring& version);

    void Remove();

private:
    struct SavedValue
    {
        std::wstring name;
        bool existed = false;
        std::wstring text;
    };

    bool SetUninstallValue(const std::wstring& name, const std::wstring& value);

    std::vector<std::wstring> m_madeFolders; // removed in reverse order, with everything inside
    std::vector<SavedValue> m_savedValues;
    bool m_madeUninstallKey = false;
};

} // namespace meeting_client_testing
