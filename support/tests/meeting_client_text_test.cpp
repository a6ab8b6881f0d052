// The request parameter list and the text helpers of the meeting-client access functions; nothing
// here looks at the installation or the client's window.
#include "support/MeetingClient.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The parameter list of the access state is shared: each test starts from an empty request.
class MeetingClientParamTest : public testing::Test
{
protected:
    // The state is reset on both sides, so leftover parameters cannot reach another test even if
    // this one stops early.
    void SetUp() override { CPluginImpHelper::Instance().ResetRequest(); }
    void TearDown() override { CPluginImpHelper::Instance().ResetRequest(); }
};

TEST_F(MeetingClientParamTest, ActionWordsSetTheActionCode)
{
    struct Case
    {
        const char* value;
        int code;
    };
    // Only the exact lowercase words map to codes 1 to 5. "Join" shows the match is
    // case-sensitive, and an unknown word gives 0.
    const Case cases[] = {{"join", 1},    {"start", 2}, {"launch", 3}, {"schedule", 4},
                          {"profile", 5}, {"Join", 0},  {"delete", 0}};
    CPluginImpHelper& state = CPluginImpHelper::Instance();
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.value);
        state.ResetRequest();
        // The value comes first and the key second. The stored value is kept exactly as given.
        AddParam(item.value, "action");
        EXPECT_EQ(item.code, state.GetActionCode());
        ASSERT_NE(nullptr, GetParamValue("action"));
        EXPECT_STREQ(item.value, GetParamValue("action"));
    }
    // Another key with an action word leaves the code alone.
    state.ResetRequest();
    // Only the "action" key sets the code.
    AddParam("join", "mode");
    EXPECT_EQ(0, state.GetActionCode());
}

TEST_F(MeetingClientParamTest, KeysAreUniqueAndValuesAreHeldWhole)
{
    AddParam("1", "confno");
    AddParam("x", "pwd");
    // A repeated key replaces its value in place, so confno stays at index 0 with "2" and the list
    // keeps 2 entries.
    AddParam("2", "confno");
    PluginParamList* list = CPluginImpHelper::Instance().GetParamList();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2u, list->size());
    EXPECT_EQ("confno", (*list)[0].key);
    EXPECT_EQ("2", (*list)[0].value);

    // Values of 5000 bytes are stored without truncation, both as a new key and when replacing the
    // existing pwd.
    const std::string longValue(5000, 'v');
    AddParam(longValue.c_str(), "uname");
    AddParam(longValue.c_str(), "pwd");
    EXPECT_EQ(longValue, GetParamValue("uname"));
    EXPECT_EQ(longValue, GetParamValue("pwd"));

    // A null value sets the key to an empty string. A null key fails, and so does a null value for
    // a key that is absent.
    EXPECT_TRUE(SetParamValue(nullptr, list, "pwd"));
    EXPECT_STREQ("", GetParamValue("pwd"));
    EXPECT_FALSE(SetParamValue("v", list, nullptr));
    EXPECT_FALSE(SetParamValue(nullptr, list, "absent"));
    // A key of 127 characters is accepted and one of 128 is refused.
    EXPECT_TRUE(SetParamValue("v", list, std::string(127, 'k').c_str()));
    EXPECT_FALSE(SetParamValue("v", list, std::string(128, 'k').c_str()));

    // FindParam returns -1 for a null key, the index of a match, or the list size when nothing
    // matches. "PWD" shows that keys are compared case-sensitively.
    EXPECT_EQ(-1, FindParam(list, nullptr));
    EXPECT_EQ(1, FindParam(list, "pwd"));
    EXPECT_EQ(static_cast<int>(list->size()), FindParam(list, "absent"));
    EXPECT_EQ(static_cast<int>(list->size()), FindParam(list, "PWD"));
}

TEST_F(MeetingClientParamTest, EveryAccessStartsAFreshRequest)
{
    AddParam("schedule", "action");
    AddParam("123", "confno");
    std::string path;
    // The call's result is ignored; the call is made only because it resets the request.
    PluginGetInstallPath(path); // installed or not, the request being built is dropped
    EXPECT_EQ(nullptr, CPluginImpHelper::Instance().GetParamList());
    EXPECT_EQ(0, CPluginImpHelper::Instance().GetActionCode());
    EXPECT_EQ(nullptr, GetParamValue("confno"));
    // HasNoMeetingId holds on an empty request and stops holding once a confid is present.
    EXPECT_TRUE(HasNoMeetingId());
    AddParam("7", "confid");
    EXPECT_FALSE(HasNoMeetingId());
}

TEST(MeetingClientTextTest, UrlEncoding)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    // Letters, digits and "-", "." and "_" pass unchanged, and every other byte, including "~" and
    // NUL, becomes "%" plus two lowercase hex digits. Decoding restores the input exactly,
    // including the embedded NUL.
    const Case cases[] = {
        {"AZaz09-._", "AZaz09-._"},
        {"a;b c", "a%3bb%20c"},
        {"\xe9", "%e9"},
        {"~", "%7e"},
        {"{\"k\":1}", "%7b%22k%22%3a1%7d"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const Case& item : cases)
    {
        EXPECT_EQ(item.out, UrlEncode(item.in)) << item.in;
        EXPECT_EQ(item.in, UrlDecode(item.out.c_str())) << item.out;
    }
    // Malformed escapes are kept literally, and a null input decodes to an empty string.
    EXPECT_EQ("%zz%4", UrlDecode("%zz%4"));
    EXPECT_EQ("", UrlDecode(nullptr));
}

TEST(MeetingClientTextTest, SplitStringKeepsEmptyPieces)
{
    struct Case
    {
        std::string text;
        std::string separators;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"4;123;", ";", {"4", "123", ""}}, {"", ";", {""}},           {";;", ";", {"", "", ""}},
        {"a.b,c", ".,", {"a", "b", "c"}},  {"plain", ";", {"plain"}},
    };
    for (const Case& item : cases)
    {
        // The vector is pre-filled to show that SplitString appends its pieces rather than
        // replacing the contents.
        std::vector<std::string> pieces = {"kept"};
        SplitString(item.text, item.separators, pieces);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), item.pieces.begin(), item.pieces.end());
        EXPECT_EQ(expected, pieces) << item.text;
    }
}

TEST(MeetingClientTextTest, UrlParts)
{
    std::string scheme, host, path, query;
    // The scheme comes before "://", the host runs to the next "/" or "?", the path is returned
    // without its leading "/", and the query follows "?".
    ASSERT_TRUE(
        SplitUrl("kivoov://win.launch/a/b?action=join&confno=12&uname=A%20B", &scheme, &host, &path, &query));
    EXPECT_EQ("kivoov", scheme);
    EXPECT_EQ("win.launch", host);
    EXPECT_EQ("a/b", path);
    EXPECT_EQ("action=join&confno=12&uname=A%20B", query);
    ASSERT_TRUE(SplitUrl("kivoov://win.launch?x=1", &scheme, &host, &path, &query));
    EXPECT_EQ("win.launch", host);
    EXPECT_EQ("", path);
    EXPECT_FALSE(SplitUrl("no scheme here", &scheme, &host, &path, &query));
    EXPECT_FALSE(SplitUrl(nullptr, &scheme, &host, &path, &query));
    // A URL of 1104 characters is refused.
    EXPECT_FALSE(SplitUrl(("a://" + std::string(1100, 'x')).c_str(), &scheme, &host, &path, &query));

    std::string value;
    // Values are URL-decoded, and an empty value still counts as found.
    EXPECT_TRUE(GetUrlQueryValue("uname", "action=join&uname=A%20B&x=", value));
    EXPECT_EQ("A B", value);
    EXPECT_TRUE(GetUrlQueryValue("x", "action=join&uname=A%20B&x=", value));
    EXPECT_EQ("", value);
    // Only a whole member matches: "id" is not the end of "uid".
    EXPECT_TRUE(GetUrlQueryValue("id", "uid=7&id=8", value));
    EXPECT_EQ("8", value);
    EXPECT_FALSE(GetUrlQueryValue("id", "uid=7", value));
    // A name of 31 characters is refused.
    EXPECT_FALSE(GetUrlQueryValue(std::string(31, 'k').c_str(), "a=1", value));
    std::string longValue(3000, 'v');
    // A 3000-character value comes back whole.
    EXPECT_TRUE(GetUrlQueryValue("long", ("long=" + longValue).c_str(), value));
    EXPECT_EQ(longValue, value);
}

TEST(MeetingClientTextTest, VersionTests)
{
    struct Case
    {
        const char* version;
        bool above;
    };
    // Only versions above 3.7.40856 count. A two-part version such as "3.7" and an empty string
    // are both false.
    const Case cases[] = {{"3.7.40856", false}, {"3.7.40857", true},  {"3.8.0", true}, {"4.0.0", true},
                          {"3.6.50000", false}, {"2.9.99999", false}, {"3.7", false},  {"", false}};
    for (const Case& item : cases)
    {
        EXPECT_EQ(item.above, IsClientVersionAbove(item.version)) << item.version;
        // The newer-client capability gives the same answer as IsClientVersionAbove for every
        // case.
        EXPECT_EQ(item.above, HasCapability(PluginCapabilityNewerClient, item.version)) << item.version;
    }
    EXPECT_FALSE(IsClientVersionAbove(nullptr));
    EXPECT_TRUE(HasCapability(PluginCapabilityInstallFolder, "1.0.0"));
    // The flag 0x01 reports false even for a high version.
    EXPECT_FALSE(HasCapability(0x01, "9.9.9"));
}

TEST(MeetingClientTextTest, ProgramFilesX86Prefix)
{
    char folder[MAX_PATH + 1] = {};
    ASSERT_TRUE(
        SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILESX86, nullptr, SHGFP_TYPE_CURRENT, folder)));
    // The folder is lowercased before the check, which must still accept a path under it.
    std::string lower(folder);
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(IsUnderProgramFilesX86((lower + "\\Orvantel\\x.exe").c_str()));
    EXPECT_FALSE(IsUnderProgramFilesX86("C:\\Users\\x.exe"));
    EXPECT_FALSE(IsUnderProgramFilesX86(nullptr));
}

TEST(MeetingClientTextTest, Conversions)
{
    std::string utf8;
    EXPECT_TRUE(WideToUtf8(L"caf\u00e9", utf8));
    EXPECT_EQ("caf\xc3\xa9", utf8);
    utf8 = "unchanged";
    // Empty and null inputs return false and leave the output untouched.
    EXPECT_FALSE(WideToUtf8(L"", utf8));
    EXPECT_FALSE(WideToUtf8(nullptr, utf8));
    EXPECT_EQ("unchanged", utf8);

    std::wstring wide;
    EXPECT_TRUE(Utf8ToWide("caf\xc3\xa9", wide));
    EXPECT_EQ(L"caf\u00e9", wide);
    // An empty UTF-8 string likewise returns false and keeps the previous wide result.
    EXPECT_FALSE(Utf8ToWide("", wide));
    EXPECT_EQ(L"caf\u00e9", wide);

    EXPECT_EQ(L"abc", AnsiToWide("abc"));
    EXPECT_EQ("abc", WideToAnsi(L"abc"));
    EXPECT_EQ("abc", Utf8ToAnsi("abc"));
    // A null ANSI string converts to an empty wide string.
    EXPECT_EQ(L"", AnsiToWide(nullptr));
}

} // namespace
