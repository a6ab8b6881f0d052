/*
 * Runs table cases through WidenText and ToWide, and fixed cases through NarrowText and FromWide,
 * checking each result and its output. Output starts as "kept", so each case shows whether a call
 * replaced or left its output.
 */
#include "support/TextConversion.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct WidenCase
{
    const char* name;
    UINT codePage;
    const char* bytes;
    // -1 means the bytes end at their NUL; a count takes exactly that many bytes, NULs included.
    int length;
    DWORD flags;
    bool converts;
    std::wstring expected;
};

TEST(TextConversionTest, WidenAnswersAlikeForEveryInput)
{
    // The strict invalid case expects "kept": a failed conversion leaves the output untouched. The
    // lenient one replaces the bad byte with U+FFFD. A null input succeeds with empty output.
    const WidenCase cases[] = {
        {"null", CP_UTF8, nullptr, -1, 0, true, L""},
        {"empty", CP_UTF8, "", -1, 0, true, L""},
        {"zero length", CP_UTF8, "abc", 0, 0, true, L""},
        {"utf-8", CP_UTF8, "caf\xc3\xa9", -1, 0, true, L"caf\u00e9"},
        {"counted with a NUL", CP_UTF8, "a\0b", 3, 0, true, std::wstring(L"a\0b", 3)},
        {"counted, stops short", CP_UTF8, "abcdef", 2, 0, true, L"ab"},
        {"invalid utf-8, strict", CP_UTF8,
         "a\xff"
         "b",
         -1, MB_ERR_INVALID_CHARS, false, L"kept"},
        {"invalid utf-8, lenient", CP_UTF8,
         "a\xff"
         "b",
         -1, 0, true, L"a\ufffdb"},
        {"ansi ascii", CP_ACP, "plain", -1, 0, true, L"plain"},
    };
    for (const WidenCase& c : cases)
    {
        std::wstring out = L"kept";
        EXPECT_EQ(c.converts, WidenText(c.codePage, c.bytes, c.length, out, c.flags)) << c.name;
        EXPECT_EQ(c.expected, out) << c.name;
        // ToWide takes no length or flags, so it is compared only on cases that use -1 and no
        // flags.
        if (c.length == -1 && c.flags == 0)
        {
            EXPECT_EQ(c.expected, ToWide(c.codePage, c.bytes)) << c.name;
        }
    }
    EXPECT_EQ(L"", ToWide(CP_UTF8, nullptr));
}

TEST(TextConversionTest, NarrowAnswersAlikeForEveryInput)
{
    std::string out = "kept";
    EXPECT_TRUE(NarrowText(CP_UTF8, nullptr, -1, out));
    EXPECT_EQ("", out);
    EXPECT_TRUE(NarrowText(CP_UTF8, L"caf\u00e9", -1, out));
    EXPECT_EQ("caf\xc3\xa9", out);
    // A count of 3 carries the embedded NUL through.
    EXPECT_TRUE(NarrowText(CP_UTF8, L"a\0b", 3, out));
    EXPECT_EQ(std::string("a\0b", 3), out);
    EXPECT_EQ("caf\xc3\xa9", FromWide(CP_UTF8, L"caf\u00e9"));
    EXPECT_EQ("", FromWide(CP_UTF8, L""));

    // Round trip of text outside the basic plane.
    const std::wstring wide = L"\U0001F600 x";
    std::wstring back;
    ASSERT_TRUE(WidenText(CP_UTF8, FromWide(CP_UTF8, wide.c_str()).c_str(), -1, back));
    EXPECT_EQ(wide, back);
}

} // namespace
