// The custom actions' parts, linked in: which regsvr32 runs for which library (through the
// registration seams), the host's disabled-items entries, texts missing from the resource library.

#include "installer/DisabledItems.h"
#include "installer/InstallFolder.h"
#include "installer/LyncRegistration.h"
#include "installer/OutlookAddinRegistration.h"
#include "installer/tests/InstallerTestSupport.h"
#include "support/DebugText.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace
{

using namespace installer_test;

struct Launch
{
    std::wstring folder;
    std::wstring parameters;
};
std::vector<Launch> g_launches;
std::vector<std::wstring> g_debugTexts;

int RecordLaunch(const wchar_t* folder, const wchar_t* file, const wchar_t* parameters, bool wait, DWORD* exitCode)
{
    EXPECT_STREQ(L"regsvr32.exe", file);
    EXPECT_TRUE(wait);
    g_launches.push_back({folder, parameters});
    if (exitCode)
        *exitCode = 0;
    return 1;
}

bool FakeSystemFolder(wchar_t* buffer, UINT capacity)
{
    // regsvr32 must exist there: the system's own folder, under its own name.
    return GetSystemDirectoryW(buffer, capacity) != 0;
}

// Records what regsvr32 would have been asked and what went to the debugger.
class RecordedActionsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_launches.clear();
        g_debugTexts.clear();
        RegServerSeams seams;
        seams.launch = &RecordLaunch;
        seams.systemFolder = &FakeSystemFolder;
        m_previousSeams = SetRegServerSeams(seams);
        m_previousSink = SetDebugTextSink([](const wchar_t* text) { g_debugTexts.emplace_back(text); });
    }
    void TearDown() override
    {
        SetRegServerSeams(m_previousSeams);
        SetDebugTextSink(m_previousSink);
    }

    static bool Logged(const std::wstring& text)
    {
        return std::find(g_debugTexts.begin(), g_debugTexts.end(), text) != g_debugTexts.end();
    }
    static std::wstring SystemFolder()
    {
        wchar_t folder[MAX_PATH] = {};
        GetSystemDirectoryW(folder, MAX_PATH);
        return folder;
    }

    CActionRegistry m_registry;
    RegServerSeams m_previousSeams;
    DebugTextSink m_previousSink = nullptr;
};

TEST_F(RecordedActionsTest, OnlyTheLibrariesThatArePresentAreRegisteredAndUnregistered)
{
    CInstallFolder folder{L"Quarn.dll"};
    ASSERT_TRUE(folder.IsReady());
    std::ofstream(std::filesystem::path(folder.File(L"Mernow.dll"))) << "stand-in";
    const CInstallFolderResources resources(folder.Path().c_str());

    RegisterOutlookAddin(folder.Path().c_str(), resources);
    ASSERT_EQ(1u, g_launches.size());
    EXPECT_EQ(SystemFolder(), g_launches[0].folder);
    EXPECT_EQ(L"/s  \"" + folder.File(L"Mernow.dll") + L"\"", g_launches[0].parameters);
    EXPECT_TRUE(Logged(L"[" + folder.File(L"Mernow64.dll") + L"] is not existed"));

    std::ofstream(std::filesystem::path(folder.File(L"Mernow64.dll"))) << "stand-in";
    g_launches.clear();
    RemoveOutlookAddin(folder.Path().c_str());
    ASSERT_EQ(2u, g_launches.size());
    EXPECT_EQ(L"/s /u \"" + folder.File(L"Mernow.dll") + L"\"", g_launches[0].parameters);
    EXPECT_EQ(L"/s /u \"" + folder.File(L"Mernow64.dll") + L"\"", g_launches[1].parameters);
}

TEST_F(RecordedActionsTest, WithoutTheResourceLibraryTheFriendlyNameFallsBackAndLyncsNameIsEmpty)
{
    CInstallFolder folder{};
    const CInstallFolderResources resources(folder.Path().c_str());
    EXPECT_FALSE(resources.IsLoaded());
    const RegistryTable before = ReadActionTable();
    RegisterOutlookAddin(folder.Path().c_str(), resources);
    RegisterLyncApplication(folder.Path().c_str(), resources);
    const RegistryTable after = ReadActionTable();
    EXPECT_TRUE(g_launches.empty());
    EXPECT_TRUE(Logged(L"not found friendly name of plugin in resource file"));
    for (const wchar_t* root : {L"HKCU\\", L"HKLM\\"})
        EXPECT_EQ(L"REG_SZ Orvantel Rezededur Outlook Plugin",
                  after.at(std::wstring(root) + kAddinKey + L" : FriendlyName"));
    EXPECT_EQ(L"REG_SZ ", after.at(std::wstring(L"HKLM(32)\\") + kLyncApplication15 + L" : Name"));
    RemoveOutlookAddin(folder.Path().c_str());
    RemoveLyncApplication();
}

TEST(DisabledItems, OnlyEntriesOfTheAddinsOwnLibrariesGo)
{
    testing_support::CScratchRegistryKey scratch(L"disabled");
    const std::wstring key = scratch.Path();
    std::vector<BYTE> oversize = DisabledItemData(L"C:\\Orvantel\\Mernow.dll", std::wstring(600, L'n'));
    ASSERT_GT(oversize.size(), DisabledItemMaxBytes);
    // An entry whose numbers put the path beyond what is read, with our library's name inside.
    std::vector<BYTE> overrun = DisabledItemData(L"C:\\Orvantel\\Mernow.dll", L"Ours");
    overrun[4] = 0xF0;
    overrun[5] = 0x04;
    const struct
    {
        const wchar_t* name;
        std::vector<BYTE> data;
    } binary[] = {
        {L"a32", DisabledItemData(L"C:\\Orvantel\\Mernow.dll", L"Ours")},
        {L"b_other", DisabledItemData(L"C:\\Other\\other.dll", L"Other")},
        {L"c64", DisabledItemData(L"C:\\ORVANTEL\\MERNOW64.DLL", L"Ours")},
        {L"d_slash", DisabledItemData(L"c:/orvantel/mernow.dll", L"Ours")},
        {L"e_long", oversize},
        // Other add-ins' entries that hold our name somewhere.
        {L"f_prefix", DisabledItemData(L"C:\\Other\\NotMernow.dll", L"Other")},
        {L"g_folder", DisabledItemData(L"C:\\Mernow\\helper.dll", L"Mernow helper")},
        {L"h_suffix", DisabledItemData(L"C:\\Other\\Mernow.dll.bak", L"Other")},
        {L"i_named", DisabledItemData(L"C:\\Other\\other.dll", L"Mernow.dll")},
        {L"j_longer", DisabledItemData(L"C:\\Other\\Mernow64.dllx", L"Other")},
        {L"k_overrun", overrun},
        {L"l_empty", {}},
    };
    for (const auto& entry : binary)
        ASSERT_TRUE(SetBinary(HKEY_CURRENT_USER, key.c_str(), entry.name, entry.data));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, key.c_str(), L"m_text", L"C:\\Orvantel\\Mernow.dll"));

    EXPECT_EQ(3, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key.c_str()));
    std::vector<std::wstring> left;
    for (const auto& [row, data] : testing_support::ReadRegistryTable({{HKEY_CURRENT_USER, key, 0}}))
        if (row.find(L" : ") != std::wstring::npos)
            left.push_back(row.substr(row.find(L" : ") + 3));
    // Text values are not the host's entries; an entry too long to read is not ours to judge.
    EXPECT_EQ((std::vector<std::wstring>{L"b_other", L"e_long", L"f_prefix", L"g_folder", L"h_suffix",
                                         L"i_named", L"j_longer", L"k_overrun", L"l_empty", L"m_text"}),
              left);
    EXPECT_EQ(0, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key.c_str()));
    EXPECT_EQ(0, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, (key + L"\\missing").c_str()));
}

TEST(DisabledItems, TheLibraryIsReadWhereTheEntrysNumbersPutIt)
{
    const std::vector<BYTE> data = DisabledItemData(L"C:\\Orvantel\\Mernow64.dll", L"Orvantel Meetings");
    CMyString path;
    ASSERT_TRUE(DisabledItemLibraryPath(data.data(), static_cast<DWORD>(data.size()), path));
    EXPECT_EQ(CMyString(L"C:\\Orvantel\\Mernow64.dll"), path);
    EXPECT_TRUE(IsAddinLibraryPath(path));
    EXPECT_TRUE(IsAddinLibraryPath(L"mernow.DLL"));
    EXPECT_FALSE(IsAddinLibraryPath(L"C:\\Mernow.dll\\other.dll"));

    // Too short for the numbers, a length that is odd, zero or beyond the data: no path.
    EXPECT_FALSE(DisabledItemLibraryPath(nullptr, 10, path));
    EXPECT_FALSE(DisabledItemLibraryPath(data.data(), 11, path));
    for (BYTE length : {BYTE(0), BYTE(2), BYTE(7), BYTE(0xFF)})
    {
        std::vector<BYTE> changed = data;
        changed[4] = length;
        EXPECT_FALSE(DisabledItemLibraryPath(changed.data(), 40, path)) << static_cast<int>(length);
        EXPECT_TRUE(path.IsEmpty());
    }
}

TEST(InstallFolder, OnlyAbsoluteFoldersWithoutQuotesAreUsable)
{
    for (const wchar_t* usable : {L"C:\\", L"c:\\Program Files\\Orvantel\\", L"\\\\server\\share\\folder"})
        EXPECT_TRUE(IsUsableInstallFolder(usable)) << CMyString(usable).ToUtf8();
    for (const wchar_t* refused : {static_cast<const wchar_t*>(nullptr), L"", L"C:", L"C:folder", L"folder",
                                   L"\\folder", L"\\\\", L"\\\\\\x", L"\"C:\\folder\"", L"C:\\a\"b", L"1:\\x"})
        EXPECT_FALSE(IsUsableInstallFolder(refused)) << (refused ? CMyString(refused).ToUtf8() : "null");
}

TEST(InstallFolder, TheSessionsActionDataIsReadWholeOrNotAtAll)
{
    CPackageSession session;
    ASSERT_TRUE(session.IsOpen());
    CMyString folder(L"stale");
    const std::wstring longFolder = L"D:\\" + std::wstring(1000, L'f') + L"\\";
    ASSERT_TRUE(session.SetActionData(longFolder));
    EXPECT_TRUE(GetCustomActionFolder(session.Get(), folder));
    EXPECT_EQ(CMyString(longFolder.c_str()), folder);

    for (const wchar_t* refused : {L"", L"relative"})
    {
        ASSERT_TRUE(session.SetActionData(refused));
        EXPECT_FALSE(GetCustomActionFolder(session.Get(), folder));
        EXPECT_TRUE(folder.IsEmpty());
    }
    folder = L"stale";
    EXPECT_FALSE(GetCustomActionFolder(0, folder));
    EXPECT_TRUE(folder.IsEmpty());
}

} // namespace
