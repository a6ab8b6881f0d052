// Brevik.exe itself: exit codes of command lines that select no job or refuse theirs (long ones and
// hostile update files among them), its application manifest, and the install switches, which hand
// the launcher's folder to the installer library beside it (a stand-in that records the call, and the
// real one, which registers the add-in with the host and removes it).
#include "launcher/CheckVersion.h"
#include "launcher/tests/LauncherTestSupport.h"
#include "platform/Handles.h"
#include "testing/InstallerPackage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using namespace launcher_tests;

std::string ReadFile(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Utf8(const std::wstring& text)
{
    return std::filesystem::path(text).u8string();
}

// Points the installer library stand-in at a log of its own while the object lives.
class CInstallerLog
{
public:
    CInstallerLog() { ::SetEnvironmentVariableW(L"OV_FELSUP_LOG", m_folder.Path(L"felsup.log").c_str()); }
    ~CInstallerLog() { ::SetEnvironmentVariableW(L"OV_FELSUP_LOG", nullptr); }
    std::string Text() const { return ReadFile(m_folder.Path(L"felsup.log")); }

private:
    testing_support::CScratchFolder m_folder{L"felsup"};
};
} // namespace

TEST(BrevikProgramTest, CommandLinesWithoutAJobEndWithZero)
{
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    for (const wchar_t* arguments : {L"", L"/Unknown", L"/checkforupdate", L"\"sip:1@x\" /CheckForUpdate",
                                     L"/Invite \"Host=<sip:me@example.com>\""})
        EXPECT_EQ(0, launcher.Run(arguments)) << Utf8(arguments);
}

TEST(BrevikProgramTest, TakingOverTheSipHandlerFromAnotherProgramExitsWithMinusOne)
{
    CSavedRegistryTrees sip(UserKey(L"SOFTWARE\\Classes\\sip"));
    DeleteUserKey(L"SOFTWARE\\Classes\\sip");
    ASSERT_TRUE(PutText(L"SOFTWARE\\Classes\\sip\\shell\\open\\command", nullptr, L"\"C:\\Other\\phone.exe\" \"%1\""));
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    EXPECT_EQ(-1, launcher.Run(L"RegisterSipHandler"));
    EXPECT_EQ(0, launcher.Run(L"UnregisterSipHandler"));
    EXPECT_EQ(L"\"C:\\Other\\phone.exe\" \"%1\"", ReadText(L"SOFTWARE\\Classes\\sip\\shell\\open\\command", nullptr));
}

TEST(BrevikProgramTest, InstallSwitchesCallTheInstallerLibraryWithTheLaunchersFolder)
{
    CInstallerLog log;
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    // Without the library the switches end quietly.
    EXPECT_EQ(0, launcher.Run(L"/OutlookPluginInstall"));
    EXPECT_EQ(0, launcher.Run(L"OutlookPluginUninstall"));
    EXPECT_EQ("", log.Text());

    ASSERT_TRUE(launcher.Copy(L"FelsupDouble.dll", L"Felsup.dll"));
    EXPECT_EQ(0, launcher.Run(L"/OutlookPluginInstall"));
    EXPECT_EQ(0, launcher.Run(L"OutlookPluginUninstall"));
    const std::string folder = Utf8(launcher.Folder());
    EXPECT_EQ("install\t" + folder + "\nuninstall\t" + folder + "\n", log.Text());
}

TEST(BrevikProgramTest, TheRealInstallerLibraryRegistersTheAddinAndRemovesItAgain)
{
    testing_support::CSavedRegistryTrees saved(testing_support::InstallerActionPlaces());
    const std::wstring addinKey = L"Software\\Microsoft\\Office\\Outlook\\Addins\\OVOutlookPlugin.OutlookConnector";
    DeleteUserKey(addinKey);
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    ASSERT_TRUE(launcher.Copy(L"Felsup.dll", L"Felsup.dll"));
    EXPECT_EQ(0, launcher.Run(L"/OutlookPluginInstall"));
    EXPECT_EQ(L"Orvantel Meetings for Outlook", ReadText(addinKey, L"FriendlyName")) << "from the folder's resources";
    EXPECT_EQ(3, ReadDword(addinKey, L"LoadBehavior"));
    EXPECT_EQ(0, launcher.Run(L"OutlookPluginUninstall"));
    EXPECT_EQ(L"(none)", ReadText(addinKey, L"FriendlyName"));
}

TEST(BrevikProgramTest, TheProgramCarriesItsApplicationManifest)
{
    CLibraryHandle program(::LoadLibraryExW((BuildFolder() + L"\\Brevik.exe").c_str(), nullptr,
                                            LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(program);
    HRSRC found = ::FindResourceW(program.Get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(nullptr, found) << "resource 1 of type RT_MANIFEST";
    const char* data = static_cast<const char*>(::LockResource(::LoadResource(program.Get(), found)));
    ASSERT_NE(nullptr, data);
    const std::string manifest(data, ::SizeofResource(program.Get(), found));
    for (
        const char* part : {
            R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
            R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
            R"(publicKeyToken="6595b64144ccf1df")",
            R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>)",
            R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">system</dpiAwareness>)",
            R"(<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>)", // 7
            R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)", // 10 and later
        })
        EXPECT_NE(std::string::npos, manifest.find(part)) << part;
}

// The add-in's real update folder, emptied while the object lives and put back after.
class CRealUpdateFolder
{
public:
    CRealUpdateFolder()
    {
        CMyString folder;
        m_ready = MakeUpdateFolder(L"Orvantel Outlook Plugin", folder);
        m_folder = folder.GetString();
        std::error_code ignored;
        std::filesystem::rename(VersionFile(), VersionFile() + L".saved", ignored);
    }
    ~CRealUpdateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove(VersionFile(), ignored);
        std::filesystem::rename(VersionFile() + L".saved", VersionFile(), ignored);
    }
    bool IsReady() const { return m_ready; }
    std::wstring VersionFile() const { return m_folder + L"\\version.json"; }
    void Write(const std::string& json) const
    {
        std::ofstream(std::filesystem::path(VersionFile()), std::ios::binary | std::ios::trunc) << json;
    }
    bool HasVersionFile() const { return std::filesystem::exists(VersionFile()); }

private:
    std::wstring m_folder;
    bool m_ready = false;
};

// What crashed the program before: a "version.json" nested thousands deep, or too large, stayed in
// the folder, so every later check ended abnormally too. Now each is no offer and the check ends as
// usual, while a sound file is still read (an offer that is not newer is cleaned up).
TEST(BrevikProgramTest, AHostileVersionJsonEndsTheCheckAsUsual)
{
    CRealUpdateFolder folder;
    ASSERT_TRUE(folder.IsReady());
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    const std::string sound = R"("version": "0.0.0", "installer": "setup.msi")";
    for (const std::string& json :
         {"{" + sound + R"(, "x": )" + std::string(5000, '[') + std::string(5000, ']') + "}",
          std::string(100000, '{'), "{" + sound + "}" + std::string(1 << 20, ' '),
          "{" + sound + "} trailing"})
    {
        folder.Write(json);
        EXPECT_EQ(0, launcher.Run(L"/CheckForUpdate")) << json.substr(0, 40);
        EXPECT_TRUE(folder.HasVersionFile()) << "a broken offer is left as it is";
    }
    folder.Write("{" + sound + "}");
    EXPECT_EQ(0, launcher.Run(L"/CheckForUpdate"));
    EXPECT_FALSE(folder.HasVersionFile()) << "the check did read the folder";
}

TEST(BrevikProgramTest, LongCommandLinesEndWithZero)
{
    CLauncherCopy launcher;
    ASSERT_TRUE(launcher.IsReady());
    for (const std::wstring& arguments :
         {std::wstring(30000, L'x'), L"/Invite \"Host=" + std::wstring(20000, L'h') + L"\" Contacts=c",
          L"\"sip:" + std::wstring(30000, L'1') + L"@lync.orvantel.com\""})
        EXPECT_EQ(0, launcher.Run(arguments)) << arguments.size();
}
