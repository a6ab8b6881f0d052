/*
 * Checks the path helpers against the real file system and shell. The string-only helpers are
 * driven by tables of inputs and expected outputs. Tests that need files or folders create them
 * inside a CScratchFolder, so results do not depend on what already exists on the machine.
 * Expected well-known folders are rebuilt from separate Windows and shell calls and compared with
 * what the helpers return. Small local helpers turn CMyString results into UTF-8 or std::wstring
 * so gtest can print and compare them.
 */
#include "platform/Handles.h"
#include "support/Paths.h"
#include "support/ProcessUser.h"
#include "testing/Scratch.h"
#include "testing/UserToken.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using testing_support::CScratchFolder;

// Converts to UTF-8 only so that a failing case prints readable input in the gtest message.
std::string Narrow(const CMyString& text)
{
    return text.ToUtf8();
}

std::wstring WindowsFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return folder;
}

// Creates or truncates a zero-length file and closes it when `file` leaves scope, so nothing keeps
// it open. The ASSERT returns only from this helper, not from the calling test.
void CreateEmptyFile(const std::wstring& path)
{
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_NE(INVALID_HANDLE_VALUE, file.Get());
}

// The order of a directory listing is not fixed, so the names are sorted before they are compared
// with expected lists.
std::vector<std::wstring> Sorted(const std::vector<CMyString>& names)
{
    std::vector<std::wstring> sorted;
    for (const CMyString& name : names)
        sorted.emplace_back(name.GetString());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// --- Module and paths ---

TEST(AppendPath, JoinsWithExactlyOneBackslash)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* joined;
    } cases[] = {
        {L"C:\\folder", L"file.txt", L"C:\\folder\\file.txt"},
        {L"C:\\folder\\", L"file.txt", L"C:\\folder\\file.txt"},
        {L"C:\\folder", L"\\file.txt", L"C:\\folder\\file.txt"},
        {L"C:\\folder\\\\", L"\\\\file.txt", L"C:\\folder\\file.txt"},
        {L"C:/folder/", L"/file.txt", L"C:/folder\\file.txt"},
        {L"C:\\folder", L"/\\file.txt", L"C:\\folder\\file.txt"},  // leading "/" first, then "\"
        {L"C:\\folder/\\", L"file.txt", L"C:\\folder/\\file.txt"}, // trailing "/" first, then "\"
        {L"", L"file.txt", L"\\file.txt"},
        {L"C:\\folder", L"", L"C:\\folder\\"},
        {L"C:\\folder", L"sub\\file.txt", L"C:\\folder\\sub\\file.txt"},
    };
    for (const auto& c : cases)
    {
        CMyString path(c.path);
        AppendPath(path, c.name);
        EXPECT_STREQ(c.joined, path.GetString()) << Narrow(c.path) << " + " << Narrow(c.name);
    }
    // A null name leaves the path exactly as it was, trailing backslash included; no backslash is
    // added.
    CMyString unchanged(L"C:\\folder\\");
    AppendPath(unchanged, nullptr);
    EXPECT_STREQ(L"C:\\folder\\", unchanged.GetString());
}

TEST(GetFileExtension, TheLastComponentsExtensionWithOrWithoutItsDot)
{
    const struct
    {
        const wchar_t* path;
        const wchar_t* withDot;
        const wchar_t* withoutDot;
    } cases[] = {
        {L"C:\\folder\\Report.DOCX", L".DOCX", L"DOCX"},
        {L"archive.tar.gz", L".gz", L"gz"},
        {L"C:\\folder.d\\file", L"", L""},
        {L"noextension", L"", L""},
        {L"", L"", L""},
    };
    // Only the final component counts. For archive.tar.gz only the part after the last dot is
    // returned, and C:\folder.d\file has no extension even though one of its folders has a dot.
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.withDot, GetFileExtension(c.path, true).GetString()) << Narrow(c.path);
        EXPECT_STREQ(c.withoutDot, GetFileExtension(c.path, false).GetString()) << Narrow(c.path);
    }
    EXPECT_TRUE(GetFileExtension(nullptr, true).IsEmpty());
}

// Each call drops one level, and a drive root is left as it is instead of being emptied.
TEST(RemoveFileSpec, RemovesTheLastElementInPlace)
{
    CMyString path(L"C:\\folder\\sub\\file.txt");
    RemoveFileSpec(path);
    EXPECT_STREQ(L"C:\\folder\\sub", path.GetString());
    RemoveFileSpec(path);
    EXPECT_STREQ(L"C:\\folder", path.GetString());
    CMyString root(L"C:\\");
    RemoveFileSpec(root);
    EXPECT_STREQ(L"C:\\", root.GetString());
}

TEST(ModulePaths, TheTestProgramIsThisModuleAndNamesJoinItsFolder)
{
    // In a test executable the module is the program itself, so module-relative names land beside
    // the .exe.
    EXPECT_EQ(GetModuleHandleW(nullptr), GetThisModuleHandle());

    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring folder(program);
    // The expected folder is the program path with everything from its last backslash on removed.
    folder.erase(folder.find_last_of(L'\\'));

    CMyString path;
    GetModuleRelativePath(GetThisModuleHandle(), L"Quarn.dll", path);
    EXPECT_EQ(folder + L"\\Quarn.dll", std::wstring(path.GetString()));
    CMyString same;
    // A null module handle must give the same result as passing this module's handle.
    GetModuleRelativePath(nullptr, L"Quarn.dll", same);
    EXPECT_STREQ(path.GetString(), same.GetString());

    CMyString untouched(L"kept");
    // A null name leaves the output string untouched rather than emptying it.
    GetModuleRelativePath(nullptr, nullptr, untouched);
    EXPECT_STREQ(L"kept", untouched.GetString());
}

// --- Folders ---

TEST(WellKnownFolders, AreBuiltFromTheWindowsAndShellFolders)
{
    // The expected folders come from GetWindowsDirectoryW. For the program-data folder only its
    // first two characters, such as "C:", are kept, followed by \ProgramData.
    CMyString folder;
    EXPECT_TRUE(GetDownloadedProgramFilesFolder(folder));
    EXPECT_EQ(WindowsFolder() + L"\\Downloaded Program Files", std::wstring(folder.GetString()));
    EXPECT_TRUE(GetWindowsTempFolder(folder));
    EXPECT_EQ(WindowsFolder() + L"\\Temp", std::wstring(folder.GetString()));
    EXPECT_TRUE(GetProgramDataFolder(folder));
    EXPECT_EQ(WindowsFolder().substr(0, 2) + L"\\ProgramData", std::wstring(folder.GetString()));

    wchar_t appData[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData));
    EXPECT_TRUE(GetAppDataFolder(folder));
    EXPECT_STREQ(appData, folder.GetString());
}

TEST(WellKnownFolders, AUsersTokenFindsThatUsersDataFolder)
{
    // A null token stands for the calling process's own user, so the result must equal
    // GetAppDataFolder.
    CMyString own;
    ASSERT_TRUE(GetAppDataFolder(own));
    CMyString folder;
    EXPECT_TRUE(GetUserAppDataFolder(nullptr, folder));
    EXPECT_EQ(own, folder);

    // A token of this process's user, as a process working for the desktop user holds that user's, is
    // asked while it is impersonated; here it is the same user.
    const CKernelHandle user = testing_support::OwnImpersonationToken();
    ASSERT_TRUE(user);
    // asUser stays in scope for the rest of the test, so the lookup with the token runs while the
    // thread is impersonating.
    CImpersonation asUser;
    ASSERT_TRUE(asUser.Begin(user.Get()));
    folder.Empty();
    EXPECT_TRUE(GetUserAppDataFolder(user.Get(), folder));
    EXPECT_EQ(own, folder);
}

TEST(IsExistingFolder, OnlyExistingDirectories)
{
    CScratchFolder scratch;
    CreateEmptyFile(scratch.Path(L"file.txt"));
    EXPECT_TRUE(IsExistingFolder(scratch.Path().c_str()));
    // A trailing backslash is accepted. A file, a missing name, null, an empty string and a name
    // running 300 characters past the folder all give false.
    EXPECT_TRUE(IsExistingFolder((scratch.Path() + L"\\").c_str()));
    EXPECT_FALSE(IsExistingFolder(scratch.Path(L"file.txt").c_str()));
    EXPECT_FALSE(IsExistingFolder(scratch.Path(L"missing").c_str()));
    EXPECT_FALSE(IsExistingFolder(nullptr));
    EXPECT_FALSE(IsExistingFolder(L""));
    const std::wstring tooLong = scratch.Path() + L"\\" + std::wstring(300, L'a');
    EXPECT_FALSE(IsExistingFolder(tooLong.c_str()));
}

TEST(IsFolderWritable, WritableFoldersLeaveNothingBehind)
{
    CScratchFolder scratch;
    // Both spellings of the folder must pass, and the listing afterwards must be empty, so the
    // check leaves no file behind.
    EXPECT_TRUE(IsFolderWritable(scratch.Path().c_str()));
    EXPECT_TRUE(IsFolderWritable((scratch.Path() + L"\\").c_str()));
    std::vector<CMyString> left;
    FindFiles(scratch.Path().c_str(), left, L"*");
    EXPECT_TRUE(left.empty());

    EXPECT_FALSE(IsFolderWritable(scratch.Path(L"missing").c_str()));
    EXPECT_FALSE(IsFolderWritable(nullptr));
    EXPECT_FALSE(IsFolderWritable(L""));
}

TEST(IsFolderWritable, AReadOnlyFolderIsNotWritable)
{
    CScratchFolder scratch;
    const std::wstring locked = scratch.Path(L"locked");
    ASSERT_TRUE(CreateDirectoryW(locked.c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    // Whether the attribute stops writes depends on the file system and account under the test.
    const std::wstring probe = locked + L"\\probe.tmp";
    // `enforced` is true when a direct attempt to create a file in the folder fails.
    // FILE_FLAG_DELETE_ON_CLOSE removes the probe as soon as the temporary handle closes, so the
    // probe cannot affect IsFolderWritable.
    const bool enforced = !CKernelHandle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                     FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    const bool writable = IsFolderWritable(locked.c_str());
    // The read-only attribute is cleared before the test can skip or fail, so the folder is never
    // left read-only.
    SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!enforced)
        GTEST_SKIP() << "read-only folders accept new files here";
    EXPECT_FALSE(writable);
}

TEST(FindFiles, ListsEntriesMatchingThePatternWithoutDotEntries)
{
    CScratchFolder scratch;
    CreateEmptyFile(scratch.Path(L"a.txt"));
    CreateEmptyFile(scratch.Path(L"b.log"));
    ASSERT_TRUE(CreateDirectoryW(scratch.Path(L"sub").c_str(), nullptr));

    // FindFiles appends and does not clear, so "earlier" stays in the list. The "." and ".."
    // entries must not appear, while the subfolder does.
    std::vector<CMyString> all{CMyString(L"earlier")};
    FindFiles(scratch.Path().c_str(), all, L"*");
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt", L"b.log", L"earlier", L"sub"}), Sorted(all));

    std::vector<CMyString> texts;
    // A trailing backslash on the folder and a leading backslash on the pattern must still match
    // only a.txt.
    FindFiles((scratch.Path() + L"\\").c_str(), texts, L"\\*.txt");
    EXPECT_EQ((std::vector<std::wstring>{L"a.txt"}), Sorted(texts));

    std::vector<CMyString> none;
    // A missing folder, a null folder and a pattern that matches nothing each add no entry.
    FindFiles(scratch.Path(L"missing").c_str(), none, L"*");
    FindFiles(nullptr, none, L"*");
    FindFiles(scratch.Path().c_str(), none, L"*.none");
    EXPECT_TRUE(none.empty());
}

} // namespace
