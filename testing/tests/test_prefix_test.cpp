// The prefix the tests run in: its desktop is up before a test program starts, so no test program
// starts the desktop's explorer.exe (which would keep the program's output open after it ended).
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include "platform/Handles.h"

#include <vector>

namespace
{
// The parent of each explorer.exe running now.
std::vector<DWORD> ExplorerParents()
{
    std::vector<DWORD> parents;
    CKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    if (!snapshot || !::Process32FirstW(snapshot.Get(), &entry))
        return parents;
    do
    {
        if (::lstrcmpiW(entry.szExeFile, L"explorer.exe") == 0)
            parents.push_back(entry.th32ParentProcessID);
    } while (::Process32NextW(snapshot.Get(), &entry));
    return parents;
}

// Checked before this program asks for anything of the desktop.
TEST(TestPrefix, TheDesktopRunsBeforeTheTestProgramAndNotByIt)
{
    const std::vector<DWORD> parents = ExplorerParents();
    ASSERT_FALSE(parents.empty()) << "the desktop's explorer.exe is not running: wine_start did not hold it";
    for (DWORD parent : parents)
        EXPECT_NE(::GetCurrentProcessId(), parent);

    ASSERT_NE(nullptr, ::GetDesktopWindow());
    EXPECT_EQ(parents.size(), ExplorerParents().size())
        << "asking for the desktop started another explorer.exe";
}
} // namespace
