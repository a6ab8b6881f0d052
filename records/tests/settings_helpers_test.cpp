/*
 * Table-driven tests fix the behaviour of three settings helpers: meeting-number grouping, the
 * email check with its per-character test, and the per-user default settings file name. Each table
 * is walked in a loop that streams the input into the failure message, so a failing row names
 * itself.
 */
#include "records/SettingsHelpers.h"

#include <gtest/gtest.h>

#include "testing/RecordsTestSupport.h"

namespace
{

// Per the rows, up to nine digits are zero-padded to nine and split 3-3-3, ten digits split 3-3-4,
// and more split 3-4-rest, so "12345678901" gives 123-4567-8901. The separator is inserted exactly
// as given, even when it is empty or " - ".
TEST(SettingsHelpers, MeetingNumbersArePaddedAndGrouped)
{
    const struct
    {
        const wchar_t* number;
        const wchar_t* separator;
        const wchar_t* formatted;
    } cases[] = {
        {L"", L"-", L""},
        {L"1", L"-", L"000-000-001"},
        {L"1234567", L"-", L"001-234-567"},
        {L"123456789", L"-", L"123-456-789"},
        {L"1234567890", L"-", L"123-456-7890"},
        {L"12345678901", L"-", L"123-4567-8901"},
        {L"123456789012", L"-", L"123-4567-89012"},
        {L"123456789", L" ", L"123 456 789"},
        {L"123456789", L"", L"123456789"},
        {L"1234567890", L" - ", L"123 - 456 - 7890"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.formatted, W(FormatMeetingNumber(CMyString(c.number), CMyString(c.separator))))
            << c.number;
}

// Valid rows have one "@" and a "." somewhere after it but not right after it. They have no "."
// right before the "@", no leading ".", "-" or "'", no trailing ".", and only characters that
// IsEmailChar accepts.
TEST(SettingsHelpers, EmailAddressesAreCheckedCharacterByCharacter)
{
    const struct
    {
        const wchar_t* address;
        bool valid;
    } cases[] = {
        {L"a@b.c", true},
        {L"john.o'neil+tag@example.test", true},
        {L"_x-y/z@sub.example.test", true},
        {L"9@b.co", true},
        {L"a@b.", false},  // ends in "."
        {L"a@bc", false},  // four characters
        {L"ab@cd", false}, // no "." after "@"
        {L"a.b@cd", false},
        {L"a@b@c.d", false}, // two "@"
        {L".ab@c.d", false}, // starts with "."
        {L"-ab@c.d", false},
        {L"'ab@c.d", false},
        {L"ab@.cd", false},   // "@."
        {L"ab.@cd.e", false}, // ".@"
        {L"a b@c.d", false},  // a blank anywhere
        {L" ab@c.d", false},
        {L"ab@c.d ", false},
        {L"ab@c.d;", false},
        {L"\u00E9b@c.d", false},
        {L"ab@c\u00E9.d", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, CMyString(c.address).IsValidEmail()) << c.address;
    EXPECT_FALSE(CMyString().IsValidEmail());
    for (wchar_t c : {L'\'', L'+', L'-', L'.', L'/', L'@', L'_', L'a', L'Z', L'0'})
        EXPECT_TRUE(IsEmailChar(c)) << c;
    // Cast to int so that NUL and non-ASCII characters print as readable numbers when a check
    // fails.
    for (wchar_t c : {L' ', L'\0', L';', L',', L'\\', L'\u00E9', L'\uFF21'})
        EXPECT_FALSE(IsEmailChar(c)) << static_cast<int>(c);
}

// A null address gives the bare name. Otherwise "_" and the address are appended, and each path
// separator, reserved file-name mark and control character tried here becomes "_", so "../../evil"
// stays a plain name inside the folder.
TEST(SettingsHelpers, DefaultSettingFileNamesStayInsideTheFolder)
{
    const struct
    {
        const wchar_t* scheduleFor;
        const wchar_t* name;
    } cases[] = {
        {nullptr, L"defaultSetting.json"},
        {L"boss@example.test", L"defaultSetting_boss@example.test.json"},
        {L"o'neil+x@example.test", L"defaultSetting_o'neil+x@example.test.json"},
        {L"../../evil/x@example.test", L"defaultSetting_.._.._evil_x@example.test.json"},
        {L"a\\b:c*d?e\"f<g>h|i@x.y", L"defaultSetting_a_b_c_d_e_f_g_h_i@x.y.json"},
        {L"a\tb\x7F"
         L"c@x.y",
         L"defaultSetting_a_b_c@x.y.json"},
        {L"", L"defaultSetting_.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, W(GetDefaultSettingFileName(c.scheduleFor)))
            << (c.scheduleFor ? c.scheduleFor : L"null");
    // The address check lets "/" through, which is why the name is cleaned.
    EXPECT_TRUE(CMyString(L"x/../y@example.test").IsValidEmail());
}

} // namespace
