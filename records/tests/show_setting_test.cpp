/*
 * Tests the "showSetting" switch, kept as DWORD values under two HKEY_CURRENT_USER keys and read
 * and written through ReadShowSetting and WriteShowSetting. A null scheduleFor uses the plain
 * value name, while an address appends "_" and the address. The key that is read follows the
 * current product type, so TearDown restores ProductOutlook for later tests.
 */
#include "records/SettingsHelpers.h"

#include <gtest/gtest.h>

#include "support/ProcessUser.h"
#include "support/Registry.h"

namespace
{

const wchar_t kOutlookKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
const wchar_t kNotesKey[] = L"SOFTWARE\\Orvantel\\NotesPlugin";
const wchar_t kBoss[] = L"boss@example.com";

// The switch lives in well-known per-user keys: each test starts and ends without the values.
class ShowSetting : public testing::Test
{
protected:
    void SetUp() override { RemoveValues(); }
    void TearDown() override
    {
        RemoveValues();
        SetProductType(ProductOutlook);
    }
    static void RemoveValues()
    {
        for (const wchar_t* key : {kOutlookKey, kNotesKey})
        {
            RegDeleteValueView(HKEY_CURRENT_USER, key, L"showSetting");
            RegDeleteValueView(HKEY_CURRENT_USER, key, L"showSetting_boss@example.com");
        }
    }
    static void Store(const wchar_t* key, const wchar_t* name, DWORD value)
    {
        ASSERT_TRUE(RegSetDWORD(HKEY_CURRENT_USER, key, name, value));
    }
};

// Only a stored 1 shows the window; 0, 2 and 0xFFFFFFFF all hide it, and a missing value counts as
// shown.
TEST_F(ShowSetting, OnlyAnAbsentValueOrOneShowsTheWindow)
{
    EXPECT_TRUE(ReadShowSetting(nullptr));
    const struct
    {
        DWORD stored;
        bool shown;
    } cases[] = {{1, true}, {0, false}, {2, false}, {0xFFFFFFFF, false}};
    for (const auto& c : cases)
    {
        Store(kOutlookKey, L"showSetting", c.stored);
        EXPECT_EQ(c.shown, ReadShowSetting(nullptr)) << c.stored;
    }
}

TEST_F(ShowSetting, EachUserScheduledForHasItsOwnSwitch)
{
    WriteShowSetting(false, kBoss);
    EXPECT_FALSE(ReadShowSetting(kBoss));
    EXPECT_TRUE(ReadShowSetting(nullptr));
    WriteShowSetting(true, kBoss);
    // Preset to 7 so the check proves that RegGetDWORD wrote the stored value.
    DWORD stored = 7;
    ASSERT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, kOutlookKey, L"showSetting_boss@example.com", &stored));
    EXPECT_EQ(1u, stored);
}

// Writes go to kOutlookKey whatever the product is, so under ProductNotes a write is not seen by
// the next read.
TEST_F(ShowSetting, NotesReadsItsOwnKeyButWritesTheOutlookOne)
{
    SetProductType(ProductNotes);
    Store(kNotesKey, L"showSetting", 0);
    EXPECT_FALSE(ReadShowSetting(nullptr));

    WriteShowSetting(true, nullptr);
    DWORD stored = 7;
    ASSERT_TRUE(RegGetDWORD(HKEY_CURRENT_USER, kOutlookKey, L"showSetting", &stored));
    EXPECT_EQ(1u, stored);
    EXPECT_FALSE(ReadShowSetting(nullptr)) << "the Notes switch is still off";
}

} // namespace
