// The meeting-number rules: grouping while typing and pasting, caret placement, modes and limits.

#include "options/window/controls/MeetingNumberText.h"

#include <gtest/gtest.h>

#include <string>

using UiKit::CMeetingNumberText;

namespace
{
// Types each character at the caret, as a user would, and returns the rules' state.
CMeetingNumberText::Result TypeAll(CMeetingNumberText& rules, const std::wstring& keys,
                                   std::wstring text = std::wstring())
{
    // Starts from the given text with the caret at its end and types each key at the current
    // caret. The same rules object carries its mode and limit from key to key and across calls.
    CMeetingNumberText::Result last;
    last.text = text;
    last.caret = static_cast<int>(text.size());
    for (wchar_t key : keys)
    {
        CMeetingNumberText::Result next = rules.Type(last.text, last.caret, last.caret, key);
        // A dropped key leaves the last accepted result in place. If no key is accepted, the given
        // text comes back with changed false.
        if (next.changed)
            last = next;
    }
    return last;
}
} // namespace

// Each case uses fresh rules: number mode, limit 11, separators before 3 and 7, and no personal
// link names.
TEST(MeetingNumberTyping, TableOfTextCaretAndKey)
{
    struct Case
    {
        const wchar_t* text;
        int selStart;
        int selEnd;
        wchar_t key;
        bool changed;
        const wchar_t* result;
        int caret;
    };
    // Example: "123-4567" with the caret at 1 and key '9' makes "19234567", regrouped as
    // "192-3456-7", with the caret after two characters, at 2.
    const Case cases[] = {
        {L"", 0, 0, L'1', true, L"1", 1},
        {L"123", 3, 3, L'4', true, L"123-4", 5},
        {L"123-456", 7, 7, L'7', true, L"123-4567", 8},
        {L"123-4567", 8, 8, L'8', true, L"123-4567-8", 10},
        // Inserted in the middle: regrouped, the caret right after the new digit.
        {L"123-4567", 1, 1, L'9', true, L"192-3456-7", 2},
        {L"12", 2, 2, L'3', true, L"123", 3},
        // The caret after a group's last digit passes over the separator.
        {L"12-4567", 2, 2, L'3', true, L"123-4567", 4},
        // The sixth digit of an 11-digit number: caret after it, not one place further.
        {L"123-45", 6, 6, L'6', true, L"123-456", 7},
        {L"123-456", 7, 7, L'x', false, L"", 0},
        // '.' is an ordinary character: not allowed in a number, it deletes nothing.
        {L"123-456", 4, 4, L'.', false, L"", 0},
        // A selection is replaced.
        {L"123-4567", 0, 8, L'5', true, L"5", 1},
        {L"123-4567-890", 4, 8, L'1', true, L"123-1890", 5},
        // A full field drops the typed digit and keeps its own.
        {L"123-4567-890", 12, 12, L'1', true, L"123-4567-8901", 13},
        {L"123-4567-8901", 13, 13, L'2', false, L"", 0},
        {L"123-4567-8901", 0, 0, L'2', false, L"", 0},
        // Upper-case letters are folded and then not allowed in a number.
        {L"", 0, 0, L'A', false, L"", 0},
    };
    for (const Case& c : cases)
    {
        // New rules for each case keep a mode picked by one case from reaching the next.
        CMeetingNumberText rules;
        const auto result = rules.Type(c.text, c.selStart, c.selEnd, c.key);
        EXPECT_EQ(c.changed, result.changed) << c.text << L" + " << c.key;
        if (!c.changed)
            continue;
        EXPECT_EQ(std::wstring(c.result), result.text) << c.text << L" + " << c.key;
        EXPECT_EQ(c.caret, result.caret) << c.text << L" + " << c.key;
    }
}

TEST(MeetingNumberTyping, LengthsAndGroupSizes)
{
    CMeetingNumberText rules;
    // Thirteen keys go into an 11-digit field, so the last two are dropped.
    EXPECT_EQ(std::wstring(L"123-4567-890"), TypeAll(rules, L"1234567890").text);
    EXPECT_EQ(std::wstring(L"123-4567-8901"), TypeAll(rules, L"12345678901").text);
    EXPECT_EQ(std::wstring(L"123-4567-8901"), TypeAll(rules, L"1234567890123").text);

    CMeetingNumberText ten;
    ten.defaultMaxNumberLength = 10;
    // With a limit below 11, the second separator moves to 6, giving 3-3-4.
    EXPECT_EQ(std::wstring(L"123-456-7890"), TypeAll(ten, L"1234567890").text);

    CMeetingNumberText seven;
    seven.defaultMaxNumberLength = 7;
    // With limit 7, no separator goes before the last allowed index, 6, so typed digits group 3-4;
    // a paste of the same digits groups 3-3-1.
    EXPECT_EQ(std::wstring(L"123-4567"), TypeAll(seven, L"1234567").text);

    CMeetingNumberText formatted;
    formatted.format = L"2,3,6";
    // "2,3,6" puts separators before indexes 2 and 5; the third size plays no part.
    EXPECT_EQ(std::wstring(L"12-345-678901"), TypeAll(formatted, L"12345678901").text);
    struct Format
    {
        const wchar_t* format;
        int maxLength;
        int first;
        int second;
    };
    // maxLength goes into maxNumberLength, the value SeparatorPositions reads. The rows check each
    // fallback: no comma, a leading comma, a non-positive first group, a non-positive sum, and no
    // second comma.
    const Format formats[] = {
        {L"", 11, 3, 7},     {L"", 10, 3, 6},      {L"344", 11, 3, 7},  {L",3,4", 11, 3, 7},
        {L"0,2,2", 11, 3, 2}, {L"4,-4,4", 11, 4, 7}, {L"4,5", 11, 4, 7}, {L"4,5", 9, 4, 6},
    };
    for (const Format& f : formats)
    {
        CMeetingNumberText other;
        other.format = f.format;
        other.maxNumberLength = f.maxLength;
        int first = 0;
        int second = 0;
        other.SeparatorPositions(first, second);
        EXPECT_EQ(f.first, first) << f.format;
        EXPECT_EQ(f.second, second) << f.format;
    }

    // numberOnly writes no separators, so the text and caret are those of the raw digits.
    CMeetingNumberText plain;
    plain.numberOnly = true;
    const auto typed = TypeAll(plain, L"12345");
    EXPECT_EQ(std::wstring(L"12345"), typed.text);
    EXPECT_EQ(5, typed.caret);
}

TEST(MeetingNumberTyping, PersonalLinkNames)
{
    CMeetingNumberText without;
    // Without personal link support, 'j' typed into an empty field leaves number mode, where
    // lower-case letters are rejected.
    EXPECT_FALSE(without.Type(L"", 0, 0, L'j').changed);

    CMeetingNumberText rules;
    rules.supportVanityUrl = true;
    // 'S' folds to 's' and, as a non-digit typed into an empty field, picks personal link mode
    // with limit 40.
    auto typed = TypeAll(rules, L"Sales.Team");
    EXPECT_TRUE(rules.vanityUrl);
    EXPECT_EQ(40, rules.maxNumberLength);
    EXPECT_EQ(std::wstring(L"sales.team"), typed.text);
    EXPECT_EQ(10, typed.caret);
    // Starting from empty again picks personal link mode anew, and 40 characters fit the limit
    // exactly.
    typed = TypeAll(rules, std::wstring(40, L'a'));
    EXPECT_EQ(40u, typed.text.size());

    // A digit first chooses a number again.
    CMeetingNumberText digits;
    digits.supportVanityUrl = true;
    // '1' typed into an empty field picks number mode, so the later 'a' is dropped.
    EXPECT_EQ(std::wstring(L"123-4"), TypeAll(digits, L"1234a").text);
    EXPECT_FALSE(digits.vanityUrl);

    CMeetingNumberText share;
    share.supportShareCode = true;
    // Share codes keep upper-case letters, which number mode allows, and the usual separator after
    // three characters still applies.
    EXPECT_EQ(std::wstring(L"AB1-2"), TypeAll(share, L"AB12").text);
}

TEST(MeetingNumberPasting, LinksNumbersAndLimits)
{
    struct Case
    {
        const wchar_t* text;
        int selStart;
        int selEnd;
        const wchar_t* clip;
        bool vanity;
        bool changed;
        const wchar_t* result;
        int caret;
    };
    const Case cases[] = {
        {L"", 0, 0, L"https://orvantel.com/my/sales.team", true, true, L"sales.team", 10},
        {L"", 0, 0, L"HTTPS://www.Orvantel.com/my/Sales.Team?from=mail", true, true, L"sales.team", 10},
        {L"", 0, 0, L"https://join.orvantel.com/j/1234567890?pwd=abc", false, true, L"123-4567-890", 12},
        {L"", 0, 0, L"123", false, true, L"123-", 4},
        {L"", 0, 0, L"123 4567 890", false, true, L"123-4567-890", 12},
        {L"", 0, 0, L"1234567890123", false, false, L"", 0},
        {L"123-", 4, 4, L"4567", false, true, L"123-4567-", 9},
        {L"123-4567-89", 4, 8, L"1", false, true, L"123-189", 5},
        {L"123-4567-89", 11, 11, L"012", false, false, L"", 0},
        {L"", 0, 0, L"sales", false, true, L"", 0},
    };
    for (const Case& c : cases)
    {
        CMeetingNumberText rules;
        rules.supportVanityUrl = true;
        // Only the "sales" row runs without personal link support: the mode stays number, its
        // letters are filtered out and the paste is accepted as an empty text.
        if (std::wstring(c.clip) == L"sales")
            rules.supportVanityUrl = false;
        const auto result = rules.Paste(c.text, c.selStart, c.selEnd, c.clip);
        EXPECT_EQ(c.changed, result.changed) << c.clip;
        // The mode is checked even for dropped pastes, because Paste picks it before the length
        // check.
        EXPECT_EQ(c.vanity, rules.vanityUrl) << c.clip;
        if (!c.changed)
            continue;
        EXPECT_EQ(std::wstring(c.result), result.text) << c.clip;
        EXPECT_EQ(c.caret, result.caret) << c.clip;
    }

    CMeetingNumberText seven;
    seven.defaultMaxNumberLength = 7;
    // Pasting groups these digits 3-3-1, where typing the same digits gives 123-4567.
    EXPECT_EQ(std::wstring(L"123-456-7"), seven.Paste(L"", 0, 0, L"1234567").text);

    // A personal link without a name selects a number; its digits-free rest leaves the field empty.
    CMeetingNumberText bare;
    bare.supportVanityUrl = true;
    // The rules start in personal link mode to show that a bare marker switches back.
    bare.vanityUrl = true;
    const auto result = bare.Paste(L"", 0, 0, L"https://orvantel.com/my/");
    EXPECT_FALSE(bare.vanityUrl);
    // The switch restores the default number limit.
    EXPECT_EQ(11, bare.maxNumberLength);
    EXPECT_EQ(std::wstring(), result.text);
}

TEST(MeetingNumberText, NewTextChoosesTheMode)
{
    CMeetingNumberText rules;
    rules.supportVanityUrl = true;
    rules.ChooseModeForText(L"sales.team");
    EXPECT_TRUE(rules.vanityUrl);
    // An empty text leaves the mode as it was.
    rules.ChooseModeForText(L"");
    EXPECT_TRUE(rules.vanityUrl);
    rules.ChooseModeForText(L"https://orvantel.com/j/1");
    EXPECT_FALSE(rules.vanityUrl);
    rules.ChooseModeForText(L"sales");
    EXPECT_TRUE(rules.vanityUrl);
    rules.ChooseModeForText(L"9");
    EXPECT_FALSE(rules.vanityUrl);
}
