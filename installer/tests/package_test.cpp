// The test package under Windows Installer: msiexec installs the files and runs Felsup.dll's
// actions, installs again over the first installation and removes everything; the registry before
// and after each step as tables.

#include "installer/tests/InstallerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace installer_test;
using testing_support::RegistryDifference;

// The package of each processor carries the add-in library of that processor.
#if defined(_WIN64)
const wchar_t kPackagedAddin[] = L"Mernow64.dll";
#else
const wchar_t kPackagedAddin[] = L"Mernow.dll";
#endif

class PackageTest : public testing::Test
{
protected:
    void SetUp() override { CActionRegistry::SetSipHandler(m_lyncCommand); }

    const std::wstring m_lyncCommand = L"\"C:\\Program Files\\Lync\\lync.exe\" \"%1\"";
    CActionRegistry m_registry;
    CUserDataFiles m_files;
    testing_support::CTestPackageInstallation m_installation;
};

TEST_F(PackageTest, InstallAgainAndRemoveUnderWindowsInstaller)
{
    const RegistryTable before = ReadActionTable();
    const std::wstring folder = testing_support::TestPackageFolder();
    ASSERT_EQ(0, m_installation.Install());
    const RegistryTable installed = ReadActionTable();

    EXPECT_TRUE(GetFileAttributesW((folder + L"Felsup.dll").c_str()) != INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(folder + kPackagedAddin, RegisteredAddinServer()) << "regsvr32 ran on the installed add-in";

    // What the installation changed, row by row.
    std::vector<std::wstring> expected = AddinKeyRows(L"+", L"Orvantel Meetings for Outlook");
    for (const std::wstring& row : OurDisabledItemsRemovedRows(before))
        expected.push_back(row);
    for (const std::wstring& row : LyncInstallRows(folder, m_lyncCommand))
        expected.push_back(row);
    EXPECT_EQ(SortedText(expected), SortedText(RegistryDifference(before, installed)));

    // A second installation over the first runs the actions again and changes nothing; Lync's
    // command stays the one to give back.
    ASSERT_EQ(0, m_installation.Install(L"REINSTALL=ALL REINSTALLMODE=vomus"));
    EXPECT_EQ(SortedText({}), SortedText(RegistryDifference(installed, ReadActionTable())));

    // Removal: everything the installation wrote is gone, with the add-in's settings; the shared
    // parents stay, and so do Lync's emptied option keys.
    ASSERT_EQ(0, m_installation.Remove());
    std::vector<std::wstring> removed = SettingsRemovedRows(before);
    for (const std::wstring& row : OurDisabledItemsRemovedRows(before))
        removed.push_back(row);
    for (const std::wstring& row : LyncRemovalLeftovers())
        removed.push_back(row);
    EXPECT_EQ(SortedText(removed), SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ(L"", RegisteredAddinServer());
    EXPECT_EQ((std::vector<std::wstring>{L"userSetting.json", L"alternateHosts.json"}), m_files.Present());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"Felsup.dll").c_str()));
}

TEST_F(PackageTest, RemovalWhenTheAddinWasNeverRegistered)
{
    const RegistryTable before = ReadActionTable();
    ASSERT_EQ(0, m_installation.Install(L"OVSKIPACTIONS=1"));
    EXPECT_EQ(SortedText({}), SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ(L"", RegisteredAddinServer());

    // The removal finds nothing of its own but the add-in's settings, which go; another program's
    // disabled entries, our old ones and the sip: handler stay as they were.
    ASSERT_EQ(0, m_installation.Remove());
    const std::vector<std::wstring> removed = SettingsRemovedRows(before);
    EXPECT_EQ(SortedText(removed), SortedText(RegistryDifference(before, ReadActionTable())));
    EXPECT_EQ((std::vector<std::wstring>{L"userSetting.json", L"alternateHosts.json"}), m_files.Present());
}

} // namespace
