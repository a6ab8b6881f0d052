// Whether and where the meeting client is installed, and what its version allows, from client folders
// and uninstall values laid out by the install fixture.
#include "platform/Handles.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace meeting_client_testing;

// Converts to UTF-8 through WideToUtf8. The folder test with Greek and Chinese names shows that
// the reported install path compares equal in this form.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    WideToUtf8(text.c_str(), out);
    return out;
}

std::string InstallPath()
{
    std::string path;
    EXPECT_EQ(PluginResultOk, PluginGetInstallPath(path));
    return path;
}

// Asks in two ways. PluginGetInstallState must report 2 exactly when it succeeds and 0 otherwise,
// while PluginProbeInstall answers Ok whether or not a client is found.
bool Installed()
{
    int state = -1;
    int result = PluginGetInstallState(&state);
    EXPECT_EQ(result == PluginResultOk ? 2 : 0, state);
    EXPECT_EQ(PluginResultOk, PluginProbeInstall());
    return result == PluginResultOk;
}

// Counts files matching QXW*.tmp in the temporary folder, and returns 0 when none match. A count
// before and after shows whether the plugin calls left such files behind.
size_t TempNameFiles()
{
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    std::wstring pattern = std::wstring(temp) + L"QXW*.tmp";
    WIN32_FIND_DATAW found;
    CFindHandle search(FindFirstFileW(pattern.c_str(), &found));
    if (!search)
        return 0;
    size_t count = 0;
    do
        ++count;
    while (FindNextFileW(search.Get(), &found));
    return count;
}

class MeetingClientInstallTest : public testing::Test
{
protected:
    // The roaming and local application data folders, looked up through the fixture.
    static std::wstring AppData() { return CClientInstallFixture::ShellFolder(CSIDL_APPDATA); }
    static std::wstring LocalAppData() { return CClientInstallFixture::ShellFolder(CSIDL_LOCAL_APPDATA); }

    // Lays out a client folder under base with the given bin folder name, and fails the test if
    // the fixture could not create it.
    std::wstring AddFolder(const std::wstring& base, const wchar_t* binName = L"bin")
    {
        ClientFolderOptions options;
        options.binName = binName;
        std::wstring folder = install.AddClientFolder(base, options);
        EXPECT_FALSE(folder.empty());
        return folder;
    }

    // Shared by every step of a test. Loops call Remove so that each case starts without the
    // previous case's folders and values.
    CClientInstallFixture install;
};

TEST_F(MeetingClientInstallTest, NothingInstalled)
{
    EXPECT_FALSE(Installed());
    // The outputs are seeded with non-zero values. On NotInstalled, flags must be cleared to 0,
    // while the path and version outputs must be left untouched.
    int flags = 0x7;
    EXPECT_EQ(PluginResultNotInstalled, PluginGetCapabilities(&flags));
    EXPECT_EQ(0, flags);
    std::string path = "unchanged";
    EXPECT_EQ(PluginResultNotInstalled, PluginGetInstallPath(path));
    EXPECT_EQ("unchanged", path);
    WORD major = 9;
    // Null is accepted for the version parts a caller does not want; the third pointer receives
    // the major part.
    EXPECT_EQ(PluginResultNotInstalled, PluginGetClientModuleVersion(nullptr, nullptr, &major, nullptr));
    EXPECT_EQ(9, major);
}

TEST_F(MeetingClientInstallTest, ScannedFoldersInOrderWhenNoInstallLocationNamesAClientFolder)
{
    // Alone, a "bin_03" under the local application data is the client.
    std::wstring local = AddFolder(LocalAppData(), L"bin_03");
    ASSERT_TRUE(Installed());
    EXPECT_EQ(Narrow(local), InstallPath());

    // The roaming folder comes first, and "bin" before the numbered folders.
    AddFolder(LocalAppData(), L"bin");
    // Adding bin under the same base displaces bin_03, and a roaming bin_00 then displaces both.
    // So roaming is scanned before local, and bin before the numbered folders.
    EXPECT_EQ(Narrow(LocalAppData()) + "\\OrvantelMeetings\\bin", InstallPath());
    std::wstring roaming = AddFolder(AppData(), L"bin_00");
    EXPECT_EQ(Narrow(roaming), InstallPath());

    // An install location that lacks a library does not count.
    ClientFolderOptions noDosrel;
    noDosrel.binName = L"bin_05";
    noDosrel.omit = {L"Dosrel.dll"};
    // The install location names a folder that lacks a library, so the scan result stays in force
    // instead.
    std::wstring incomplete = install.AddClientFolder(LocalAppData(), noDosrel);
    ASSERT_TRUE(install.SetInstallLocation(incomplete));
    EXPECT_EQ(Narrow(roaming), InstallPath());
}

TEST_F(MeetingClientInstallTest, InstallLocationWinsWhenItIsAClientFolder)
{
    AddFolder(AppData());
    std::wstring located = AddFolder(LocalAppData(), L"bin_02");
    // A client folder named by the install location wins even over a roaming folder, which would
    // come first in the scan.
    ASSERT_TRUE(install.SetInstallLocation(located));
    EXPECT_EQ(Narrow(located), InstallPath());

    // Also outside the scanned folders.
    install.Remove();
    // The documents folder is not scanned, so only the install location can find this client.
    std::wstring custom = AddFolder(CClientInstallFixture::ShellFolder(CSIDL_PERSONAL), L"client");
    ASSERT_TRUE(install.SetInstallLocation(custom));
    EXPECT_TRUE(Installed());
    EXPECT_EQ(Narrow(custom), InstallPath());
}

TEST_F(MeetingClientInstallTest, AFolderTheAnsiCodePageCannotNameIsFoundAndRead)
{
    // A user folder named in Greek and Chinese: no single-byte code page writes both.
    const std::wstring base =
        CClientInstallFixture::ShellFolder(CSIDL_PERSONAL) + L"\\\u03a9\u03bc\u03ad\u03b3\u03b1 \u5ba2\u6237";
    // An existing folder is accepted, so a leftover folder does not fail the test.
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    {
        const std::wstring located = AddFolder(base, L"bin");
        ASSERT_FALSE(located.empty());
        ASSERT_TRUE(install.SetInstallLocation(located));
        EXPECT_TRUE(Installed());
        // The reported path must carry the Greek and Chinese names through, in the UTF-8 form that
        // Narrow produces.
        EXPECT_EQ(Narrow(located), InstallPath());
        int flags = 0;
        EXPECT_EQ(PluginResultOk, PluginGetCapabilities(&flags));
        EXPECT_EQ(0x163, flags) << "the version is read from that folder too";
        // The client is removed inside the block so that the base folder is empty when
        // RemoveDirectoryW runs.
        install.Remove();
    }
    RemoveDirectoryW(base.c_str());
}

TEST_F(MeetingClientInstallTest, AHoldLooksTheInstallationUpOnceUntilTheOutermostHoldEnds)
{
    std::wstring located = AddFolder(LocalAppData(), L"bin_02");
    ASSERT_TRUE(install.SetInstallLocation(located));
    {
        // Holds nest: the first answer is kept until the outermost hold ends, even after the
        // installation has disappeared.
        CClientInstallHold hold;
        ASSERT_TRUE(Installed());
        EXPECT_EQ(Narrow(located), InstallPath());
        {
            CClientInstallHold inner;
            // Gone from disk and registry: within the hold nothing is read again.
            install.Remove();
            EXPECT_TRUE(Installed());
            int flags = 0;
            EXPECT_EQ(PluginResultOk, PluginGetCapabilities(&flags));
            EXPECT_NE(0, flags & PluginCapabilityInstalled);
        }
        // An inner hold's end keeps the outer one's answer.
        EXPECT_EQ(Narrow(located), InstallPath());
    }
    // Without a hold every question looks again; a new hold starts from what is there now.
    EXPECT_FALSE(Installed());
    std::wstring again = AddFolder(AppData());
    CClientInstallHold next;
    // The new hold looks again and finds the roaming folder that was added after the old hold
    // ended.
    EXPECT_TRUE(Installed());
    EXPECT_EQ(Narrow(again), InstallPath());
}

TEST_F(MeetingClientInstallTest, ClientFolderNeedsTheProgramAndEveryLibrary)
{
    struct Case
    {
        std::vector<std::wstring> omit;
        bool programAsKivo;
        bool installed;
    };
    // Leaving out the program or any one library means the folder does not count, while the other
    // program name is accepted in place of the usual one.
    const Case cases[] = {
        {{}, false, true},
        {{}, true, true}, // the other program name counts as well
        {{L"OrvantelMeetings.exe"}, false, false},
        {{L"Lorvane.dll"}, false, false},
        {{L"Pastrel.dll"}, false, false},
        {{L"Dosrel.dll"}, false, false},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(Narrow(item.omit.empty() ? L"complete" : item.omit[0]) +
                     (item.programAsKivo ? " kivo" : ""));
        ClientFolderOptions options;
        options.omit = item.omit;
        options.programAsKivo = item.programAsKivo;
        ASSERT_FALSE(install.AddClientFolder(AppData(), options).empty());
        EXPECT_EQ(item.installed, Installed());
        install.Remove();
    }
}

TEST_F(MeetingClientInstallTest, FoldersAnyoneCanWriteAreNotScanned)
{
    // The temporary folder and the internet cache are left out of the scan even when they hold a
    // complete client folder.
    AddFolder(CClientInstallFixture::TempFolder());
    AddFolder(CClientInstallFixture::ShellFolder(CSIDL_INTERNET_CACHE));
    EXPECT_FALSE(Installed());
}

TEST_F(MeetingClientInstallTest, CapabilitiesFollowTheModuleVersion)
{
    struct Case
    {
        std::wstring version;
        int flags;
        WORD major, minor, build, revision;
    };
    // The flags follow the library version: 3.7.40856 gives 0x123 and 3.7.40857 gives 0x163. The
    // minor-above-1000 version is read back with minor 0 and gets 0x123.
    const Case cases[] = {
        {kPastrel3_7_40856, 0x123, 3, 7, 40856, 0},
        {kPastrel3_7_40857, 0x163, 3, 7, 40857, 0},
        {kPastrelMinorAbove1000, 0x123, 3, 0, 40860, 5},
        {L"", 0x123, 11, 12, 13, 14}, // no version resource: outputs untouched, version taken as 0
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(Narrow(item.version));
        ClientFolderOptions options;
        options.pastrelVersion = item.version;
        ASSERT_FALSE(install.AddClientFolder(AppData(), options).empty());
        int flags = 0;
        EXPECT_EQ(PluginResultOk, PluginGetCapabilities(&flags));
        EXPECT_EQ(item.flags, flags);
        WORD major = 11, minor = 12, build = 13, revision = 14;
        // The pointers go in the order revision, minor, major, build. With no version resource,
        // all four keep their seeded values 11 to 14.
        EXPECT_EQ(PluginResultOk, PluginGetClientModuleVersion(&revision, &minor, &major, &build));
        EXPECT_EQ(item.major, major);
        EXPECT_EQ(item.minor, minor);
        EXPECT_EQ(item.build, build);
        EXPECT_EQ(item.revision, revision);
        install.Remove();
    }
}

TEST_F(MeetingClientInstallTest, VersionLevelFromTheDisplayVersion)
{
    struct Case
    {
        const wchar_t* version;
        int result;
        int level;
    };
    // Level 1 for 1.0.4 and 1.3.0, and level 2 for 1.2.5 and 3.7.40857. Versions outside the
    // table, including a two-part one, give UnknownVersion, and an empty display version means not
    // installed. Every failure still writes 0 over the seeded -1.
    const Case cases[] = {
        {L"1.0.4", PluginResultOk, 1},
        {L"1.3.0", PluginResultOk, 1},
        {L"1.2.5", PluginResultOk, 2},
        {L"3.7.40857", PluginResultOk, 2},
        {L"1.0.5", PluginResultUnknownVersion, 0},
        {L"3.7", PluginResultUnknownVersion, 0},
        {L"", PluginResultNotInstalled, 0},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(Narrow(item.version));
        ASSERT_TRUE(install.SetDisplayVersion(item.version));
        int level = -1;
        EXPECT_EQ(item.result, PluginGetClientVersionLevel(&level));
        EXPECT_EQ(item.level, level);
    }
}

TEST_F(MeetingClientInstallTest, AccessLeavesNoTemporaryFiles)
{
    size_t before = TempNameFiles();
    install.InstallDefault();
    std::string path;
    int flags = 0;
    EXPECT_EQ(PluginResultOk, PluginGetInstallPath(path));
    EXPECT_EQ(PluginResultOk, PluginGetCapabilities(&flags));
    // With a client installed but no client window, a PAC list request answers NoClientWindow, and
    // the temp file count must not change across all three calls.
    EXPECT_EQ(PluginResultNoClientWindow, PluginRequestPACList());
    EXPECT_EQ(before, TempNameFiles());
}

TEST_F(MeetingClientInstallTest, WritableAndDownloadFoldersAndTheirRemoval)
{
    const std::string product = Narrow(AppData()) + "\\OrvantelMeetings";
    const char* const names[] = {"bin", "bin_00"};
    std::string out;
    // The first name that can be created wins, bin before bin_00. The folder is made only to test
    // it and is removed again.
    ASSERT_TRUE(FindWritableProductFolder(names, 2, out));
    EXPECT_EQ(product + "\\bin", out);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(out.c_str())); // tried, then removed again
    // With no names, FindWritableFolder gives the product folder itself with a trailing backslash,
    // while FindWritableProductFolder fails.
    ASSERT_TRUE(FindWritableFolder(out, nullptr, 0));
    EXPECT_EQ(product + "\\", out);
    EXPECT_FALSE(FindWritableProductFolder(nullptr, 0, out));

    // Unlike the writable check, the download folder is created and left in place.
    ASSERT_TRUE(GetDownloadFolder(out));
    EXPECT_EQ(product + "\\KivoDownload", out);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(out.c_str()));

    std::wstring wideProduct = AppData() + L"\\OrvantelMeetings";
    EXPECT_TRUE(CKivoProductPathHelper::RecursiveRemoveDirA(wideProduct.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(product.c_str()));
    EXPECT_TRUE(ProductPathHelper::RecursiveRemoveDirA(product.c_str())); // already gone counts as removed
}

} // namespace
