// Settings files are replaced whole or not at all: a full disk, a read-only folder, a failed flush or
// a locked file leave the old file as it was and no temporary file behind; unreadable files are moved
// aside under a free name.
#include "support/FileReplace.h"
#include "support/MyString.h"
#include "testing/FileWriteFaults.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace
{

using testing_support::CFileWriteFaults;

std::string ReadBytes(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    std::ofstream file(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    file << bytes;
}

std::set<std::wstring> FolderEntries(const std::wstring& folder)
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

std::string Utf16File(const std::wstring& text)
{
    return std::string("\xFF\xFE", 2) +
           std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

} // namespace

TEST(FileReplaceTest, ANewContentTakesTheOldOnesPlaceWithNothingLeftBeside)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"userSetting.json");
    ASSERT_TRUE(CMyString(L"{\"profile\":\"first\"}").WriteToFile(path.c_str()));
    ASSERT_TRUE(CMyString(L"{\"profile\":\"J\u00f6rg\"}").WriteToFile(path.c_str()));
    EXPECT_EQ(Utf16File(L"{\"profile\":\"J\u00f6rg\"}"), ReadBytes(path));
    EXPECT_EQ(std::set<std::wstring>{L"userSetting.json"}, FolderEntries(folder.Path()));
}

TEST(FileReplaceTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    const struct
    {
        const char* name;
        CFileWriteFaults::Fault fault;
        DWORD bytesBeforeFull;
    } cases[] = {
        {"read-only folder", CFileWriteFaults::ReadOnlyFolder, 0},
        {"disk full at once", CFileWriteFaults::DiskFull, 0},
        {"disk full after the mark", CFileWriteFaults::DiskFull, 2},
        {"disk full inside the text", CFileWriteFaults::DiskFull, 9},
        {"flush fails", CFileWriteFaults::FlushFails, 0},
        {"old file locked", CFileWriteFaults::TargetLocked, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::CScratchFolder folder;
        const std::wstring path = folder.Path(L"alternateHosts.json");
        const std::string good = Utf16File(L"[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}]");
        WriteBytes(path, good);
        {
            CFileWriteFaults faults(c.fault, c.bytesBeforeFull);
            EXPECT_FALSE(CMyString(L"[{\"displayName\":\"Bob\",\"email\":\"bob@example.com\"}]")
                             .WriteToFile(path.c_str()));
            EXPECT_EQ(1, faults.Attempts());
        }
        EXPECT_EQ(good, ReadBytes(path));
        EXPECT_EQ(std::set<std::wstring>{L"alternateHosts.json"}, FolderEntries(folder.Path()));

        // The next write, with room again, succeeds.
        ASSERT_TRUE(CMyString(L"[]").WriteToFile(path.c_str()));
        EXPECT_EQ(Utf16File(L"[]"), ReadBytes(path));
    }
}

TEST(FileReplaceTest, AFileThatDidNotExistIsNotCreatedByAFailedWrite)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"ex2smtp.json");
    CFileWriteFaults full(CFileWriteFaults::DiskFull, 3);
    EXPECT_FALSE(CMyString(L"{}").WriteToFile(path.c_str()));
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(FileReplaceTest, UnreadableFilesAreMovedAsideUnderAFreeName)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"userSetting.json");
    WriteBytes(path, "{\"profile\":\"cut");
    EXPECT_EQ(path + L".corrupt", SetFileAside(path.c_str()));
    WriteBytes(path, "second");
    EXPECT_EQ(path + L".corrupt1", SetFileAside(path.c_str()));
    EXPECT_EQ("{\"profile\":\"cut", ReadBytes(path + L".corrupt"));
    EXPECT_EQ("second", ReadBytes(path + L".corrupt1"));
    EXPECT_EQ((std::set<std::wstring>{L"userSetting.json.corrupt", L"userSetting.json.corrupt1"}),
              FolderEntries(folder.Path()));

    EXPECT_TRUE(SetFileAside(path.c_str()).empty()) << "nothing to move";
    WriteBytes(path, "kept");
    {
        CFileWriteFaults readOnly(CFileWriteFaults::ReadOnlyFolder);
        EXPECT_TRUE(SetFileAside(path.c_str()).empty());
    }
    EXPECT_EQ("kept", ReadBytes(path));
}

TEST(FileReplaceTest, TextFilesWithoutAMarkAreReadAsUtf8UnlessTheyAreNot)
{
    const struct
    {
        const char* name;
        std::string bytes;
        std::wstring expected;
    } cases[] = {
        {"UTF-8 without mark", "{\"name\":\"J\xC3\xB6rg\"}", L"{\"name\":\"J\u00f6rg\"}"},
        {"UTF-8 with mark", "\xEF\xBB\xBFJ\xC3\xB6rg", L"J\u00f6rg"},
        {"UTF-8 beyond the first plane", "\xF0\x9F\x99\x82!", L"\U0001F642!"},
        {"UTF-16 with mark", Utf16File(L"J\u00f6rg"), L"J\u00f6rg"},
        {"plain ASCII", "plain", L"plain"},
    };
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"defaultSetting.json");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        CMyString text;
        ASSERT_TRUE(text.ReadFromFile(path.c_str()));
        EXPECT_EQ(c.expected, std::wstring(text.GetString()));
    }

    // Bytes that are no UTF-8 come from an older file written in the ANSI code page.
    const std::string ansi = "J\xF6rg";
    WriteBytes(path, ansi);
    wchar_t expected[8] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, expected, 8);
    CMyString text;
    ASSERT_TRUE(text.ReadFromFile(path.c_str()));
    EXPECT_STREQ(expected, text.GetString());
    EXPECT_EQ(4, text.GetLength());
}
