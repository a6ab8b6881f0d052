// Felsup.dll as Windows Installer and the launcher call it: each export with a session of the test
// package, with bad handles and with install folders it must refuse, and the registry and the user's
// files before and after, as tables.

#include "installer/FelsupExports.h"
#include "installer/tests/InstallerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace installer_test;
using testing_support::RegistryDifference;

class FelsupExportsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_felsup.IsValid()) << "Felsup.dll beside the test";
        ASSERT_TRUE(m_folder.IsReady());
        ASSERT_TRUE(m_session.IsOpen()) << "the test package beside the test";
        ASSERT_TRUE(m_session.SetActionData(m_folder.Path()));
    }

    FelsupInstallerAction SessionAction(const char* name) const
    {
        return m_felsup.GetProc<FelsupInstallerAction>(name);
    }
    FelsupFolderAction FolderAction(const char* name) const { return m_felsup.GetProc<FelsupFolderAction>(name); }

    CActionRegistry m_registry;
    CUserDataFiles m_files;
    CInstallFolder m_folder{kAddinLibrary, L"Ostrel.dll", L"Quarn.dll"};
    CPackageSession m_session;
    CLibraryHandle m_felsup{LoadLibraryW((ProgramFolder() + L"\\Felsup.dll").c_str())};
};

// What a registration adds: the add-in key in its three places, and our disabled-items entries gone
// while the other add-ins' stay.
std::vector<std::wstring> AddinInstallDifference(const RegistryTable& before)
{
    std::vector<std::wstring> lines = AddinKeyRows(L"+", L"Orvantel Meetings for Outlook");
    for (const std::wstring& row : OurDisabledItemsRemovedRows(before))
        lines.push_back(row);
    return lines;
}

// What a removal takes away from the state before the registration: the settings and their keys
// (their parents stay), and the disabled-items entries the registration removed.
std::vector<std::wstring> AddinUninstallDifference(const RegistryTable& before)
{
    std::vector<std::wstring> lines = SettingsRemovedRows(before);
    for (const std::wstring& row : OurDisabledItemsRemovedRows(before))
        lines.push_back(row);
    return lines;
}

TEST_F(FelsupExportsTest, EveryExportIsThere)
{
    for (const char* name : {FelsupInstallExport, FelsupUninstallExport, FelsupInstallLyncExport,
                             FelsupUninstallLyncExport})
        EXPECT_NE(nullptr, SessionAction(name)) << name;
    for (const char* name : {FelsupGreenInstallExport, FelsupGreenUninstallExport})
        EXPECT_NE(nullptr, FolderAction(name)) << name;
}

TEST_F(FelsupExportsTest, InstallThenUninstallFromAnInstallerSession)
{
    const RegistryTable before = ReadActionTable();
    EXPECT_EQ(0u, SessionAction(FelsupInstallExport)(m_session.Get()));
    const RegistryTable installed = ReadActionTable();
    EXPECT_EQ(SortedText(AddinInstallDifference(before)), SortedText(RegistryDifference(before, installed)));
    EXPECT_EQ(m_folder.File(kAddinLibrary), RegisteredAddinServer()) << "regsvr32 ran on the add-in";

    EXPECT_EQ(0u, SessionAction(FelsupUninstallExport)(m_session.Get()));
    EXPECT_EQ(SortedText(AddinUninstallDifference(before)),
              SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ(L"", RegisteredAddinServer());
    EXPECT_EQ((std::vector<std::wstring>{L"userSetting.json", L"alternateHosts.json"}), m_files.Present());
}

TEST_F(FelsupExportsTest, TheLauncherInstallsAndUninstallsWithItsFolder)
{
    const RegistryTable before = ReadActionTable();
    EXPECT_EQ(0u, FolderAction(FelsupGreenInstallExport)(m_folder.Path().c_str()));
    EXPECT_EQ(SortedText(AddinInstallDifference(before)), SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ(m_folder.File(kAddinLibrary), RegisteredAddinServer());

    EXPECT_EQ(0u, FolderAction(FelsupGreenUninstallExport)(m_folder.Path().c_str()));
    EXPECT_EQ(SortedText(AddinUninstallDifference(before)),
              SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ(L"", RegisteredAddinServer());
}

TEST_F(FelsupExportsTest, BadHandlesAndUnusableFoldersChangeNothingAndSucceed)
{
    const RegistryTable before = ReadActionTable();
    for (const char* name : {FelsupInstallExport, FelsupUninstallExport, FelsupInstallLyncExport,
                             FelsupUninstallLyncExport})
    {
        for (MSIHANDLE bad : {MSIHANDLE(0), MSIHANDLE(0xDEAD)})
            EXPECT_EQ(0u, SessionAction(name)(bad)) << name;
        // Empty, relative, drive-relative and quoted folders are refused like a missing one.
        for (const wchar_t* folder : {L"", L"relative\\folder", L"C:folder", L"\\rooted\\folder",
                                      L"\"C:\\quoted\""})
        {
            ASSERT_TRUE(m_session.SetActionData(folder));
            EXPECT_EQ(0u, SessionAction(name)(m_session.Get())) << name;
        }
    }
    for (const char* name : {FelsupGreenInstallExport, FelsupGreenUninstallExport})
        for (const wchar_t* folder : {static_cast<const wchar_t*>(nullptr), L"", L"relative", L"C:folder"})
            EXPECT_EQ(0u, FolderAction(name)(folder)) << name;
    EXPECT_EQ("", SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ(L"", RegisteredAddinServer());
    EXPECT_EQ(4u, m_files.Present().size());
}

TEST_F(FelsupExportsTest, AnInstallFolderLongerThanAPathBufferIsReadWhole)
{
    // The folder does not exist: the registration finds no library, but writes the keys; what matters
    // is that the whole text arrived (a cut one would be refused or name another folder).
    std::wstring folder = L"C:\\" + std::wstring(300, L'x') + L"\\";
    ASSERT_TRUE(m_session.SetActionData(folder));
    const RegistryTable before = ReadActionTable();
    EXPECT_EQ(0u, SessionAction(FelsupInstallLyncExport)(m_session.Get()));
    const RegistryTable after = ReadActionTable();
    EXPECT_EQ(L"REG_SZ " + folder + L"brevik.exe",
              after.at(std::wstring(L"HKLM(64)\\") + kLyncApplication15 + L" : ApplicationInstallPath"));
    EXPECT_EQ(0u, SessionAction(FelsupUninstallLyncExport)(m_session.Get()));
    EXPECT_EQ("", SortedText(RegistryDifference(before, ReadActionTable())));
}

TEST_F(FelsupExportsTest, LyncApplicationAndSipHandlerFromAnInstallerSession)
{
    const std::wstring lyncCommand = L"\"C:\\Program Files\\Lync\\lync.exe\" \"%1\"";
    CActionRegistry::SetSipHandler(lyncCommand);
    const RegistryTable before = ReadActionTable();
    EXPECT_EQ(0u, SessionAction(FelsupInstallLyncExport)(m_session.Get()));
    const RegistryTable installed = ReadActionTable();

    EXPECT_EQ(SortedText(LyncInstallRows(m_folder.Path(), lyncCommand)),
              SortedText(RegistryDifference(before, installed)));

    // A second registration over the first keeps Lync's command as the one to give back.
    EXPECT_EQ(0u, SessionAction(FelsupInstallLyncExport)(m_session.Get()));
    EXPECT_EQ("", SortedText(RegistryDifference(installed, ReadActionTable())));

    // Removal: Lync's command back, the saved copy and Lync's guard values gone; the emptied Lync
    // option keys stay.
    EXPECT_EQ(0u, SessionAction(FelsupUninstallLyncExport)(m_session.Get()));
    EXPECT_EQ(SortedText(LyncRemovalLeftovers()), SortedText(RegistryDifference(before, ReadActionTable())));
}

TEST_F(FelsupExportsTest, AnotherSipHandlerIsLeftAlone)
{
    const std::wstring other = L"\"C:\\Program Files\\Phone\\phone.exe\" \"%1\"";
    CActionRegistry::SetSipHandler(other);
    EXPECT_EQ(0u, SessionAction(FelsupInstallLyncExport)(m_session.Get()));
    const RegistryTable installed = ReadActionTable();
    const std::wstring sip = std::wstring(L"HKCU\\") + kSipCommandKey;
    EXPECT_EQ(L"REG_SZ " + other, installed.at(sip + L" : (default)"));
    EXPECT_EQ(0u, installed.count(sip + L" : lyncbak"));
    EXPECT_EQ(1u, installed.count(std::wstring(L"HKLM\\") + kLyncApplicationCommunicator));

    EXPECT_EQ(0u, SessionAction(FelsupUninstallLyncExport)(m_session.Get()));
    EXPECT_EQ(L"REG_SZ " + other, ReadActionTable().at(sip + L" : (default)"));
}

} // namespace
