// Whether the options of a meeting changed since they were last committed: the members the meeting
// client keeps are compared, each by the rule of its type; the first difference ends the comparison.

#include "options/window/MeetingOptionsData.h"

#include "records/JsonText.h"
#include "support/Log.h"

#include <algorithm>
#include <functional>
#include <string>

namespace
{

using Test = std::function<bool(const Json::Value* first, const Json::Value* second)>;

// False unless both members exist and both are booleans, so a missing or non-boolean member on
// either side counts as a change.
bool BothBoolsEqual(const Json::Value* first, const Json::Value* second)
{
    return first && second && first->isBool() && second->isBool() && first->asBool() == second->asBool();
}

// As BothBoolsEqual, for strings: a member that is missing or is no string on either side counts
// as a change.
bool BothStringsEqual(const Json::Value* first, const Json::Value* second)
{
    return first && second && first->isString() && second->isString() && first->asString() == second->asString();
}

// A missing member or one that is no number counts as 0.
int64_t NumberOf(const Json::Value* value)
{
    int64_t number = 0;
    if (value && value->isNumeric())
        ReadInt64(*value, number);
    return number;
}

bool SamePresence(const Json::Value* first, const Json::Value* second)
{
    // Only presence is compared here, not the values.
    return (first == nullptr) == (second == nullptr);
}

// Present in both or in neither; when in both, equal by the test.
Test PresentAlike(Test equal)
{
    return [equal](const Json::Value* first, const Json::Value* second) {
        // A member present on one side only is a change. When it is absent on both sides, the test
        // is not run, because the tests dereference their arguments.
        return SamePresence(first, second) && (!first || equal(first, second));
    };
}

// When present in both, equal by the test.
Test WhenInBoth(Test equal)
{
    return [equal](const Json::Value* first, const Json::Value* second) {
        // A member present on one side only is no change; only two present members can differ.
        return !first || !second || equal(first, second);
    };
}

bool EqualAsBool(const Json::Value* first, const Json::Value* second)
{
    // Compared by what ReadBool makes of each member, not by its JSON type.
    return ReadBool(*first) == ReadBool(*second);
}

bool EqualAsText(const Json::Value* first, const Json::Value* second)
{
    return ReadText(*first) == ReadText(*second);
}

bool EqualValues(const Json::Value* first, const Json::Value* second)
{
    // Json::Value equality compares type and content, nested members included.
    return *first == *second;
}

size_t EntryCount(const Json::Value& list)
{
    // A member that is no array counts as empty, so it compares like an empty list.
    return list.isArray() ? list.size() : 0;
}

bool SameChosenTrackingValues(const Json::Value* first, const Json::Value* second)
{
    // Entries are paired by position and only each entry's mtValue is compared; a missing mtValue
    // counts as empty text.
    if (EntryCount(*first) != EntryCount(*second))
        return false;
    for (Json::ArrayIndex i = 0; i < EntryCount(*first); ++i)
    {
        const Json::Value* a = FindMember((*first)[i], "mtValue");
        const Json::Value* b = FindMember((*second)[i], "mtValue");
        if ((a ? ReadText(*a) : CMyString()) != (b ? ReadText(*b) : CMyString()))
            return false;
    }
    return true;
}

std::vector<CMyString> SortedTexts(const Json::Value& list)
{
    std::vector<CMyString> texts;
    if (list.isArray())
    {
        for (const Json::Value& item : list)
            texts.push_back(ReadText(item));
    }
    // Sorted so that order does not matter while repeats still count: [a, b, a] equals [a, a, b]
    // but not [a, b].
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The same hosts, each as often, in any order.
bool SameHosts(const Json::Value* first, const Json::Value* second)
{
    return SortedTexts(*first) == SortedTexts(*second);
}

bool SameTextsInOrder(const Json::Value* first, const Json::Value* second)
{
    if (EntryCount(*first) != EntryCount(*second))
        return false;
    for (Json::ArrayIndex i = 0; i < EntryCount(*first); ++i)
    {
        if (ReadText((*first)[i]) != ReadText((*second)[i]))
            return false;
    }
    return true;
}

bool SameDialinCountries(const Json::Value* first, const Json::Value* second)
{
    // Only includedTollfree and selectedCountries count here, and the selected countries must also
    // be in the same order. The hash and allCountries are not compared.
    const Test tollfree = PresentAlike(EqualValues);
    const Test selected = PresentAlike(SameTextsInOrder);
    return tollfree(FindMember(*first, "includedTollfree"), FindMember(*second, "includedTollfree")) &&
           selected(FindMember(*first, "selectedCountries"), FindMember(*second, "selectedCountries"));
}

struct MemberRule
{
    const char* name;
    Test equal;
};

// "scheduleFor", "enableAutoRecordingMtgLevelFirst" and members not named here are not compared.
const std::vector<MemberRule>& Rules()
{
    // Built once on first use. The order of the rules decides which difference is found first, not
    // the answer. For audioOption, a missing or non-numeric value counts as 0, so a member absent
    // on one side and 0 on the other is no change.
    static const std::vector<MemberRule> rules = {
        {"enableHostVideo", BothBoolsEqual},
        {"enableParticipantsVideo", BothBoolsEqual},
        {"audioOption", [](const Json::Value* a, const Json::Value* b) { return NumberOf(a) == NumberOf(b); }},
        {"thirdPartyAudio",
         [](const Json::Value* a, const Json::Value* b) {
             // Compared only when both are strings: a string on one side and nothing on the other
             // is no change.
             return !(a && b && a->isString() && b->isString()) || BothStringsEqual(a, b);
         }},
        {"enableJBH", BothBoolsEqual},
        {"usePMI", PresentAlike(EqualValues)},
        {"meetingPassword", BothStringsEqual},
        {"isSignedInUsersMeetingOn", PresentAlike(EqualAsBool)},
        {"muteOnEntry", WhenInBoth(EqualAsBool)},
        {"restrictJoinDomains", PresentAlike(EqualAsText)},
        {"enableAutoRecordingLocal", WhenInBoth(EqualAsBool)},
        {"enableAutoRecordingCloud", WhenInBoth(EqualAsBool)},
        {"trackingFields", PresentAlike(SameChosenTrackingValues)},
        {"alternateHosts", PresentAlike(SameHosts)},
        {"availableDialinCountry", PresentAlike(SameDialinCountries)},
    };
    return rules;
}

} // namespace

bool CMeetingOptionsData::IsSettingChanged(const CMyString& first, const CMyString& second)
{
    CAutoFunTrace trace(L"CUiSettingWnd::IsSettingChanged");
    Json::Value firstValue;
    Json::Value secondValue;
    // An empty or unparsable text on either side is reported as changed.
    if (first.IsEmpty() || second.IsEmpty() || !ParseJson(first, firstValue) || !ParseJson(second, secondValue))
        return true;
    for (const MemberRule& rule : Rules())
    {
        // Each rule gets one pointer per side, null when that side lacks the member.
        if (!rule.equal(FindMember(firstValue, rule.name), FindMember(secondValue, rule.name)))
            return true;
    }
    return false;
}
