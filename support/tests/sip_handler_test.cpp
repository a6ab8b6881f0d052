// Taking over the user's sip: handler from Lync and giving it back, as registry tables.

#include "support/SipHandler.h"
#include "testing/RegistryTable.h"

#include <gtest/gtest.h>

namespace
{

using namespace testing_support;

// These three HKCU places are what SetUp clears and what every table here reads. m_saved is built
// from them before SetUp runs, because fixture members are constructed before SetUp.
const RegistryPlaces kPlaces = {{HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\sip", 0},
                                {HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\15.0\\Lync", 0},
                                {HKEY_CURRENT_USER, L"Software\\Microsoft\\Office\\16.0\\Lync", 0}};
// Rows are keyed as "key path : value name", with (default) for the unnamed value.
constexpr wchar_t kCommandRow[] = L"HKCU\\SOFTWARE\\Classes\\sip\\shell\\open\\command : (default)";
constexpr wchar_t kBackupRow[] = L"HKCU\\SOFTWARE\\Classes\\sip\\shell\\open\\command : lyncbak";
constexpr wchar_t kGuard15Row[] = L"HKCU\\Software\\Microsoft\\Office\\15.0\\Lync : DisabledProtocolHandlerRegistrations";
constexpr wchar_t kGuard16Row[] = L"HKCU\\Software\\Microsoft\\Office\\16.0\\Lync : DisabledProtocolHandlerRegistrations";

class SipHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const RegistryPlace& place : kPlaces)
            DeleteRegistryPlace(place);
    }
    static void SetHandler(const std::wstring& command)
    {
        // The size includes the terminating NUL.
        RegSetKeyValueW(HKEY_CURRENT_USER, SipHandlerCommandKey, nullptr, REG_SZ, command.c_str(),
                        static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }

    CSavedRegistryTrees m_saved{kPlaces};
};

TEST_F(SipHandlerTest, TakingOverAndGivingBackRestoresLyncsCommandExactly)
{
    const std::wstring lync = L"\"C:\\Program Files\\Microsoft Office\\Office16\\LYNC.EXE\" /uri \"%1\"";
    SetHandler(lync);
    const RegistryTable before = ReadRegistryTable(kPlaces);
    ASSERT_TRUE(IsLyncDefaultSipHandler());
    // 0 means taken over. The command becomes the quoted path followed by "%1", the previous
    // command is kept in the backup row, and both option keys get the guard value.
    EXPECT_EQ(0, RegisterSipHandler(L"C:\\Program Files\\Orvantel\\brevik.exe"));
    RegistryTable taken = ReadRegistryTable(kPlaces);
    EXPECT_EQ(L"REG_SZ \"C:\\Program Files\\Orvantel\\brevik.exe\" \"%1\"", taken[kCommandRow]);
    EXPECT_EQ(L"REG_SZ " + lync, taken[kBackupRow]);
    EXPECT_EQ(L"REG_DWORD 0x4", taken[kGuard15Row]);
    EXPECT_EQ(L"REG_DWORD 0x4", taken[kGuard16Row]);

    // Ours is not Lync's: a second take-over refuses and keeps Lync's saved command.
    EXPECT_FALSE(IsLyncDefaultSipHandler());
    // -1 is a refusal, and the whole table stays unchanged.
    EXPECT_EQ(-1, RegisterSipHandler(L"C:\\Other\\brevik.exe"));
    EXPECT_EQ(taken, ReadRegistryTable(kPlaces));

    EXPECT_EQ(0, UnregisterSipHandler());
    // Set against the table before the take-over, giving back leaves only the two option keys, now
    // empty.
    const std::vector<std::wstring> left = RegistryDifference(before, ReadRegistryTable(kPlaces));
    // Only Lync's two option keys, emptied, remain of what the take-over wrote.
    EXPECT_EQ((std::vector<std::wstring>{L"+ HKCU\\Software\\Microsoft\\Office\\15.0\\Lync = (key)",
                                         L"+ HKCU\\Software\\Microsoft\\Office\\16.0\\Lync = (key)"}),
              left);
}

TEST_F(SipHandlerTest, AnotherHandlerOrAnUnusablePathIsRefusedWithNothingWritten)
{
    SetHandler(L"\"C:\\Phone\\phone.exe\" \"%1\"");
    const RegistryTable before = ReadRegistryTable(kPlaces);
    EXPECT_EQ(-1, RegisterSipHandler(L"C:\\Orvantel\\brevik.exe"));
    // A command that IsLyncDefaultSipHandler is taken to accept, so the failures below come from
    // the path alone.
    SetHandler(L"lync.exe \"%1\"");
    const RegistryTable lync = ReadRegistryTable(kPlaces);
    // A null path, an empty one and one holding a quote are each refused.
    for (const wchar_t* path : {static_cast<const wchar_t*>(nullptr), L"", L"C:\\a\" /evil \"b.exe"})
        EXPECT_EQ(-1, RegisterSipHandler(path));
    EXPECT_EQ(lync, ReadRegistryTable(kPlaces));
    // Confirms that SetHandler changed the table, so the equality above is not trivially true.
    EXPECT_NE(before, lync);
}

TEST_F(SipHandlerTest, AHandlerTheUserChoseSinceIsNotReplacedByLyncs)
{
    SetHandler(L"lync.exe \"%1\"");
    ASSERT_EQ(0, RegisterSipHandler(L"C:\\Orvantel\\brevik.exe"));
    const std::wstring chosen = L"\"C:\\Phone\\phone.exe\" \"%1\"";
    // The user's choice replaces the taken-over command before giving back.
    SetHandler(chosen);
    EXPECT_EQ(0, UnregisterSipHandler());
    RegistryTable after = ReadRegistryTable(kPlaces);
    EXPECT_EQ(L"REG_SZ " + chosen, after[kCommandRow]);
    EXPECT_EQ(0u, after.count(kBackupRow));
    // Giving back still drops the backup and the guard while keeping the chosen handler.
    EXPECT_EQ(0u, after.count(kGuard15Row));
}

TEST_F(SipHandlerTest, GivingBackWithoutASavedCommandKeepsTheHandlerAndDropsLyncsGuard)
{
    SetHandler(L"\"C:\\Phone\\phone.exe\" \"%1\"");
    // The guard is set with no backup row, as if no take-over had saved a command.
    for (const wchar_t* key : LyncOptionKeys)
    {
        const DWORD guard = 4;
        RegSetKeyValueW(HKEY_CURRENT_USER, key, LyncHandlerGuardValue, REG_DWORD, &guard, sizeof(guard));
    }
    EXPECT_EQ(0, UnregisterSipHandler());
    RegistryTable after = ReadRegistryTable(kPlaces);
    EXPECT_EQ(L"REG_SZ \"C:\\Phone\\phone.exe\" \"%1\"", after[kCommandRow]);
    EXPECT_EQ(0u, after.count(kGuard15Row));
    EXPECT_EQ(0u, after.count(kGuard16Row));
}

} // namespace
