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

TEST(DisabledItems, EveryEntryNamingTheAddinsLibraryGoesAndOthersStay)
{
    testing_support::CScratchRegistryKey scratch(L"disabled");
    const std::wstring key = scratch.Path();
    std::vector<BYTE> oversize = DisabledItemData(L"C:\\Orvantel\\Mernow.dll", std::wstring(600, L'n'));
    ASSERT_GT(oversize.size(), DisabledItemMaxBytes);
    ASSERT_TRUE(SetBinary(HKEY_CURRENT_USER, key.c_str(), L"a32", DisabledItemData(L"C:\\Orvantel\\Mernow.dll", L"Ours")));
    ASSERT_TRUE(SetBinary(HKEY_CURRENT_USER, key.c_str(), L"b_other", DisabledItemData(L"C:\\Other\\other.dll", L"Other")));
    ASSERT_TRUE(SetBinary(HKEY_CURRENT_USER, key.c_str(), L"c64", DisabledItemData(L"C:\\ORVANTEL\\MERNOW64.DLL", L"Ours")));
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, key.c_str(), L"d_text", L"C:\\Orvantel\\Mernow.dll"));
    ASSERT_TRUE(SetBinary(HKEY_CURRENT_USER, key.c_str(), L"e_long", oversize));

    EXPECT_EQ(2, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key.c_str()));
    std::vector<std::wstring> left;
    for (const auto& [row, data] : testing_support::ReadRegistryTable({{HKEY_CURRENT_USER, key, 0}}))
        if (row.find(L" : ") != std::wstring::npos)
            left.push_back(row.substr(row.find(L" : ") + 3));
    // Text values are not the host's entries; an entry too long to read is not ours to judge.
    EXPECT_EQ((std::vector<std::wstring>{L"b_other", L"d_text", L"e_long"}), left);
    EXPECT_EQ(0, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key.c_str()));
    EXPECT_EQ(0, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, (key + L"\\missing").c_str()));
}

TEST(DisabledItems, TheEntrysTextsAreFoundBehindItsNumbers)
{
    const std::vector<BYTE> data = DisabledItemData(L"C:\\Orvantel\\Mernow64.dll", L"Orvantel Meetings");
    const CMyString text = DisabledItemText(data.data(), static_cast<DWORD>(data.size()));
    EXPECT_GE(text.Find(L"c:\\orvantel\\mernow64.dll orvantel meetings"), 0) << text.ToUtf8();
    EXPECT_TRUE(DisabledItemText(nullptr, 10).IsEmpty());
    // An odd last byte is not half a character.
    const BYTE odd[] = {'A', 0, 'B'};
    EXPECT_EQ(CMyString(L"a"), DisabledItemText(odd, 3));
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
