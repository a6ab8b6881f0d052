/*
 * Tests the JSON helpers: the Read* converters on each jsoncpp type, FindMember, the lenient
 * ParseJson, the strict ParseJsonDocument with its nesting limit, and the compact and styled
 * writers. Parse tests start from a value of 7 and check it is untouched after a refusal. Writer
 * tests pin the exact output text, including member order, escaping and the final line feed.
 */
#include "records/JsonText.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/RecordsTestSupport.h"

namespace
{

// EXPECT_TRUE marks the test failed on a bad text but still returns the value, so later checks run
// and report too.
Json::Value Parsed(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(ParseJson(text, value)) << text;
    return value;
}

// Each value is the only member "v" of a parsed object, so it carries jsoncpp's own type for the text.
Json::Value V(const std::string& json)
{
    return Parsed("{\"v\":" + json + "}")["v"];
}

TEST(JsonText, ReadersConvertWhereJsoncppWouldThrow)
{
    // One row per JSON text: the bool and text it reads as, and whether and to what it reads as
    // int64_t and int. For example "2.5" reads as int64_t 2 but is refused as int, while
    // "274877906944" fits only int64_t.
    const struct
    {
        const char* json;
        bool asBool;
        const wchar_t* asText;
        bool hasInt64;
        int64_t asInt64;
        bool hasInt;
        int asInt;
    } cases[] = {
        {"null", false, L"", false, 0, false, 0},
        {"true", true, L"true", true, 1, false, 0},
        {"false", false, L"false", true, 0, false, 0},
        {"0", false, L"0", true, 0, true, 0},
        {"-7", true, L"-7", true, -7, true, -7},
        {"274877906944", true, L"274877906944", true, int64_t{1} << 38, false, 0},
        {"18446744073709551615", true, L"18446744073709551615", true, -1, false, 0},
        {"2.0", true, L"2", true, 2, true, 2},
        {"2.5", true, L"2.5", true, 2, false, 0},
        {"274877906944.0", true, L"274877906944", true, int64_t{1} << 38, false, 0},
        {"2.5e20", true, L"2.5e+20", false, 0, false, 0},
        {"\"\"", false, L"", false, 0, false, 0},
        {"\"0\"", true, L"0", false, 0, false, 0},
        {"\"caf\xC3\xA9\"", true, L"caf\u00E9", false, 0, false, 0},
        {"[]", false, L"", false, 0, false, 0},
        {"[0]", true, L"", false, 0, false, 0},
        {"{}", false, L"", false, 0, false, 0},
        {"{\"a\":1}", true, L"", false, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        const Json::Value value = V(c.json);
        EXPECT_EQ(c.asBool, ReadBool(value));
        EXPECT_EQ(std::wstring(c.asText), W(ReadText(value)));
        // 99 is a sentinel: a refused read must leave the output unchanged, which the next check
        // proves.
        int64_t word = 99;
        EXPECT_EQ(c.hasInt64, ReadInt64(value, word));
        EXPECT_EQ(c.hasInt64 ? c.asInt64 : 99, word);
        int number = 99;
        EXPECT_EQ(c.hasInt, ReadInt(value, number));
        EXPECT_EQ(c.hasInt ? c.asInt : 99, number);
        CMyString text(L"kept");
        // ReadString takes strings only. For every other type the text keeps "kept", whereas
        // ReadText converts numbers and booleans.
        EXPECT_EQ(value.isString(), ReadString(value, text));
        EXPECT_EQ(value.isString() ? std::wstring(c.asText) : L"kept", W(text));
    }
}

TEST(JsonText, FindMemberOnlyLooksIntoObjects)
{
    const Json::Value root = Parsed(R"({"a":{"b":[1,2]},"n":null})");
    ASSERT_NE(nullptr, FindMember(root, "a"));
    EXPECT_NE(nullptr, FindMember(*FindMember(root, "a"), "b"));
    // Presence is by key, not by value: a member holding null is still found.
    EXPECT_NE(nullptr, FindMember(root, "n")) << "a null member is present";
    EXPECT_EQ(nullptr, FindMember(root, "missing"));
    EXPECT_EQ(nullptr, FindMember(root, nullptr));
    // Arrays, strings, numbers, null and booleans have no members, so each gives null.
    for (const char* other : {"[1]", "\"a\"", "1", "null", "true"})
        EXPECT_EQ(nullptr, FindMember(V(other), "a")) << other;
}

TEST(JsonText, ParseRefusesBadTextsWithoutThrowing)
{
    // 5000 nested arrays are refused by the lenient reader too, without throwing.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const std::string refused[] = {"", "{", "{\"a\":}", "[1,]", "nul", "\"open", deep};
    for (const std::string& text : refused)
    {
        Json::Value value(7);
        EXPECT_FALSE(ParseJson(text, value)) << text.substr(0, 20);
        EXPECT_EQ(7, value.asInt()) << "unchanged";
    }
    // ParseJson accepts a leading comment and ignores trailing text. ParseJsonDocument below
    // refuses both.
    EXPECT_EQ(1, Parsed("// note\n{\"a\":1} trailing").get("a", 0).asInt());
    Json::Value value;
    // The wide-text overload yields the same value, so é read back through ReadText matches the
    // wide literal.
    EXPECT_TRUE(ParseJson(CMyString(L"{\"s\":\"caf\u00E9\"}"), value));
    EXPECT_EQ(L"caf\u00E9", W(ReadText(value["s"])));
}

// Members come out in byte order, so "B" precedes "a". Non-ASCII stays raw UTF-8, and escapes
// inside strings are kept.
TEST(JsonText, CompactWriterSortsMembersKeepsUtf8AndEndsWithLineFeed)
{
    Json::Value root(Json::objectValue);
    root["b"] = 1;
    root["a"] = Json::Value(Json::arrayValue);
    root["a"].append(1);
    root["a"].append("x\"y\n");
    root["c"]["z"] = Json::Value();
    root["c"]["y"] = "caf\xC3\xA9";
    root["B"] = true;
    root["e"] = Json::Value(Json::objectValue);
    const std::string expected =
        "{\"B\":true,\"a\":[1,\"x\\\"y\\n\"],\"b\":1,\"c\":{\"y\":\"caf\xC3\xA9\",\"z\":null},"
        "\"e\":{}}\n";
    EXPECT_EQ(expected, WriteCompactJson(root));
    EXPECT_EQ(Utf8Text(expected).GetString(), W(WriteCompactJsonText(root)));

    Json::Value longArray(Json::arrayValue);
    for (int i = 0; i < 40; ++i)
        longArray.append("item");
    const std::string written = WriteCompactJson(longArray);
    // The only line feed is the last character, and no spaces are written, even for 40 entries.
    EXPECT_EQ(written.size() - 1, written.find('\n')) << "long arrays stay on the line";
    EXPECT_EQ(std::string::npos, written.find(' '));
    EXPECT_EQ("null\n", WriteCompactJson(Json::Value()));
}

TEST(JsonText, StyledWriterIndentsSortsMembersKeepsUtf8AndEndsWithLineFeed)
{
    Json::Value root(Json::objectValue);
    root["subject"] = "caf\xC3\xA9";
    root["duration"] = "30";
    root["recurrence"] = false;
    root["rooms"] = Json::Value(Json::arrayValue);
    root["rooms"].append(Json::Value(Json::objectValue));
    root["rooms"][0]["displayName"] = "Room A";
    root["numbers"] = Json::Value(Json::arrayValue);
    root["numbers"].append(1);
    root["numbers"].append(2);
    const std::string expected = "{\n"
                                 "   \"duration\" : \"30\",\n"
                                 "   \"numbers\" : [ 1, 2 ],\n"
                                 "   \"recurrence\" : false,\n"
                                 "   \"rooms\" : [\n"
                                 "      {\n"
                                 "         \"displayName\" : \"Room A\"\n"
                                 "      }\n"
                                 "   ],\n"
                                 "   \"subject\" : \"caf\\u00e9\"\n"
                                 "}\n";
    EXPECT_EQ(expected, WriteStyledJson(root));
    EXPECT_EQ(Utf8Text(expected).GetString(), W(WriteStyledJsonText(root)));
    Json::Value parsed;
    // Parsing the styled text gives a value equal to the original, so the escaping loses nothing.
    ASSERT_TRUE(ParseJson(WriteStyledJson(root), parsed));
    EXPECT_EQ(root, parsed);
    EXPECT_EQ("null\n", WriteStyledJson(Json::Value()));
}

} // namespace

// ParseJsonDocument takes exactly one value with optional surrounding whitespace. It refuses
// comments, trailing text or values, trailing commas, duplicate keys, three malformed UTF-8
// strings, and nesting past kMaxJsonDocumentDepth.
TEST(JsonText, DocumentParseTakesOneCleanValueOnly)
{
    // atLimit nests exactly kMaxJsonDocumentDepth arrays and is taken; tooDeep wraps one more and
    // is refused.
    const std::string atLimit = std::string(kMaxJsonDocumentDepth, '[') + std::string(kMaxJsonDocumentDepth, ']');
    const std::string tooDeep = "[" + atLimit + "]";
    const std::string taken[] = {"{\"a\":1}", "{\"url\":\"https://x/y\\\"/*\"}", " [1,2] \r\n", "5", "\"s\"", "{\"s\":\"caf\xC3\xA9\"}", atLimit};
    for (const std::string& text : taken)
    {
        Json::Value value;
        EXPECT_TRUE(ParseJsonDocument(text, value)) << text.substr(0, 20);
    }
    const std::string refused[] = {"",
                                   "{",
                                   "{\"a\":1} trailing",
                                   "{\"a\":1}{}",
                                   "// note\n{\"a\":1}",
                                   "{\"a\":1 /* note */}",
                                   "{/* note */\"a\":1}",
                                   "{\"a\":1, // note\n\"b\":2}",
                                   "{\"a\":1,}",
                                   "{\"a\":1,\"a\":2}",
                                   "{\"s\":\"\xC3\"}",
                                   "{\"s\":\"\xFF\xFE\"}",
                                   "{\"s\":\"\xED\xA0\x80\"}",
                                   tooDeep,
                                   std::string(100000, '[')};
    for (const std::string& text : refused)
    {
        Json::Value value(7);
        EXPECT_FALSE(ParseJsonDocument(text, value)) << text.substr(0, 20);
        EXPECT_EQ(7, value.asInt()) << "unchanged";
    }
    Json::Value value;
    EXPECT_TRUE(ParseJsonDocument(CMyString(L"{\"s\":\"caf\u00E9\"}"), value));
    EXPECT_EQ(L"caf\u00E9", W(ReadText(value["s"])));
}

namespace
{
// One container around a text: an array, or an object holding it as its member (empty without it).
std::string InArray(const std::string& inside)
{
    return "[" + inside + "]";
}

std::string InObject(const std::string& inside)
{
    return inside.empty() ? std::string("{}") : "{\"a\":" + inside + "}";
}
} // namespace

// "Nested 64 deep" counts arrays and objects only: 64 are taken and 65 refused, whatever the innermost
// holds (nothing, a number, a string full of brackets) and whether they are arrays or objects.
TEST(JsonText, DocumentParseTakesAtMostTheMaximumOfNestedContainers)
{
    // Each kind wraps a text in one more container. The level lets the mixed kind alternate: level
    // 0 is an array, level 1 an object, and so on.
    const struct
    {
        const char* name;
        std::string (*container)(const std::string& inside, int level); // level 0: the innermost
    } kinds[] = {
        {"arrays", [](const std::string& inside, int) { return InArray(inside); }},
        {"objects", [](const std::string& inside, int) { return InObject(inside); }},
        {"arrays and objects in turn",
         [](const std::string& inside, int level) { return level % 2 ? InObject(inside) : InArray(inside); }},
    };
    // Brackets inside a string must not count as nesting, and an empty innermost makes the first
    // container empty ("[]" or "{}").
    const char* const innermost[] = {"", "1", "\"[[[{{{\""};
    for (const auto& kind : kinds)
    {
        for (const char* inside : innermost)
        {
            // One below, at, and one past the limit, so both edges are checked for every kind and
            // content.
            for (int depth : {kMaxJsonDocumentDepth - 1, kMaxJsonDocumentDepth, kMaxJsonDocumentDepth + 1})
            {
                // Built from the inside out. For example, arrays at depth 2 holding "1" give
                // "[[1]]", and objects give {"a":{"a":1}}.
                std::string text = inside;
                for (int level = 0; level < depth; ++level)
                    text = kind.container(text, level);
                Json::Value value(7);
                EXPECT_EQ(depth <= kMaxJsonDocumentDepth, ParseJsonDocument(text, value))
                    << kind.name << ", " << depth << " deep, holding [" << inside << "]";
            }
        }
    }
}
