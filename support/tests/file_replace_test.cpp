// Settings files are replaced whole or not at all: a full disk, a read-only folder, a failed flush or
// a locked file leave the old file as it was and no temporary file behind; unusable files are moved
// aside under a free name, over the oldest when all are taken. Files another program holds open are
// read where it shares them, and never replaced while they cannot be read.
#include "support/FileRead.h"
#include "support/FileReplace.h"
#include "support/MyString.h"
#include "testing/FileBytes.h"
#include "testing/FileHolder.h"
#include "testing/FileWriteFaults.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

using testing_support::CFileHolder;
using testing_support::CFileWriteFaults;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Lists the names directly inside folder, leaving out the . and .. entries. It returns an empty
// set when the search cannot start, for example for a missing folder. The tests use it to prove
// that no temporary or aside file is left next to the target.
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

// Builds the exact bytes WriteToFile is expected to produce: the UTF-16 little-endian byte-order
// mark, then the string's wchar_t units as raw bytes, with no terminator. For example, L"[]"
// becomes six bytes.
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
    // The second write replaces the first, including a non-ASCII character, and only the target is
    // left in the folder.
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
        // Used only with DiskFull: the number of bytes that land before the disk reports full. 0
        // fails the first byte, 2 fails just after the two-byte mark, and 9 fails partway through
        // the text.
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
        // The old content is written raw, so the check after the failure compares byte for byte.
        WriteBytes(path, good);
        {
            CFileWriteFaults faults(c.fault, c.bytesBeforeFull);
            EXPECT_FALSE(CMyString(L"[{\"displayName\":\"Bob\",\"email\":\"bob@example.com\"}]")
                             .WriteToFile(path.c_str()));
            // Exactly one attempt is made under each fault, so a failed replace is not tried
            // again.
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
    // The fault stays in force for the whole test, so the write fails after three bytes, and the
    // folder must stay empty, with no target either.
    CFileWriteFaults full(CFileWriteFaults::DiskFull, 3);
    EXPECT_FALSE(CMyString(L"{}").WriteToFile(path.c_str()));
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

TEST(FileReplaceTest, UnreadableFilesAreMovedAsideUnderAFreeName)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"userSetting.json");
    WriteBytes(path, "{\"profile\":\"cut");
    // Each call returns the name the file was moved to: first .corrupt, then the first free
    // numbered suffix. The content moves unchanged.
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
        // Even when there is a file to move, a read-only folder makes SetFileAside return empty
        // and leaves the file where it was, as it was.
        CFileWriteFaults readOnly(CFileWriteFaults::ReadOnlyFolder);
        EXPECT_TRUE(SetFileAside(path.c_str()).empty());
    }
    EXPECT_EQ("kept", ReadBytes(path));
}

TEST(FileReplaceTest, WithEveryAsideNameTakenTheOneWrittenLongestAgoMakesRoom)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"userSetting.json");
    SYSTEMTIME day = {2024, 5, 0, 1, 12, 0, 0, 0};
    // Fills every aside name, .corrupt and .corrupt1 through .corrupt15, sixteen in all, so
    // SetFileAside has to choose one of them to overwrite.
    for (int number = 0; number < 16; ++number)
    {
        const std::wstring aside = path + L".corrupt" + (number ? std::to_wstring(number) : L"");
        WriteBytes(aside, "aside " + std::to_string(number));
        // Written on 1 May, but number 7 on 30 April.
        day.wDay = number == 7 ? 30 : 1;
        day.wMonth = number == 7 ? 4 : 5;
        FILETIME written = {};
        SystemTimeToFileTime(&day, &written);
        // FILE_WRITE_ATTRIBUTES is the access SetFileTime needs to change the last-write time.
        CKernelHandle file(CreateFileW(aside.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &written));
    }
    WriteBytes(path, "the newest bad file");
    // The aside with the oldest last-write time, number 7, is the one overwritten; its neighbours
    // keep their content.
    EXPECT_EQ(path + L".corrupt7", SetFileAside(path.c_str()));
    EXPECT_EQ("the newest bad file", ReadBytes(path + L".corrupt7"));
    EXPECT_EQ("aside 6", ReadBytes(path + L".corrupt6"));
    // Sixteen asides and no target: the bad file no longer has its own name.
    EXPECT_EQ(16u, FolderEntries(folder.Path()).size()) << "the bad file went aside, nothing else came";
}

TEST(FileReplaceTest, AFileHeldByAnotherProgramIsReadWhereItSharesAndNeverReplacedUnread)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"userSetting.json");
    const std::string held = Utf16File(L"{\"profile\":\"held\"}");
    // Each holder mode opens the file with its own sharing, and mode.readable says whether a
    // reader can still open it.
    for (const auto& mode : testing_support::kFileHolderModes)
    {
        SCOPED_TRACE(mode.name);
        WriteBytes(path, held);
        CFileHolder holder(path, mode);
        ASSERT_TRUE(holder.IsHolding());

        std::vector<BYTE> bytes;
        // Where the holder's sharing bars reading, the result must be Unreadable rather than
        // Absent, the buffer stays empty and the string keeps its earlier text.
        const FileReadResult expected = mode.readable ? FileReadResult::Read : FileReadResult::Unreadable;
        EXPECT_EQ(expected, ReadFileBytes(path.c_str(), 1000, bytes));
        EXPECT_EQ(mode.readable ? held : std::string(), std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(expected, CheckFileReadable(path.c_str()));
        CMyString text(L"before");
        EXPECT_EQ(mode.readable, text.ReadFromFile(path.c_str()) != FALSE);
        EXPECT_EQ(mode.readable ? L"{\"profile\":\"held\"}" : L"before", std::wstring(text.GetString()));

        // A write while it is held: the file is whole, and as it was where it could not be read.
        const bool written = CMyString(L"{\"profile\":\"new\"}").WriteToFile(path.c_str());
        // A write may fail even where reading works, but it must never succeed where the file
        // could not be read.
        EXPECT_FALSE(written && !mode.readable);
        // Releasing the file before comparing lets ReadBytes open it whatever the mode.
        holder.Release();
        EXPECT_EQ(written ? Utf16File(L"{\"profile\":\"new\"}") : held, ReadBytes(path));
        EXPECT_EQ(std::set<std::wstring>{L"userSetting.json"}, FolderEntries(folder.Path()));
        EXPECT_TRUE(CMyString(L"{}").WriteToFile(path.c_str())) << "written once let go";
    }
}

TEST(FileReplaceTest, ReadsTellAMissingFileFromOneTooLargeOrEmpty)
{
    testing_support::CScratchFolder folder;
    const std::wstring path = folder.Path(L"version.json");
    const struct
    {
        const char* name;
        std::wstring path;
        const char* bytes; // null: no file
        DWORD bound;
        FileReadResult expected;
    } cases[] = {
        {"no file", path, nullptr, 100, FileReadResult::Absent},
        {"no folder", folder.Path(L"gone\\version.json"), nullptr, 100, FileReadResult::Absent},
        {"no path", L"", nullptr, 100, FileReadResult::Absent},
        {"above the bound", path, "0123456789", 9, FileReadResult::TooLarge},
        {"at the bound", path, "0123456789", 10, FileReadResult::Read},
        {"empty", path, "", 10, FileReadResult::Read},
        {"a folder", folder.Path(), nullptr, 100, FileReadResult::Unreadable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts with no file, so a file from an earlier case cannot answer for a case
        // that is meant to have none.
        DeleteFileW(path.c_str());
        if (c.bytes)
            WriteBytes(path, c.bytes);
        CMyString text(L"before");
        // The bound is an inclusive size limit: ten bytes read at bound 10 and are TooLarge at
        // bound 9. A missing file, a missing folder and an empty path all count as Absent, and a
        // folder counts as Unreadable.
        EXPECT_EQ(c.expected, text.ReadFileText(c.path.c_str(), c.bound));
        const bool read = c.expected == FileReadResult::Read;
        // For any result other than Read, the string keeps its earlier text.
        EXPECT_EQ(read ? c.bytes : "before", text.ToUtf8()) << "an empty file reads as no text";
    }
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
        // Each entry in the table is recognised by its mark or by its bytes, including a character
        // beyond the first plane, which takes a surrogate pair in the wide string.
        ASSERT_TRUE(text.ReadFromFile(path.c_str()));
        EXPECT_EQ(c.expected, std::wstring(text.GetString()));
    }

    // Bytes that are no UTF-8 come from an older file written in the ANSI code page.
    const std::string ansi = "J\xF6rg";
    WriteBytes(path, ansi);
    wchar_t expected[8] = {};
    // The expected text is decoded through the same ANSI code page, so it follows the machine's
    // code page. The length check expects one character for each input byte.
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, expected, 8);
    CMyString text;
    ASSERT_TRUE(text.ReadFromFile(path.c_str()));
    EXPECT_STREQ(expected, text.GetString());
    EXPECT_EQ(4, text.GetLength());
}
