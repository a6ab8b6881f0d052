// Brevik.exe itself: exit codes of command lines that select no job or refuse theirs, and the install
// switches, which hand the launcher's folder to the installer library beside it (a stand-in that
// records the call, and the real one, which registers the add-in with the host and removes it).
#include "launcher/tests/LauncherTestSupport.h"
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
