// The saved defaults are written only over a file that was read as it is: one that holds no JSON
// object is set aside whole first, one that cannot be read now is left as it is, and saved defaults
// another program wrote give way to the user's newer choice only once read.
#include "options/window/DefaultSettingsFile.h"
#include "testing/FileBytes.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace
{

using testing_support::ReadBytes;
using testing_support::WriteBytes;

TEST(DefaultSettingsFileTest, ASaveReadsTheFileFirstAndWritesOnlyOverWhatItRead)
{
    const CMyString choice("{\"enableJBH\":true,\"audioOption\":2}");
    const struct
    {
        const char* name;
        std::string present; // the file's bytes before the save; empty: no file
        bool locked;         // another program keeps it from being read
        bool written;
        bool setAside;
    } cases[] = {
        {"no file", "", false, true, false},
        {"another program's defaults", "{\"enableJBH\":false,\"usePMI\":true}", false, true, false},
        {"a cut file", "{\"enableJBH\":tr", false, true, true},
        {"no JSON object", "[1,2]", false, true, true},
        {"a file that cannot be read now", "{\"enableJBH\":tr", true, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing_support::CScratchFolder folder(L"defaults");
        const std::wstring path = folder.Path(L"defaultSetting.json");
        if (!c.present.empty())
            WriteBytes(path, c.present);
        HANDLE holder = INVALID_HANDLE_VALUE;
        OVERLAPPED start = {};
        if (c.locked)
        {
            holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, holder);
            ASSERT_TRUE(LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                                   &start));
        }
        EXPECT_EQ(c.written, WriteDefaultSettingsFile(CMyString(path.c_str()), choice));
        if (holder != INVALID_HANDLE_VALUE)
        {
            UnlockFileEx(holder, 0, MAXDWORD, MAXDWORD, &start);
            CloseHandle(holder);
        }
        const std::string aside = ReadBytes(path + L".corrupt");
        EXPECT_EQ(c.setAside ? c.present : std::string(), aside) << "set aside whole, and only bad content";
        if (!c.written)
        {
            EXPECT_EQ(c.present, ReadBytes(path));
            continue;
        }
        const CMyString saved = ReadDefaultSettingsFile(CMyString(path.c_str()));
        EXPECT_NE(-1, saved.Find(L"\"audioOption\":2")) << saved.ToUtf8();
    }
}

} // namespace
