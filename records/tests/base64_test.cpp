#include "records/Base64.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/RecordsTestSupport.h"

namespace
{

const int kNotBase64 = -1;

// Decodes into a buffer filled with 0xCC, so a missing terminator or a write past the result shows.
struct SDecoded
{
    int count;
    std::string bytes;
    bool terminated;
};

SDecoded Decode(const std::string& text, int length)
{
    std::string buffer(text.size() + 8, '\xCC');
    const int count = Base64Decode(reinterpret_cast<unsigned char*>(&buffer[0]), text.c_str(), length);
    if (count < 0)
        return {count, std::string(), false};
    const bool untouchedAfter =
        buffer.find_first_not_of('\xCC', static_cast<size_t>(count) + 1) == std::string::npos;
    return {count, buffer.substr(0, static_cast<size_t>(count)), buffer[count] == '\0' && untouchedAfter};
}

TEST(Base64Decode, PaddingDecidesTheLengthOfTheLastGroup)
{
    const struct
    {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTWFu", "ManMan"},
        {"TWFuTQ==", "ManM"},
        {"TWFuTWE", "ManMa"}, // last group of three without padding
        {"TQ", "M"},          // last group of two without padding
        {"AAAA", std::string(3, '\0')},
        {"//79", "\xFF\xFE\xFD"},
        {"TW Fu\r\nTQ\t==", "ManM"}, // blanks and line breaks are skipped
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const SDecoded decoded = Decode(c.text, 0);
        EXPECT_EQ(static_cast<int>(c.bytes.size()), decoded.count);
        EXPECT_EQ(c.bytes, decoded.bytes);
        EXPECT_TRUE(decoded.terminated);
        EXPECT_EQ(decoded.count, Base64Decode(nullptr, c.text, 0)) << "counting only";
    }
}

TEST(Base64Decode, GarbageIsRefusedWithoutWriting)
{
    const char* const cases[] = {
        "TWF!",     // outside the alphabet
        "TW-u",     // the URL-safe alphabet is not this one
        "TQ==TWFu", // data after padding
        "T===",     // three padding characters
        "=TWF",     // padding first
        "TW=u",     // padding inside a group
        "TWFuT",    // a lone last character
        "TWFuT=",   // padding that does not complete the group
        "TWE==",    // one padding character too many
        "\xC3\xA9TWFu",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        std::string buffer(32, '\xCC');
        EXPECT_EQ(kNotBase64, Base64Decode(reinterpret_cast<unsigned char*>(&buffer[0]), text, 0));
        EXPECT_EQ(std::string(32, '\xCC'), buffer);
        EXPECT_EQ(kNotBase64, Base64Decode(nullptr, text, 0));
    }
}

TEST(Base64Decode, LengthLimitsTheTextAndEmbeddedZeroIsGarbage)
{
    EXPECT_EQ("Man", Decode("TWFuTQ==", 4).bytes);
    EXPECT_EQ(kNotBase64, Decode(std::string("TWFu\0TQ==", 9), 9).count);
    EXPECT_EQ(kNotBase64, Base64Decode(nullptr, nullptr, 4));
    EXPECT_EQ(kNotBase64, Base64Decode(nullptr, "TWFu", -1));
    const SDecoded empty = Decode("", 0);
    EXPECT_EQ(0, empty.count);
    EXPECT_TRUE(empty.terminated);
}

TEST(Base64Decode, ReplySizedTextsRoundTrip)
{
    std::string bytes;
    for (int i = 0; i < 3 * 1000 + 2; ++i)
        bytes += static_cast<char>(i * 7);
    for (size_t length : {bytes.size(), bytes.size() - 1, bytes.size() - 2})
    {
        const std::string part = bytes.substr(0, length);
        std::string decoded;
        ASSERT_TRUE(DecodeBase64Text(Base64Text(part), decoded));
        EXPECT_EQ(part, decoded);
    }
}

// The wide-text decoder reads code units, never a narrowed copy: a unit past ASCII whose low byte is
// an alphabet character must not pass for that character.
TEST(DecodeBase64Text, WideTextEdgeCases)
{
    const struct
    {
        const wchar_t* text;
        bool decodes;
        std::string bytes;
    } cases[] = {
        {L"TWFu", true, "Man"},
        {L"TWE=", true, "Ma"},
        {L"TQ==", true, "M"},
        {L"TWE", true, "Ma"},               // last group of three without padding
        {L"TQ", true, "M"},                 // last group of two without padding
        {L"TW Fu\r\nTQ\t==", true, "ManM"}, // blanks and line breaks are skipped
        {L"//79+w==", true, "\xFF\xFE\xFD\xFB"},
        {L"T", false, ""},        // a lone character
        {L"TWFuT", false, ""},    // a lone last character
        {L"TWE==", false, ""},    // one padding character too many
        {L"T===", false, ""},     // three padding characters
        {L"TQ==TWFu", false, ""}, // data after padding
        {L"TW=u", false, ""},     // padding inside a group
        {L"TWF!", false, ""},     // outside the alphabet
        {L"TW-_", false, ""},     // the URL-safe alphabet is not this one
        {L"====", false, ""},
        {L"\u0154WFu", false, ""},      // low byte 'T'
        {L"TWF\u0175", false, ""},      // low byte 'u'
        {L"TW\u013Du", false, ""},      // low byte '='
        {L"TWFu\u0120", false, ""},     // low byte ' ', not a blank
        {L"\uFF34WFu", false, ""},      // full-width 'T'
        {L"\u00A0TWFu", false, ""},     // no-break space is not skipped
        {L"TWFu\U0001F600", false, ""}, // a surrogate pair
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        std::string bytes = "left over";
        EXPECT_EQ(c.decodes, DecodeBase64Text(CMyString(c.text), bytes));
        EXPECT_EQ(c.bytes, bytes);
    }
}

// On ASCII text the wide decoder and the 8-bit one agree, byte for byte and on what they refuse.
TEST(DecodeBase64Text, AgreesWithTheEightBitDecoder)
{
    const char* const texts[] = {
        "TWFu", "TWE=",     "TQ==",  "TWE",   "TQ",   "TW Fu\r\nTQ\t==",     "AAAA", "//79",
        "TWF!", "TQ==TWFu", "TWFuT", "TWE==", "=TWF", "TWFuTWFuTWFuTWFuTWE="};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const SDecoded narrow = Decode(text, 0);
        std::string wide;
        EXPECT_EQ(narrow.count >= 0, DecodeBase64Text(CMyString(text), wide));
        EXPECT_EQ(narrow.bytes, wide);
    }
}

TEST(DecodeBase64Text, EmptyAndGarbageTextsFail)
{
    std::string bytes = "left over";
    EXPECT_FALSE(DecodeBase64Text(CMyString(), bytes));
    EXPECT_TRUE(bytes.empty());
    bytes = "left over";
    EXPECT_FALSE(DecodeBase64Text(CMyString(L"TWFu\u00E9"), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(DecodeBase64Text(CMyString(L"TQ=x"), bytes));
    ASSERT_TRUE(DecodeBase64Text(CMyString(L"TWFu"), bytes));
    EXPECT_EQ("Man", bytes);
}

} // namespace
