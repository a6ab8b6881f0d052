/*
 * Checks a meeting's options text against a table of option rules and the shared service limits
 * before the options are used or sent. CheckMeetingOptions first bounds the text's length and
 * refuses lone UTF-16 surrogates. It then parses the text, requires one JSON object, and lets a
 * CChecker walk every string for strict UTF-8. After that it checks each rule's member in table
 * order and finally measures the members that are not options as compact JSON. The checker keeps
 * only its first refusal, and each stage stops once something has failed. A static_assert ties the
 * rule table to the limits table at compile time.
 */
#include "records/MeetingOptionsCheck.h"

#include "records/JsonText.h"
#include "records/ServiceLimits.h"

#include <initializer_list>
#include <string>

namespace limits = service_limits;

namespace
{

// What a member must hold.
enum class Kind
{
    Bool,          // a JSON boolean
    Flag,          // read as a bool: a boolean, or the number 0 or 1
    Audio,         // a whole number from 0 to 3
    Text,          // a string of at most `limit` characters
    MeetingNumber, // a string of decimal digits, perhaps signed
    Hosts,         // an array of e-mail strings
    // An array of at most service_limits::kMeetingTrackingFields objects, each holding only id,
    // mtValue, required, trackingField and trackingValue.
    TrackingFields,
    // An object holding only hash, includedTollfree, selectedCountries and allCountries.
    DialinCountries,
};

// One option member: its JSON name, the form it must have, and a length limit. The limit is read
// for Text rules and as the per-entry length for Hosts; CheckMeetingNumber uses
// service_limits::kMeetingNumber itself.
struct MemberRule
{
    const char* name;
    Kind kind;
    int limit;
};

// Every member that is an option: the window or the commit reads it.
constexpr MemberRule kRules[] = {
    {"enableHostVideo", Kind::Bool, 0},
    {"enableParticipantsVideo", Kind::Bool, 0},
    {"enableJBH", Kind::Bool, 0},
    {"muteOnEntry", Kind::Bool, 0},
    {"usePMI", Kind::Bool, 0},
    {"audioOption", Kind::Audio, 0},
    {"thirdPartyAudio", Kind::Text, limits::kThirdPartyAudio},
    {"meetingPassword", Kind::Text, limits::kPassword},
    {"scheduleFor", Kind::Text, limits::kEmail},
    {"isSignedInUsersMeetingOn", Kind::Flag, 0},
    {"restrictJoinDomains", Kind::Text, limits::kJoinDomains},
    {"enableAutoRecordingLocal", Kind::Flag, 0},
    {"enableAutoRecordingCloud", Kind::Flag, 0},
    {"enableAutoRecordingMtgLevelFirst", Kind::Flag, 0},
    {"enable3rdPartyAudio", Kind::Flag, 0},
    {"enableTelephony", Kind::Flag, 0},
    {"enableVoIP", Kind::Flag, 0},
    {"originalMeetingNumber", Kind::MeetingNumber, limits::kMeetingNumber},
    {"alternateHosts", Kind::Hosts, limits::kEmail},
    {"trackingFields", Kind::TrackingFields, 0},
    {"availableDialinCountry", Kind::DialinCountries, 0},
};

// A strlen that can run at compile time, so the static_assert below can measure the rule names.
constexpr int NameLength(const char* name)
{
    int length = 0;
    while (name[length])
        ++length;
    return length;
}

// The longest options the limits table reckons with (service_limits::kOptionMembersText) cover every
// member above: its names, at most twenty members of the short kinds, one of each longer kind.
constexpr bool LimitsTableCoversRules()
{
    // Only the short kinds and the text kinds are counted; Hosts, TrackingFields and
    // DialinCountries are the single longer kinds.
    int shortKinds = 0;
    int texts = 0;
    for (const MemberRule& rule : kRules)
    {
        if (NameLength(rule.name) > limits::kOptionNameLength)
            return false;
        if (rule.kind == Kind::Bool || rule.kind == Kind::Flag || rule.kind == Kind::Audio)
            ++shortKinds;
        if (rule.kind == Kind::Text || rule.kind == Kind::MeetingNumber)
            ++texts;
    }
    // The current table has 13 short members (5 Bool, 7 Flag, 1 Audio) and exactly 5 texts (4 Text
    // plus originalMeetingNumber). Adding or removing a text rule breaks the assert until the
    // limits table is brought along.
    return shortKinds <= 20 && texts == 5;
}
static_assert(LimitsTableCoversRules(), "service_limits::kOptionMembersText reckons with every option");

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* text, size_t length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length)
    {
        const unsigned char lead = bytes[i];
        size_t extra = 0;
        unsigned minimum = 0;
        unsigned point = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms; leads
        // from 0xF5 up and stray continuation bytes fall to the refusal below.
        if (lead >= 0xC2 && lead <= 0xDF)
        {
            extra = 1;
            minimum = 0x80;
            point = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            extra = 2;
            minimum = 0x800;
            point = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            extra = 3;
            minimum = 0x10000;
            point = lead & 0x07;
        }
        else
        {
            return false;
        }
        // Refuses a sequence cut short by the end of the text before any continuation byte is
        // read. For example, lead 0xE0 with only one byte after it gives length - i = 2, which is
        // not above extra = 2.
        if (length - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds its low six bits. For example, C3 A9 gives 0x03, then
            // (0x03 << 6) | 0x29 = 0xE9.
            point = (point << 6) | (bytes[i + k] & 0x3F);
        }
        // Catches what the lead ranges let through: E0 80 80 decodes to 0 (overlong, below 0x800),
        // F4 90 80 80 lies above U+10FFFF, and ED A0 80 is the surrogate D800.
        if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The length in UTF-16 characters of valid UTF-8, as the window's fields count it.
size_t WideLength(const std::string& utf8)
{
    // Precondition: the text is valid UTF-8, so every non-continuation byte starts one code point.
    // Four-byte leads count 2 as a surrogate pair. For example, C3 A9 F0 9F 98 80 counts 1 + 2 =
    // 3.
    size_t length = 0;
    for (const char c : utf8)
    {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80)
            length += byte >= 0xF0 ? 2 : 1;
    }
    return length;
}

// Reads the CMyString as UTF-16 wchar_t units. A high surrogate must be followed directly by a low
// one, and a low surrogate on its own is refused.
bool HasUnpairedSurrogate(const CMyString& text)
{
    const wchar_t* chars = text.GetString();
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i)
    {
        const wchar_t c = chars[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= length || chars[i + 1] < 0xDC00 || chars[i + 1] > 0xDFFF)
                return true;
            ++i;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            return true;
        }
    }
    return false;
}

// Gathers the first reason an options object is refused. Every check reports through Refuse and
// returns without throwing on bad input.
class CChecker
{
public:

    bool Failed() const { return !m_reason.IsEmpty(); }
    const CMyString& Reason() const { return m_reason; }

    // Only the first reason is kept, so later checks that run after a failure cannot overwrite it.
    // Failed depends on the reason being non-empty, and every caller passes a non-empty text.
    void Refuse(const std::string& what)
    {
        if (!Failed())
            m_reason = CMyString(what.c_str());
    }

    // Every text of the document, names included, is valid UTF-8.
    void CheckTexts(const Json::Value& value)
    {
        if (value.isString())
        {
            const char* begin = nullptr;
            const char* end = nullptr;
            value.getString(&begin, &end);
            if (begin && !IsValidUtf8(begin, static_cast<size_t>(end - begin)))
                Refuse("a text is not valid UTF-8");
            return;
        }
        if (!value.isObject() && !value.isArray())
            return;
        // The walk recurses as deep as the document nests and stops at the first refusal.
        for (auto it = value.begin(); it != value.end() && !Failed(); ++it)
        {
            if (value.isObject())
            {
                // Member names are checked only for objects; the values, including nested ones,
                // are checked by the recursive call.
                const std::string name = it.name();
                if (!IsValidUtf8(name.data(), name.size()))
                    Refuse("a member name is not valid UTF-8");
            }
            CheckTexts(*it);
        }
    }

    void CheckMember(const Json::Value& options, const MemberRule& rule)
    {
        const Json::Value* value = FindMember(options, rule.name);
        // An absent option passes; only options that are present must have their form.
        if (!value)
            return;
        // Reasons quote the member's name and never its value.
        const std::string name = std::string("\"") + rule.name + "\"";
        switch (rule.kind)
        {
        case Kind::Bool:
            if (!value->isBool())
                Refuse(name + " is not a boolean");
            break;
        case Kind::Flag:
            CheckFlag(*value, name);
            break;
        case Kind::Audio:
            if (!value->isInt() || value->asInt() < 0 || value->asInt() > 3)
                Refuse(name + " is not one of the audio choices 0 to 3");
            break;
        case Kind::Text:
            CheckText(*value, name, rule.limit);
            break;
        case Kind::MeetingNumber:
            CheckMeetingNumber(*value, name);
            break;
        case Kind::Hosts:
            CheckTextList(*value, name, limits::kAlternateHosts, rule.limit);
            break;
        case Kind::TrackingFields:
            CheckTrackingFields(*value, name);
            break;
        case Kind::DialinCountries:
            CheckDialinCountries(*value, name);
            break;
        }
    }

private:
    void CheckFlag(const Json::Value& value, const std::string& name)
    {
        if (value.isBool())
            return;
        // Accepts true, false, 0 and 1; any other number, a string or null is refused.
        if (!value.isInt() || (value.asInt() != 0 && value.asInt() != 1))
            Refuse(name + " is neither a boolean nor 0 or 1");
    }

    void CheckText(const Json::Value& value, const std::string& name, int limit)
    {
        if (!value.isString())
        {
            Refuse(name + " is not a string");
            return;
        }
        // Counted in UTF-16 units as the window's fields count them, so a character outside the
        // BMP uses two of the limit. This relies on CheckTexts having already passed.
        const size_t length = WideLength(value.asString());
        if (length > static_cast<size_t>(limit))
            Refuse(name + " has " + std::to_string(length) + " characters, more than the " +
                   std::to_string(limit) + " it may have");
    }

    void CheckMeetingNumber(const Json::Value& value, const std::string& name)
    {
        CheckText(value, name, limits::kMeetingNumber);
        if (Failed())
            return;
        const std::string number = value.asString();
        // digits is the offset where the digits start: 1 when a leading minus sign is skipped.
        const size_t digits = !number.empty() && number[0] == '-' ? 1 : 0;
        // "" and "-" have nothing after the sign and are refused, as is "12a"; "-123" and "0042"
        // pass. The length was already bounded by CheckText.
        if (number.size() == digits || number.find_first_not_of("0123456789", digits) != std::string::npos)
            Refuse(name + " is not a decimal number");
    }

    // An array of at most `count` entries; refused otherwise.
    bool CheckArray(const Json::Value& value, const std::string& name, size_t count)
    {
        if (!value.isArray())
        {
            Refuse(name + " is not an array");
            return false;
        }
        if (value.size() > count)
        {
            Refuse(name + " has " + std::to_string(value.size()) + " entries, more than the " +
                   std::to_string(count) + " it may have");
            return false;
        }
        return true;
    }

    void CheckTextList(const Json::Value& value, const std::string& name, size_t count, int limit)
    {
        // When the array is refused, its entries are not looked at.
        if (!CheckArray(value, name, count))
            return;
        // Each entry's reason names its index, for example "\"alternateHosts\" entry 2".
        for (Json::ArrayIndex i = 0; i < value.size() && !Failed(); ++i)
            CheckText(value[i], name + " entry " + std::to_string(i), limit);
    }

    void CheckTrackingFields(const Json::Value& value, const std::string& name)
    {
        if (!CheckArray(value, name, limits::kMeetingTrackingFields))
            return;
        for (Json::ArrayIndex i = 0; i < value.size() && !Failed(); ++i)
        {
            const Json::Value& entry = value[i];
            const std::string entryName = name + " entry " + std::to_string(i);
            if (!entry.isObject())
            {
                Refuse(entryName + " is not an object");
                return;
            }
            // An unknown member records its refusal here; the member checks below still run, but
            // their reasons are dropped because the first one is kept.
            CheckOnlyMembers(entry, entryName, {"id", "mtValue", "required", "trackingField", "trackingValue"});
            if (const Json::Value* id = FindMember(entry, "id"))
                CheckText(*id, entryName + " \"id\"", limits::kTrackingId);
            if (const Json::Value* chosen = FindMember(entry, "mtValue"))
                CheckText(*chosen, entryName + " \"mtValue\"", limits::kTrackingValue);
            if (const Json::Value* label = FindMember(entry, "trackingField"))
                CheckText(*label, entryName + " \"trackingField\"", limits::kTrackingLabel);
            if (const Json::Value* offered = FindMember(entry, "trackingValue"))
                CheckText(*offered, entryName + " \"trackingValue\"", limits::kTrackingOffered);
            if (const Json::Value* required = FindMember(entry, "required"))
                CheckFlag(*required, entryName + " \"required\"");
        }
    }

    void CheckDialinCountries(const Json::Value& value, const std::string& name)
    {
        if (!value.isObject())
        {
            Refuse(name + " is not an object");
            return;
        }
        CheckOnlyMembers(value, name, {"hash", "includedTollfree", "selectedCountries", "allCountries"});
        if (const Json::Value* hash = FindMember(value, "hash"))
            CheckText(*hash, name + " \"hash\"", limits::kCountryHash);
        if (const Json::Value* tollfree = FindMember(value, "includedTollfree"))
            CheckFlag(*tollfree, name + " \"includedTollfree\"");
        // Both country lists share the same count limit and code length.
        for (const char* list : {"selectedCountries", "allCountries"})
        {
            if (const Json::Value* codes = FindMember(value, list))
                CheckTextList(*codes, name + " \"" + list + "\"", limits::kDialinCountries,
                              limits::kCountryCode);
        }
    }

    // An option held in an object has only the members it is made of, so that it is no longer than
    // they can be (ServiceLimits.h).
    void CheckOnlyMembers(const Json::Value& object, const std::string& name,
                          std::initializer_list<const char*> members)
    {
        for (const std::string& present : object.getMemberNames())
        {
            bool known = false;
            for (const char* member : members)
                known = known || present == member;
            if (!known)
            {
                Refuse(name + " has a member it is not made of");
                return;
            }
        }
    }

    CMyString m_reason;
};

// A linear search of kRules; the options are only the names listed there.
bool IsOption(const std::string& name)
{
    for (const MemberRule& rule : kRules)
    {
        if (name == rule.name)
            return true;
    }
    return false;
}

// The members that are not options, as compact JSON, in UTF-16 characters.
size_t OtherMembersLength(const Json::Value& options)
{
    // Copies only the non-option members into a fresh object, so only they are measured against
    // kMeetingText.
    Json::Value others(Json::objectValue);
    for (const std::string& name : options.getMemberNames())
    {
        if (!IsOption(name))
            others[name] = options[name];
    }
    std::string text = WriteCompactJson(others);
    // Drops the trailing newline the writer may add, so it is not counted as a character.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The compact text is valid UTF-8 because CheckTexts passed before this runs, which WideLength
    // requires.
    return WideLength(text);
}

} // namespace

bool CheckMeetingOptions(const CMyString& text, CMyString& reason, Json::Value* parsedOut)
{
    reason.Empty();
    // GetLength counts UTF-16 units, the same units the limit is given in.
    if (text.GetLength() > limits::kOptionsText)
    {
        reason.Format(L"the text has %d characters, more than the %d it may have", text.GetLength(),
                      limits::kOptionsText);
        return false;
    }
    // Lone surrogates are refused here, before the text is handed to ParseJsonDocument.
    if (HasUnpairedSurrogate(text))
    {
        reason = L"the text is not valid UTF-16";
        return false;
    }
    Json::Value parsed;
    if (!ParseJsonDocument(text, parsed))
    {
        reason = L"the text is not one JSON value with nothing after it (or nests too deeply)";
        return false;
    }
    if (!parsed.isObject())
    {
        reason = L"the text is not a JSON object";
        return false;
    }
    CChecker checker;
    // Any exception thrown while reading values becomes one generic reason rather than leaving
    // this function.
    try
    {
        checker.CheckTexts(parsed);
        for (const MemberRule& rule : kRules)
        {
            if (checker.Failed())
                break;
            checker.CheckMember(parsed, rule);
        }
        // The other members are measured only when every option passed; a failed check leaves
        // others at 0, so the reason from that check is kept.
        const size_t others = checker.Failed() ? 0 : OtherMembersLength(parsed);
        if (others > static_cast<size_t>(limits::kMeetingText))
            checker.Refuse("what is not an option takes " + std::to_string(others) + " characters, more than the " +
                           std::to_string(limits::kMeetingText) + " it may have");
    }
    catch (...)
    {
        checker.Refuse("a value could not be read");
    }
    if (checker.Failed())
    {
        reason = checker.Reason();
        return false;
    }
    // The caller's value changes only on success, and the swap hands over the parsed tree without
    // copying it.
    if (parsedOut)
        parsedOut->swap(parsed);
    return true;
}
