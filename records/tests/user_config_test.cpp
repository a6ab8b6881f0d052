/*
 * Tests UserConfig, which parses JSON profile text into audio options, a personal meeting id, four
 * default flags, dial-in countries, feature options, upgrade info and a list of bosses. Summary
 * flattens every getter into one line, and kDefaults is that line for an empty object. The tests
 * cover how leniently each key's JSON type is read, that a failed Parse keeps the old state while
 * a successful one starts from defaults, and how bosses are listed and looked up by owner address.
 */
#include "records/UserConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/RecordsTestSupport.h"

namespace
{

// Each item is followed by ";", so an empty list joins to "" and ["US"] joins to "US;", which
// keeps empty and one-item lists apart.
std::string Join(const std::vector<CMyString>& items)
{
    std::string out;
    for (const CMyString& item : items)
        out += item.ToUtf8() + ";";
    return out;
}

// Everything the record answers, in one line.
std::string Summary(const UserConfig& c)
{
    const DialinCountryInfo* d = c.GetDialinCountries();
    const UpgradeLinkInfo u = c.GetUpgradeInfo();
    std::string out;
    out += c.IsThirdPartyAudioEnabled() ? "3rd " : "- ";
    out += std::to_string(c.GetDefaultAudioOption()) + " ";
    out += c.UseRandomPasswordByDefault() ? "random " : "- ";
    out += "[" + c.GetThirdPartyAudioText().ToUtf8() + "] ";
    out += "pmi=" + c.GetPersonalMeetingId().ToUtf8() + " ";
    // The letters J, B, H and P report the four default flags in this fixed order, with "-" for
    // each one that is off.
    out += std::string(c.IsJbhDefault() ? "J" : "-") + (c.IsBothAudioDefault() ? "B" : "-") +
           (c.IsHostVideoDefault() ? "H" : "-") + (c.IsParticipantsVideoDefault() ? "P" : "-") + " ";
    out += "dial=" + d->hash.ToUtf8() + "," + std::to_string(d->includedTollfree) + "," +
           Join(d->selectedCountries) + "," + Join(d->allCountries) + " ";
    out += "features=" + std::to_string(c.GetFeatureOptions()) +
           (c.SupportsDialinCountrySelection() ? "+" : "") + " ";
    out += "upgrade=" + std::to_string(u.isShowUpgradeLink) + "," + u.upgradeLink.ToUtf8() + "," +
           u.contactEmail.ToUtf8() + "," + u.contactName.ToUtf8();
    return out;
}

// No third-party audio, audio option 2, no random password, empty audio text and meeting id, all
// four flags off, empty dial-in data, features 0, and a hidden upgrade link with empty texts.
const char kDefaults[] = "- 2 - [] pmi= ---- dial=,0,, features=0 upgrade=0,,,";

// EXPECT_TRUE records a failure but still returns the config, so one bad case does not stop the
// rest of a table.
UserConfig Parsed(const std::string& json)
{
    UserConfig config;
    EXPECT_TRUE(config.Parse(Utf8Text(json))) << json;
    return config;
}

TEST(UserConfig, FullProfileFillsEveryValue)
{
    const UserConfig config = Parsed(R"({
        "enableThirdPartyAudio": true, "use3rdPartyAsDefaultAudio": true, "useRandomPasswordByDefault": true,
        "thirdPartyAudio": "Call +1 555 0100", "roomMeetingId": 1234567890,
        "bosses": [{"email": "b@example.test", "displayName": "Boss", "pmi": "987"}],
        "userOption": 515396075520,
        "availableDialinCountry": {"hash": "h1", "includedTollfree": true, "selectedCountries": ["US", "FR"],
                                   "allCountries": ["US", "FR", "DE"]},
        "supportFeatureOptions": 1,
        "upgradeInfo": {"isShowUpgradeLink": 1, "upgradeLink": "https://example.test/up",
                        "contactEmail": "admin@example.test", "contactName": "Admin"},
        "proto": "ignored here"})");
    // The audio option is 3 only when third-party audio is enabled and also used as default; the
    // "+" marks dial-in country selection, which features 1 or 3 turn on and 2 does not.
    EXPECT_EQ("3rd 3 random [Call +1 555 0100] pmi=1234567890 JBHP dial=h1,1,US;FR;,US;FR;DE; features=1+ "
              "upgrade=1,https://example.test/up,admin@example.test,Admin",
              Summary(config));
    // The bosses text is the array written back out with its keys sorted and a trailing newline,
    // not in the input's spelling.
    EXPECT_EQ(L"[{\"displayName\":\"Boss\",\"email\":\"b@example.test\",\"pmi\":\"987\"}]\n",
              W(config.GetBossesText()));
    EXPECT_EQ(kDefaults, Summary(Parsed("{}")));
}

// A non-empty string, a non-zero number and a non-empty array count as true, while "" and false do
// not. Text keys accept a number as its digits but ignore an object. The meeting id gives the same
// digits from an integer, a digit string or a whole double, and nothing from a bool or an array.
TEST(UserConfig, KeysAreReadLeniently)
{
    const struct
    {
        const char* json;
        const char* summary;
    } cases[] = {
        {R"({"enableThirdPartyAudio":true,"use3rdPartyAsDefaultAudio":false})",
         "3rd 2 - [] pmi= ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"enableThirdPartyAudio":false,"use3rdPartyAsDefaultAudio":true})", kDefaults},
        {R"({"enableThirdPartyAudio":"yes","use3rdPartyAsDefaultAudio":2})",
         "3rd 3 - [] pmi= ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"enableThirdPartyAudio":"","useRandomPasswordByDefault":[1]})",
         "- 2 random [] pmi= ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"thirdPartyAudio":42})", "- 2 - [42] pmi= ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"thirdPartyAudio":{"a":1}})", kDefaults},
        // The personal meeting number: the same text from a number and from a string of its digits.
        {R"({"roomMeetingId":98765432101})",
         "- 2 - [] pmi=98765432101 ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"roomMeetingId":"98765432101"})",
         "- 2 - [] pmi=98765432101 ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"roomMeetingId":98765432101.0})",
         "- 2 - [] pmi=98765432101 ---- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"roomMeetingId":true})", kDefaults},
        {R"({"roomMeetingId":[1]})", kDefaults},
        // Default option bits lie above bit 31.
        {R"({"userOption":274877906944})", "- 2 - [] pmi= J--- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"userOption":274877906944.0})", "- 2 - [] pmi= J--- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"userOption":240518168576})", "- 2 - [] pmi= -BHP dial=,0,, features=0 upgrade=0,,,"},
        {R"({"userOption":7})", kDefaults},
        {R"({"userOption":-1})", kDefaults},
        {R"({"userOption":4294967295})", kDefaults},
        {R"({"userOption":-274877906944})", "- 2 - [] pmi= J--- dial=,0,, features=0 upgrade=0,,,"},
        {R"({"userOption":18446744073709551615})", "- 2 - [] pmi= JBHP dial=,0,, features=0 upgrade=0,,,"},
        {R"({"userOption":"274877906944"})", kDefaults},
        {R"({"userOption":1e300})", kDefaults},
        // Feature options through the numeric conversion; other types give none.
        {R"({"supportFeatureOptions":3.0})", "- 2 - [] pmi= ---- dial=,0,, features=3+ upgrade=0,,,"},
        {R"({"supportFeatureOptions":2})", "- 2 - [] pmi= ---- dial=,0,, features=2 upgrade=0,,,"},
        {R"({"supportFeatureOptions":true})", "- 2 - [] pmi= ---- dial=,0,, features=1+ upgrade=0,,,"},
        {R"({"supportFeatureOptions":"1"})", kDefaults},
        {R"({"supportFeatureOptions":{}})", kDefaults},
        // The link flag only as an integer, the texts only as strings.
        {R"({"upgradeInfo":{"isShowUpgradeLink":"1","upgradeLink":5,"contactName":"N"}})",
         "- 2 - [] pmi= ---- dial=,0,, features=0 upgrade=0,,,N"},
        {R"({"upgradeInfo":{"isShowUpgradeLink":1.5}})", kDefaults},
        {R"({"upgradeInfo":[1]})", kDefaults},
        {R"({"availableDialinCountry":{"hash":7,"includedTollfree":"x","selectedCountries":"US","allCountries":["DE",3]}})",
         "- 2 - [] pmi= ---- dial=7,1,,DE;3; features=0 upgrade=0,,,"},
        {R"({"availableDialinCountry":"all"})", kDefaults},
    };
    // Option words are read only from numbers: a digit string or 1e300 leaves every flag off.
    // Negative values and the 64-bit maximum act as their 64-bit patterns, and values that fit in
    // 32 bits set no flag. Dial-in lists ignore a plain string and keep number entries as text.
    for (const auto& c : cases)
        EXPECT_EQ(c.summary, Summary(Parsed(c.json))) << c.json;
}

// The starting config holds values in several groups, so a partial reset would show up in before.
TEST(UserConfig, FailedParseChangesNothingAndParseResetsEverything)
{
    UserConfig config =
        Parsed(R"({"enableThirdPartyAudio":true,"use3rdPartyAsDefaultAudio":true,"roomMeetingId":"5",
        "availableDialinCountry":{"hash":"h"},"upgradeInfo":{"isShowUpgradeLink":1},"bosses":[]})");
    const std::string before = Summary(config);
    for (const char* text : {"", "{", "not json", "[1,]"})
    {
        EXPECT_FALSE(config.Parse(Utf8Text(text))) << text;
        EXPECT_EQ(before, Summary(config)) << text;
    }
    EXPECT_TRUE(config.Parse(CMyString(L"{\"thirdPartyAudio\":\"t\"}")));
    EXPECT_EQ("- 2 - [t] pmi= ---- dial=,0,, features=0 upgrade=0,,,", Summary(config));
    // An object without "bosses" gives empty bosses text, not the earlier "[]".
    EXPECT_EQ(L"", W(config.GetBossesText()));
    EXPECT_TRUE(config.Parse(CMyString(L"[1]"))) << "a document that is no object has no keys";
    EXPECT_EQ(kDefaults, Summary(config));

    config = Parsed(R"({"roomMeetingId":"5"})");
    // Reset returns a parsed config to the same defaults that an empty object gives.
    config.Reset();
    EXPECT_EQ(kDefaults, Summary(config));
}

// The pmi is appended with no separator, so "Bob<...>123456789" means pmi 123456789, and a missing
// pmi leaves nothing after ">".
std::string BossList(const std::vector<BossInfo>& bosses)
{
    std::string out;
    for (const BossInfo& b : bosses)
        out += b.displayName.ToUtf8() + "<" + b.email.ToUtf8() + ">" + b.pmi.ToUtf8() + ";";
    return out;
}

TEST(UserConfig, BossesAreListedByDisplayNameIgnoringCase)
{
    const UserConfig config = Parsed(R"({"bosses":[
        {"email":"zed@example.test","displayName":"zed","pmi":"1"},
        {"email":"anna@example.test","displayName":""},
        "not a boss",
        {"email":"bob@example.test","displayName":"Bob","pmi":123456789},
        {"email":"amy@example.test","displayName":"Amy"}]})");
    std::vector<BossInfo> bosses;
    // Non-object entries are skipped, an empty displayName is replaced by the email, a numeric pmi
    // becomes its digits, and the list is sorted by display name ignoring case: Amy, anna, Bob,
    // zed.
    ASSERT_TRUE(config.GetBosses(bosses));
    EXPECT_EQ("Amy<amy@example.test>;anna@example.test<anna@example.test>;Bob<bob@example.test>123456789;"
              "zed<zed@example.test>1;",
              BossList(bosses));

    for (const char* json :
         {R"({})", R"({"bosses":[]})", R"({"bosses":{"email":"a@b.c"}})", R"({"bosses":["x"]})"})
    {
        // Starts with one element so the check sees that a false result leaves the caller's vector
        // unchanged.
        std::vector<BossInfo> none(1);
        EXPECT_FALSE(Parsed(json).GetBosses(none)) << json;
        EXPECT_EQ(1u, none.size()) << json;
    }
}

TEST(UserConfig, BossIsFoundByAnyOfItsAddresses)
{
    const UserConfig config = Parsed(R"({"bosses":[
        {"email":"first@example.test","displayName":"First"},
        {"email":"main@example.test, Second@Example.test,","displayName":"Second","pmi":"222"},
        {"email":"second@example.test","displayName":"Later duplicate"}]})");
    const struct
    {
        const wchar_t* owners;
        bool found;
        const char* boss;
    } cases[] = {
        {L"[{\"smtp\":\"second@example.test\"}]", true, "Second<second@example.test>222;"},
        {L"[{\"smtp\":\"nobody@example.test\"},{\"smtp\":\"FIRST@example.test\"}]", true,
         "First<FIRST@example.test>;"},
        {L"[{\"smtp\":\"main@example.test\"},{\"smtp\":\"first@example.test\"}]", true,
         "First<first@example.test>;"},
        {L"[{\"smtp\":\"\"},{}]", false, ""},
        {L"[{\"smtp\":\"nobody@example.test\"}]", false, ""},
        {L"{\"smtp\":\"first@example.test\"}", false, ""},
        {L"", false, ""},
    };
    for (const auto& c : cases)
    {
        BossInfo boss;
        EXPECT_EQ(c.found, config.FindBossByOwner(CMyString(c.owners), boss)) << W(CMyString(c.owners));
        EXPECT_EQ(c.boss, c.found ? BossList({boss}) : std::string()) << W(CMyString(c.owners));
    }
    // A failed lookup must leave the out-parameter as it was.
    BossInfo untouched;
    untouched.email = L"kept";
    EXPECT_FALSE(Parsed("{}").FindBossByOwner(CMyString(L"[{\"smtp\":\"first@example.test\"}]"), untouched));
    EXPECT_EQ(L"kept", W(untouched.email));

    // A copy that parses a new profile must drop the boss list copied from config.
    UserConfig reparsed = config;
    ASSERT_TRUE(reparsed.Parse(CMyString(L"{\"bosses\":[{\"email\":\"other@example.test\"}]}")));
    EXPECT_FALSE(reparsed.FindBossByOwner(CMyString(L"[{\"smtp\":\"first@example.test\"}]"), untouched))
        << "a new profile's list replaces the old one";
}

} // namespace
