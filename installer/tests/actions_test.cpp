// The custom actions' parts, linked in: which regsvr32 runs for which library (through the
// registration seams), the user's saved options as System removes them, the host's disabled-items
// entries, texts missing from the resource library.

#include "installer/DesktopUserFolder.h"
#include "installer/DisabledItems.h"
#include "installer/InstallFolder.h"
#include "installer/LyncRegistration.h"
#include "installer/OutlookAddinRegistration.h"
#include "installer/tests/InstallerTestSupport.h"
#include "support/DebugText.h"
#include "support/Process.h"
#include "support/ProcessUser.h"
#include "testing/UserToken.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace
{

using namespace installer_test;

// One recorded regsvr32 launch: the folder it would start in and its command line after the file
// name.
struct Launch
{
    std::wstring folder;
    std::wstring parameters;
};
// Filled by the seams below and read by the tests. As globals they outlive a test, so SetUp
// empties both.
std::vector<Launch> g_launches;
std::vector<std::wstring> g_debugTexts;

// Replaces the real launch. It checks that regsvr32 is run and waited for, records the call,
// reports exit code 0 when asked for one, and returns 1.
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
    // The previous seams and sink are kept so that TearDown can put them back for the tests that
    // run later.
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

    // Constructed with the fixture before SetUp and destroyed after TearDown, so each test starts
    // from the prepared registry and leaves it as it was.
    CActionRegistry m_registry;
    RegServerSeams m_previousSeams;
    DebugTextSink m_previousSink = nullptr;
};

TEST_F(RecordedActionsTest, OnlyTheLibrariesThatArePresentAreRegisteredAndUnregistered)
{
    // Only the resource library is copied. Mernow.dll is then written as a plain text file, which
    // is enough because regsvr32 is never really started.
    CInstallFolder folder{L"Quarn.dll"};
    ASSERT_TRUE(folder.IsReady());
    std::ofstream(std::filesystem::path(folder.File(L"Mernow.dll"))) << "stand-in";
    const CInstallFolderResources resources(folder.Path().c_str());

    RegisterOutlookAddin(folder.Path().c_str(), resources);
    ASSERT_EQ(1u, g_launches.size());
    EXPECT_EQ(SystemFolder(), g_launches[0].folder);
    // Registering puts an empty switch between /s and the path, which gives the two blanks;
    // removal below puts /u there.
    EXPECT_EQ(L"/s  \"" + folder.File(L"Mernow.dll") + L"\"", g_launches[0].parameters);
    // The missing 64-bit library is skipped with this message to the debugger instead of being
    // launched.
    EXPECT_TRUE(Logged(L"[" + folder.File(L"Mernow64.dll") + L"] is not existed"));

    std::ofstream(std::filesystem::path(folder.File(L"Mernow64.dll"))) << "stand-in";
    g_launches.clear();
    // With both libraries present, removal unregisters both, the 32-bit one first.
    RemoveOutlookAddin(folder.Path().c_str());
    ASSERT_EQ(2u, g_launches.size());
    EXPECT_EQ(L"/s /u \"" + folder.File(L"Mernow.dll") + L"\"", g_launches[0].parameters);
    EXPECT_EQ(L"/s /u \"" + folder.File(L"Mernow64.dll") + L"\"", g_launches[1].parameters);
}

TEST_F(RecordedActionsTest, WithoutTheResourceLibraryTheFriendlyNameFallsBackAndLyncsNameIsEmpty)
{
    // An empty folder: with no Quarn.dll every text loads empty, and with no add-in library no
    // regsvr32 runs.
    CInstallFolder folder{};
    const CInstallFolderResources resources(folder.Path().c_str());
    EXPECT_FALSE(resources.IsLoaded());
    const RegistryTable before = ReadActionTable();
    RegisterOutlookAddin(folder.Path().c_str(), resources);
    RegisterLyncApplication(folder.Path().c_str(), resources);
    const RegistryTable after = ReadActionTable();
    EXPECT_TRUE(g_launches.empty());
    EXPECT_TRUE(Logged(L"not found friendly name of plugin in resource file"));
    // The machine key is checked under its plain name, which the table shows in either build.
    for (const wchar_t* root : {L"HKCU\\", L"HKLM\\"})
        EXPECT_EQ(L"REG_SZ Orvantel Rezededur Outlook Plugin",
                  after.at(std::wstring(root) + kAddinKey + L" : FriendlyName"));
    // Lync's application name has no fallback: the value is written empty, so nothing follows the
    // type.
    EXPECT_EQ(L"REG_SZ ", after.at(std::wstring(L"HKLM(32)\\") + kLyncApplication15 + L" : Name"));
    // Removes what the test registered, before the fixture puts the saved registry back.
    RemoveOutlookAddin(folder.Path().c_str());
    RemoveLyncApplication();
}

// As System (a deferred action of Windows Installer) the removal works in the desktop user's folder
// only as that user: without that user's token nothing there goes.
TEST_F(RecordedActionsTest, AsSystemTheSavedOptionsGoOnlyAsTheDesktopUser)
{
    CUserDataFiles files;
    CInstallFolder folder{};
    // Makes the code under test see the process as System and lets each step choose the desktop
    // user's token. Members initialize in declaration order, so the user class is swapped first
    // and the desktop seams are then reset to their defaults. The destructor puts both back.
    struct AsSystem
    {
        AsSystem() : previousClass(SetProcessUserClassSource([] { return int(UserClassSystem); })) {}
        ~AsSystem()
        {
            SetProcessUserClassSource(previousClass);
            SetDesktopUserSeams(previousSeams);
        }
        void WithUserToken(CKernelHandle (*token)())
        {
            DesktopUserSeams seams;
            seams.userToken = token;
            SetDesktopUserSeams(seams);
        }
        ProcessUserClassSource previousClass;
        DesktopUserSeams previousSeams = SetDesktopUserSeams(DesktopUserSeams());
    } asSystem;

    // The token lookup fails, so the user's folder cannot be reached as that user and all four
    // files stay.
    asSystem.WithUserToken([] { return CKernelHandle(); });
    RemoveOutlookAddin(folder.Path().c_str());
    EXPECT_EQ(std::vector<std::wstring>(std::begin(CUserDataFiles::kNames), std::end(CUserDataFiles::kNames)),
              files.Present());

    // With a usable token (this process's own, for impersonation), both files matching
    // defaultSetting*.json go, the per-user one included, and the others stay. Present lists them
    // in kNames order.
    asSystem.WithUserToken(&testing_support::OwnImpersonationToken);
    RemoveOutlookAddin(folder.Path().c_str());
    EXPECT_EQ((std::vector<std::wstring>{L"userSetting.json", L"alternateHosts.json"}), files.Present());
}

TEST(DisabledItems, EntriesThatNameTheAddinsOwnLibrariesGoWhateverTheirLayout)
{
    testing_support::CScratchRegistryKey scratch(L"disabled");
    const std::wstring key = scratch.Path();
    // A 600-character name makes the entry larger than DisabledItemMaxBytes. It must stay, even
    // though its path is ours.
    std::vector<BYTE> oversize = DisabledItemData(L"C:\\Orvantel\\Mernow.dll", std::wstring(600, L'n'));
    ASSERT_GT(oversize.size(), DisabledItemMaxBytes);
    // An entry whose numbers put the path beyond what is read.
    std::vector<BYTE> overrun = DisabledItemData(L"C:\\Orvantel\\Mernow.dll", L"Ours");
    // The second number, the path's byte length, was 46 (23 characters with the terminator). These
    // two bytes make it 0x04F0 = 1264, far beyond the 68 bytes of data, and the entry must still
    // be taken.
    overrun[4] = 0xF0;
    overrun[5] = 0x04;
    // Four numbers before the path in place of three.
    std::vector<BYTE> fourNumbers(4, 0);
    const std::vector<BYTE> threeNumbers = DisabledItemData(L"C:\\Orvantel\\Mernow64.dll", L"Ours");
    fourNumbers.insert(fourNumbers.end(), threeNumbers.begin(), threeNumbers.end());
    // Each row gives a value name, its data and whether removal must take it. The names start with
    // letters in alphabetical order, so kept, built in this order, matches the names read back in
    // table order.
    const struct
    {
        const wchar_t* name;
        std::vector<BYTE> data;
        bool ours;
    } binary[] = {
        {L"a32", DisabledItemData(L"C:\\Orvantel\\Mernow.dll", L"Ours"), true},
        {L"b_other", DisabledItemData(L"C:\\Other\\other.dll", L"Other"), false},
        {L"c64", DisabledItemData(L"C:\\ORVANTEL\\MERNOW64.DLL", L"Ours"), true},
        {L"d_slash", DisabledItemData(L"c:/orvantel/mernow.dll", L"Ours"), true},
        {L"e_long", oversize, false},
        {L"f_overrun", overrun, true},
        {L"g_four_numbers", fourNumbers, true},
        // The path as plain wide text, as the older hosts write it.
        {L"h_plain", WideTextData(L"C:\\Program Files\\Orvantel\\Mernow.dll"), true},
        {L"i_plain_name", WideTextData(L"mernow64.DLL"), true},
        {L"j_quoted", WideTextData(L"\"C:\\Orvantel\\Mernow.dll\" Orvantel Meetings"), true},
        {L"k_named", DisabledItemData(L"C:\\Other\\other.dll", L"Mernow.dll"), true},
        // Other add-ins' entries that hold our name inside another file's name.
        {L"l_sync", DisabledItemData(L"C:\\Other\\MernowSync.dll", L"Mernow Sync"), false},
        {L"m_sync_plain", WideTextData(L"C:\\Other\\MernowSync.dll"), false},
        {L"n_prefix", DisabledItemData(L"C:\\Other\\NotMernow.dll", L"Other"), false},
        {L"o_blank_before", WideTextData(L"C:\\Other\\My Mernow.dll"), false},
        {L"p_folder", DisabledItemData(L"C:\\Mernow\\helper.dll", L"Mernow helper"), false},
        {L"q_suffix", DisabledItemData(L"C:\\Other\\Mernow.dll.bak", L"Other"), false},
        {L"r_longer", WideTextData(L"C:\\Other\\Mernow64.dllx"), false},
        {L"s_empty", {}, false},
    };
    std::vector<std::wstring> kept;
    int ours = 0;
    for (const auto& entry : binary)
    {
        ASSERT_TRUE(SetBinary(HKEY_CURRENT_USER, key.c_str(), entry.name, entry.data));
        if (entry.ours)
            ++ours;
        else
            kept.push_back(entry.name);
    }
    // Text values are not the host's entries.
    ASSERT_TRUE(SetText(HKEY_CURRENT_USER, key.c_str(), L"t_text", L"C:\\Orvantel\\Mernow.dll"));
    kept.push_back(L"t_text");

    // The count returned is the number of values removed: the nine marked ours.
    EXPECT_EQ(ours, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key.c_str()));
    std::vector<std::wstring> left;
    // Rows of values have " : " after the key; the key's own row does not, so it is skipped.
    for (const auto& [row, data] : testing_support::ReadRegistryTable({{HKEY_CURRENT_USER, key, 0}}))
        if (row.find(L" : ") != std::wstring::npos)
            left.push_back(row.substr(row.find(L" : ") + 3));
    EXPECT_EQ(kept, left);
    // A second pass finds nothing left, and a missing key counts as zero instead of failing.
    EXPECT_EQ(0, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, key.c_str()));
    EXPECT_EQ(0, RemoveAddinFromDisabledItems(HKEY_CURRENT_USER, (key + L"\\missing").c_str()));
}

TEST(DisabledItems, TheNameCountsOnlyWholeAndWithinTheData)
{
    const std::vector<BYTE> bare = WideTextData(L"Mernow.dll");
    // Without its terminator the name ends with the data; one byte less cuts it.
    const DWORD nameBytes = static_cast<DWORD>(bare.size() - sizeof(wchar_t));
    EXPECT_TRUE(NamesAddinLibrary(bare.data(), nameBytes));
    EXPECT_FALSE(NamesAddinLibrary(bare.data(), nameBytes - 1));
    // A null buffer is refused whatever size is given.
    EXPECT_FALSE(NamesAddinLibrary(nullptr, 40));
    // Colons, slashes, backslashes, bars and angle brackets count as the ends of the name, which
    // matches in any case.
    for (const wchar_t* text : {L"x:Mernow.dll", L"a\\Mernow64.dll\\b", L"a/mernow.dll|b", L"<MERNOW.DLL>"})
        EXPECT_TRUE(NamesAddinLibrary(WideTextData(text).data(), static_cast<DWORD>(WideTextData(text).size())))
            << CMyString(text).ToUtf8();
    // A shortened name does not count, nor one with a letter, underscore or dot joined to either
    // end, nor one with another digit in it.
    for (const wchar_t* text : {L"Mernow.dl", L"Mernow.dll_", L"_Mernow.dll", L"Mernow.dll.", L"Mernow32.dll"})
        EXPECT_FALSE(NamesAddinLibrary(WideTextData(text).data(), static_cast<DWORD>(WideTextData(text).size())))
            << CMyString(text).ToUtf8();
}

TEST(InstallFolder, OnlyAbsoluteFoldersWithoutQuotesAreUsable)
{
    // A drive root, a drive path with its trailing backslash and a UNC path are usable.
    for (const wchar_t* usable : {L"C:\\", L"c:\\Program Files\\Orvantel\\", L"\\\\server\\share\\folder"})
        EXPECT_TRUE(IsUsableInstallFolder(usable)) << CMyString(usable).ToUtf8();
    // Refused: null, empty, drive-relative forms, paths with no drive or server, a bare or triple
    // leading backslash, any quote, and a drive that is not a letter.
    for (const wchar_t* refused : {static_cast<const wchar_t*>(nullptr), L"", L"C:", L"C:folder", L"folder",
                                   L"\\folder", L"\\\\", L"\\\\\\x", L"\"C:\\folder\"", L"C:\\a\"b", L"1:\\x"})
        EXPECT_FALSE(IsUsableInstallFolder(refused)) << (refused ? CMyString(refused).ToUtf8() : "null");
}

TEST(InstallFolder, TheSessionsActionDataIsReadWholeOrNotAtAll)
{
    CPackageSession session;
    ASSERT_TRUE(session.IsOpen());
    CMyString folder(L"stale");
    // A thousand characters, well beyond MAX_PATH, must come back whole.
    const std::wstring longFolder = L"D:\\" + std::wstring(1000, L'f') + L"\\";
    ASSERT_TRUE(session.SetActionData(longFolder));
    EXPECT_TRUE(GetCustomActionFolder(session.Get(), folder));
    EXPECT_EQ(CMyString(longFolder.c_str()), folder);

    // Empty and relative action data fail and leave the output empty rather than stale.
    for (const wchar_t* refused : {L"", L"relative"})
    {
        ASSERT_TRUE(session.SetActionData(refused));
        EXPECT_FALSE(GetCustomActionFolder(session.Get(), folder));
        EXPECT_TRUE(folder.IsEmpty());
    }
    // The loop has already left folder empty, so it is filled again to show that a zero handle
    // clears it too.
    folder = L"stale";
    EXPECT_FALSE(GetCustomActionFolder(0, folder));
    EXPECT_TRUE(folder.IsEmpty());
}

} // namespace
