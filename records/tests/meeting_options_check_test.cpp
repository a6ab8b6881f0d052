// The one check of a meeting's options, for a meeting fetched and for the options about to be sent:
// each limit of the table admits its limit and refuses one past it, the check of a fetched meeting is
// that same check, and options generated anywhere within the table always pass.
// The limits of the texts are exercised through the window's data as well (options/window/tests).
//
// More generated cases by hand: OV_PROPERTY_SEEDS=<n> runs n seeds, OV_PROPERTY_SEED=<s> one seed
// (testing/PropertyRun.h).

#include "records/JsonText.h"
#include "records/MeetingOptionsCheck.h"
#include "records/ServiceLimits.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testing/ActionTally.h"
#include "testing/PropertyRun.h"
#include "testing/RecordsTestSupport.h"

namespace
{

namespace limits = service_limits;

// Characters of every length the check counts: one byte, one escaped six times as long in JSON, two
// bytes, and a pair of UTF-16 units.
const char* const kCharacters[] = {"a", "\x01", "\xC3\xA9", "\xF0\x9F\x98\x80"};

// UTF-8 text of exactly `units` UTF-16 units, its characters drawn from kCharacters by the pattern.
std::string TextOfUnits(int units, unsigned pattern)
{
    std::string text;
    for (int made = 0; made < units; ++pattern)
    {
        const unsigned pick = pattern % 4;
        const bool pair = pick == 3;
        if (pair && made + 2 > units)
        {
            text += "a";
            ++made;
            continue;
        }
        text += kCharacters[pick];
        made += pair ? 2 : 1;
    }
    return text;
}

CMyString Text(const Json::Value& options)
{
    return Utf8Text(WriteCompactJson(options));
}

Json::Value TrackingField(int id, int label, int offered, int value, unsigned pattern)
{
    Json::Value field(Json::objectValue);
    field["id"] = TextOfUnits(id, pattern);
    field["mtValue"] = TextOfUnits(value, pattern + 1);
    field["required"] = pattern % 2 == 0;
    field["trackingField"] = TextOfUnits(label, pattern + 2);
    field["trackingValue"] = TextOfUnits(offered, pattern + 3);
    return field;
}

Json::Value Fields(size_t count)
{
    Json::Value fields(Json::arrayValue);
    for (size_t i = 0; i < count; ++i)
        fields.append(TrackingField(3, 8, 12, 5, static_cast<unsigned>(i)));
    return fields;
}

Json::Value TextList(size_t count, int units)
{
    Json::Value list(Json::arrayValue);
    for (size_t i = 0; i < count; ++i)
        list.append(TextOfUnits(units, static_cast<unsigned>(i)));
    return list;
}

// A member that is no option, making what is not an option `length` characters of compact JSON.
Json::Value WithOtherText(size_t length)
{
    Json::Value options(Json::objectValue);
    const std::string head = R"({"invitationEmail":")";
    options["invitationEmail"] = std::string(length - head.size() - 2, 'x');
    return options;
}

bool Passes(const CMyString& text, CMyString& reason)
{
    const bool passes = CheckMeetingOptions(text, reason);
    EXPECT_EQ(passes, reason.IsEmpty()) << "a refusal says why, an acceptance says nothing";
    return passes;
}

TEST(MeetingOptionsCheck, EachLimitAdmitsItsLimitAndRefusesOnePast)
{
    struct Case
    {
        const char* name;
        size_t limit;
        Json::Value (*make)(size_t size);
        const wchar_t* named; // in the reason past the limit
    };
    const Case cases[] = {
        {"a meeting's tracking fields", limits::kMeetingTrackingFields,
         [](size_t n) {
             Json::Value options(Json::objectValue);
             options["trackingFields"] = Fields(n);
             return options;
         },
         L"trackingFields"},
        {"a tracking field's label", static_cast<size_t>(limits::kTrackingLabel),
         [](size_t n) {
             Json::Value options(Json::objectValue);
             options["trackingFields"].append(TrackingField(1, static_cast<int>(n), 1, 1, 0));
             return options;
         },
         L"trackingField"},
        {"a tracking field's offered values", static_cast<size_t>(limits::kTrackingOffered),
         [](size_t n) {
             Json::Value options(Json::objectValue);
             options["trackingFields"].append(TrackingField(1, 1, static_cast<int>(n), 1, 0));
             return options;
         },
         L"trackingValue"},
        {"alternative hosts", limits::kAlternateHosts,
         [](size_t n) {
             Json::Value options(Json::objectValue);
             options["alternateHosts"] = TextList(n, 20);
             return options;
         },
         L"alternateHosts"},
        {"selected countries", limits::kDialinCountries,
         [](size_t n) {
             Json::Value options(Json::objectValue);
             options["availableDialinCountry"]["selectedCountries"] = TextList(n, 2);
             return options;
         },
         L"selectedCountries"},
        {"what is not an option", static_cast<size_t>(limits::kMeetingText), &WithOtherText, L"not an option"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMyString reason;
        EXPECT_TRUE(Passes(Text(c.make(c.limit)), reason)) << W(reason);
        EXPECT_FALSE(Passes(Text(c.make(c.limit + 1)), reason));
        EXPECT_NE(-1, reason.Find(c.named)) << W(reason);
        EXPECT_NE(-1, reason.Find(std::to_wstring(c.limit).c_str())) << W(reason);
    }
    CMyString reason;
    const CMyString tooLong(std::wstring(static_cast<size_t>(limits::kOptionsText) + 1, L' ').c_str());
    EXPECT_FALSE(Passes(tooLong, reason));
    EXPECT_NE(-1, reason.Find(std::to_wstring(limits::kOptionsText).c_str())) << W(reason);
}

// Parts of a meeting's options in the forms the service sends and those nobody sends.
TEST(MeetingOptionsCheck, EmptyPartsPassAndOptionsHoldOnlyTheirOwnMembers)
{
    const struct
    {
        const char* text;
        bool passes;
    } cases[] = {
        {R"({"availableDialinCountry":{}})", true},
        {R"({"trackingFields":[{}]})", true},
        {R"({"trackingFields":[],"alternateHosts":[],"restrictJoinDomains":""})", true},
        {R"({"availableDialinCountry":{"hash":"","selectedCountries":[],"allCountries":[]}})", true},
        {R"({"anythingNew":{"of":["any",1,null]}})", true},
        {R"({"trackingFields":[{"id":"f","mtValue":"v","note":"x"}]})", false},
        {R"({"availableDialinCountry":{"hash":"h","region":"EU"}})", false},
        {R"({"availableDialinCountry":null})", false},
    };
    for (const auto& c : cases)
    {
        CMyString reason;
        EXPECT_EQ(c.passes, Passes(CMyString(c.text), reason)) << c.text << ": " << W(reason);
    }
}

// One part of generated options: an option member (or what is not an option) of a size, that is its
// length in characters, or the entries of a list.
struct OptionPart
{
    int kind;
    size_t size;
    unsigned pattern;
};

// The kinds of parts, each with its limit.
struct PartKind
{
    const char* member;
    size_t limit;
};

const PartKind kPartKinds[] = {
    {"thirdPartyAudio", static_cast<size_t>(limits::kThirdPartyAudio)},
    {"meetingPassword", static_cast<size_t>(limits::kPassword)},
    {"scheduleFor", static_cast<size_t>(limits::kEmail)},
    {"restrictJoinDomains", static_cast<size_t>(limits::kJoinDomains)},
    {"alternateHosts", limits::kAlternateHosts},
    {"trackingFields", limits::kMeetingTrackingFields},
    {"selectedCountries", limits::kDialinCountries},
    {"allCountries", limits::kDialinCountries},
    {"hash", static_cast<size_t>(limits::kCountryHash)},
    {"invitationEmail", static_cast<size_t>(limits::kMeetingText) - 22},
};

struct OptionsCase
{
    std::vector<OptionPart> parts;
    // The part put one past its limit; -1: none.
    int pastLimit = -1;
};

Json::Value BuildOptions(const OptionsCase& c)
{
    Json::Value options(Json::objectValue);
    options["enableJBH"] = true;
    options["audioOption"] = 3;
    for (size_t i = 0; i < c.parts.size(); ++i)
    {
        const OptionPart& part = c.parts[i];
        const PartKind& kind = kPartKinds[part.kind];
        const size_t size = static_cast<int>(i) == c.pastLimit ? kind.limit + 1 : part.size;
        const std::string member = kind.member;
        const int units = static_cast<int>(size);
        if (member == "alternateHosts")
            options[kind.member] = TextList(size, limits::kEmail);
        else if (member == "trackingFields")
        {
            Json::Value fields(Json::arrayValue);
            for (size_t f = 0; f < size; ++f)
                fields.append(TrackingField(limits::kTrackingId, limits::kTrackingLabel, limits::kTrackingOffered,
                                            limits::kTrackingValue, part.pattern + static_cast<unsigned>(f)));
            options[kind.member] = fields;
        }
        else if (member == "selectedCountries" || member == "allCountries")
            options["availableDialinCountry"][kind.member] = TextList(size, limits::kCountryCode);
        else if (member == "hash")
            options["availableDialinCountry"]["hash"] = TextOfUnits(units, part.pattern);
        else if (member == "invitationEmail")
            options[kind.member] = std::string(size, 'x');
        else
            options[kind.member] = TextOfUnits(units, part.pattern);
    }
    return options;
}

std::string Describe(const OptionsCase& c)
{
    std::ostringstream text;
    for (size_t i = 0; i < c.parts.size(); ++i)
        text << "  " << kPartKinds[c.parts[i].kind].member << ": "
             << (static_cast<int>(i) == c.pastLimit ? kPartKinds[c.parts[i].kind].limit + 1 : c.parts[i].size)
             << (static_cast<int>(i) == c.pastLimit ? " (one past its limit)" : "") << ", characters from "
             << c.parts[i].pattern % 4 << "\n";
    return text.str();
}

constexpr char kOnePastALimit[] = "one part one past its limit";

// The tally of generated options: each part by its member, and a part put one past its limit.
testing_support::ActionTally OptionPartTally()
{
    std::vector<std::string> kinds;
    for (const PartKind& kind : kPartKinds)
        kinds.push_back(kind.member);
    kinds.push_back(kOnePastALimit);
    return testing_support::ActionTally(kinds);
}

TEST(MeetingOptionsCheck, OptionsAnywhereWithinTheTablePassAndOnePastItIsRefused)
{
    const size_t kinds = std::size(kPartKinds);
    // The generated cases only, not their smaller copies.
    testing_support::ActionTally tally = OptionPartTally();
    testing_support::CheckProperty<OptionsCase>(
        {"options within the limits table", 4711u, 6},
        [kinds, &tally](std::mt19937& random) {
            OptionsCase c;
            for (size_t kind = 0; kind < kinds; ++kind)
            {
                if (random() % 3 == 0)
                    continue;
                const size_t limit = kPartKinds[kind].limit;
                // At the limit, near it, or anywhere below it.
                const unsigned where = random() % 3;
                const size_t size = where == 0 ? limit : where == 1 ? limit - random() % 3 : random() % (limit + 1);
                c.parts.push_back(OptionPart{static_cast<int>(kind), size, static_cast<unsigned>(random())});
            }
            if (!c.parts.empty() && random() % 2 == 0)
                c.pastLimit = static_cast<int>(random() % c.parts.size());
            for (const OptionPart& part : c.parts)
                tally.Applied(kPartKinds[part.kind].member);
            if (c.pastLimit >= 0)
                tally.Applied(kOnePastALimit);
            return c;
        },
        [](const OptionsCase& c) {
            std::vector<OptionsCase> smaller;
            for (size_t i = 0; i < c.parts.size(); ++i)
            {
                if (static_cast<int>(i) == c.pastLimit)
                    continue;
                OptionsCase without = c;
                without.parts.erase(without.parts.begin() + static_cast<long>(i));
                if (c.pastLimit > static_cast<int>(i))
                    --without.pastLimit;
                smaller.push_back(without);
            }
            return smaller;
        },
        [&tally](const OptionsCase& c, std::string& why) {
            const CMyString text = Text(BuildOptions(c));
            CMyString reason;
            const bool passes = Passes(text, reason);
            if (c.pastLimit < 0 && !passes)
                why = "options within the table refused: " + reason.ToUtf8();
            else if (c.pastLimit >= 0 && passes)
                why = std::string("options with ") + kPartKinds[c.parts[static_cast<size_t>(c.pastLimit)].kind].member +
                      " one past its limit pass";
            else if (c.pastLimit < 0 && text.GetLength() > limits::kOptionsText)
                why = "options within the table are longer than the whole text may be";
            if (!why.empty())
                why += " (generated so far, " + tally.Describe() + ")";
            return why.empty();
        },
        &Describe);
    tally.Finish("MeetingOptionsCheck.OptionsAnywhereWithinTheTablePassAndOnePastItIsRefused");
}

} // namespace
