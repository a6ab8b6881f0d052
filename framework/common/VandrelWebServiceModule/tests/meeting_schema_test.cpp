// Parse behaviour of the meeting schema as the meeting and profile records use it:
// bytes built by hand, parsed partially through a coded stream over an array.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <gtest/gtest.h>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

// Wire types as the protobuf encoding defines them; a tag carries one of these in its low three
// bits.
enum EWireType
{
    kVarint = 0,
    kFixed64 = 1,
    kLengthDelimited = 2,
    kStartGroup = 3,
    kEndGroup = 4,
    kFixed32 = 5
};

// Readers return this when the has_ accessor is false, so an unset field and a field set to its
// default give different text.
const std::string kAbsent = "absent";

// Writes base-128 groups, low 7 bits first, with the high bit marking that more follow: 300 gives
// 0xAC then 0x02. Negative int64 values arrive cast to uint64 and so take ten bytes.
std::string EncodeVarint(uint64_t value)
{
    std::string out;
    while (value >= 0x80)
    {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
    return out;
}

// Writes tags and values the way the meeting client puts them on the wire.
class CWireWriter
{
public:
    // The key is the field number shifted left by three with the wire type in the low bits: field
    // 4 as kLengthDelimited gives 4 << 3 | 2 = 34.
    CWireWriter& Tag(int field, EWireType type)
    {
        m_bytes += EncodeVarint((static_cast<uint64_t>(field) << 3) | type);
        return *this;
    }
    // The value goes through uint64_t, so negatives are written in the ten-byte form the parser
    // accepts for int32 and int64 fields.
    CWireWriter& Varint(int field, int64_t value)
    {
        Tag(field, kVarint);
        m_bytes += EncodeVarint(static_cast<uint64_t>(value));
        return *this;
    }
    // A varint length prefix comes first, then the raw bytes, with no check of their content.
    CWireWriter& Bytes(int field, const std::string& value)
    {
        Tag(field, kLengthDelimited);
        m_bytes += EncodeVarint(value.size()) + value;
        return *this;
    }
    // A nested message is written as a length-delimited field holding the inner writer's bytes.
    CWireWriter& Message(int field, const CWireWriter& inner) { return Bytes(field, inner.Str()); }
    // Bytes go in verbatim with no tag or length, which is how the tests build cut, overlong or
    // otherwise malformed input.
    CWireWriter& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string& Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

CWireWriter Wire()
{
    return CWireWriter();
}

// MergePartialFromCodedStream merges into whatever the message already holds and does not check
// required fields; on malformed input it returns false, and the tests below show the fields read
// before the fault stay in place.
bool Parse(google::protobuf::MessageLite& message, const std::string& bytes)
{
    google::protobuf::io::ArrayInputStream array(bytes.data(), static_cast<int>(bytes.size()));
    google::protobuf::io::CodedInputStream coded(&array);
    return message.MergePartialFromCodedStream(&coded);
}

// Strings pass through unchanged; the bool overload gives "true" or "false", and the template
// turns numbers and enums into decimal through long long.
std::string Text(const std::string& value)
{
    return value;
}
std::string Text(bool value)
{
    return value ? "true" : "false";
}
template <typename T> std::string Text(T value)
{
    return std::to_string(static_cast<long long>(value));
}

// A generic lambda that gives kAbsent when the field is unset and its Text form otherwise, so the
// expected value of a set field is its decimal or string text.
#define READ_OPTIONAL(field) [](const auto& m) { return m.has_##field() ? Text(m.field()) : kAbsent; }

// Items joined with commas and no leading or trailing comma; an empty list gives an empty string.
std::string Join(const google::protobuf::RepeatedPtrField<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ",") + item;
    return out;
}

// All five fields joined with "|"; unset fields read as their defaults here, not as kAbsent, and
// required goes through Text(bool).
std::string TrackingText(const pb::TrackingField& t)
{
    return t.id() + "|" + Text(t.required()) + "|" + t.tracking_field() + "|" + t.tracking_value() + "|" +
           t.mt_value();
}

// Meeting number, txt and html, each or kAbsent, each followed by "|", then every leading dial-in
// text and then every dial-in text, each followed by ";": number 42 with txt "txt" and nothing
// else gives "42|txt|absent|".
std::string PacMeetingText(const pb::PACMeeting& p)
{
    std::string out = (p.has_meeting_number() ? Text(p.meeting_number()) : kAbsent) + "|";
    out += (p.has_txt() ? p.txt() : kAbsent) + "|" + (p.has_html() ? p.html() : kAbsent) + "|";
    for (const pb::CountryCodeProto& c : p.leading_dialin_countries())
        out += c.dial_text() + ";";
    for (const pb::CountryCodeProto& c : p.dialin_countries())
        out += c.dial_text() + ";";
    return out;
}

// One field the system reads: its number, its value as the client sends it, and how the record reads it.
template <typename TMessage> struct SReadField
{
    // payload is everything after the tag; expected is what read must return once the encoded
    // field has been parsed.
    int number;
    EWireType wireType;
    std::string payload;
    std::string expected;
    std::function<std::string(const TMessage&)> read;

    // The tag followed by the payload, the exact bytes a single occurrence of the field takes on
    // the wire.
    std::string Encoded() const { return CWireWriter().Tag(number, wireType).Raw(payload).Str(); }
};

// A length-delimited field whose expected reading is the string itself.
template <typename TMessage>
SReadField<TMessage> Str(int number, const std::string& value,
                         std::function<std::string(const TMessage&)> read)
{
    return {number, kLengthDelimited, EncodeVarint(value.size()) + value, value, read};
}

// A varint field whose expected reading is the value's decimal text, so negative values read back
// signed.
template <typename TMessage>
SReadField<TMessage> Num(int number, int64_t value, std::function<std::string(const TMessage&)> read)
{
    return {number, kVarint, EncodeVarint(static_cast<uint64_t>(value)), Text(value), read};
}

// A nested message as a length-delimited field; the caller gives the expected reading, since it
// depends on the reader lambda.
template <typename TMessage>
SReadField<TMessage> Sub(int number, const CWireWriter& inner, const std::string& expected,
                         std::function<std::string(const TMessage&)> read)
{
    return {number, kLengthDelimited, EncodeVarint(inner.Str().size()) + inner.Str(), expected, read};
}

// Each field alone and all of them together must land in the named accessor and serialise back unchanged.
template <typename TMessage> void ExpectFieldsRead(const std::vector<SReadField<TMessage>>& fields)
{
    // Fields are checked one at a time and then all together. Because serialisation writes known
    // fields in field-number order, the combined round trip only matches when the list is given in
    // ascending field order, and each field may appear once per call.
    std::string all;
    for (const SReadField<TMessage>& field : fields)
    {
        SCOPED_TRACE("field " + std::to_string(field.number));
        // A default-built message must read as absent, otherwise a reader could not tell a parsed
        // field from a default.
        EXPECT_EQ(kAbsent, field.read(TMessage()));
        TMessage message;
        ASSERT_TRUE(Parse(message, field.Encoded()));
        EXPECT_EQ(field.expected, field.read(message));
        // Re-serialising must give back the exact input bytes, so neither value nor encoding is
        // altered by the parse.
        EXPECT_EQ(field.Encoded(), message.SerializePartialAsString());
        all += field.Encoded();
    }
    TMessage message;
    // Parsing every field in one buffer checks that no field's value disturbs another's.
    ASSERT_TRUE(Parse(message, all));
    for (const SReadField<TMessage>& field : fields)
        EXPECT_EQ(field.expected, field.read(message)) << field.number;
    EXPECT_EQ(all, message.SerializePartialAsString());
}

TEST(MeetingSchemaFields, MeetingProtoFieldsTheMeetingRecordReads)
{
    using M = pb::MeetingProto;
    // Bits above 32 and near the top of int64 check that the option words keep their full 64-bit
    // value.
    const int64_t options = (int64_t{1} << 59) | (int64_t{1} << 25) | (int64_t{1} << 8);
    const int64_t extended = (int64_t{1} << 19) | (int64_t{1} << 18) | (int64_t{1} << 5);
    // The negative start time and original meeting number check ten-byte varints for signed
    // fields.
    ExpectFieldsRead<M>({
        Str<M>(2, "host-7", READ_OPTIONAL(host_id)),
        Str<M>(4, "Weekly sync", READ_OPTIONAL(subject)),
        Str<M>(5, "s3cret", READ_OPTIONAL(meeting_password)),
        Num<M>(7, -1700000000123, READ_OPTIONAL(start_time)),
        Num<M>(8, 45, READ_OPTIONAL(duration)),
        Num<M>(12, 98765432101, READ_OPTIONAL(meeting_key)),
        Num<M>(20, pb::MeetingProto::MEETING_TYPE_RECURRING, READ_OPTIONAL(meeting_type)),
        Str<M>(25, "Join the meeting", READ_OPTIONAL(invitation_email)),
        Str<M>(28, "https://example.test/j/1", READ_OPTIONAL(join_url)),
        Num<M>(29, options, READ_OPTIONAL(meeting_options)),
        Num<M>(42, pb::MeetingProto::EXTEND_MEETING_TYPE_PERSONAL_MEETING_ID,
               READ_OPTIONAL(extend_meeting_type)),
        Str<M>(57, "Dial the bridge", READ_OPTIONAL(third_party_audio)),
        Num<M>(59, -5, READ_OPTIONAL(original_meeting_number)),
        Str<M>(71, "example.test", READ_OPTIONAL(restrict_join_domains)),
        Sub<M>(73, Wire().Bytes(1, "h1").Bytes(2, "alt@example.test"), "1:alt@example.test",
               [](const M& m) {
                   // The reader gives the entry count and the first entry's email; field 1 of the
                   // entry is written but not read here.
                   return m.alternate_hosts_size()
                              ? Text(m.alternate_hosts_size()) + ":" + m.alternate_hosts(0).email()
                              : kAbsent;
               }),
        Num<M>(78, extended, READ_OPTIONAL(extended_options)),
        Str<M>(79, "<p>Join</p>", READ_OPTIONAL(invitation_html)),
        Sub<M>(81, Wire().Bytes(1, "t1").Varint(2, 1).Bytes(3, "Cost").Bytes(4, "A^^^B").Bytes(5, "A"),
               "t1|true|Cost|A^^^B|A",
               [](const M& m) {
                   // Only the first tracking entry is read, through TrackingText, so the varint 1
                   // in field 2 shows as "true".
                   return m.tracking_fields_size() ? TrackingText(m.tracking_fields(0)) : kAbsent;
               }),
        Sub<M>(94, Wire().Bytes(1, "h#").Bytes(2, "xx").Bytes(3, "US").Bytes(3, "FR").Varint(4, 1),
               "h#|US,FR|true",
               [](const M& m) {
                   // Field 2 of the entry is written but not part of the expected text; the two
                   // field-3 occurrences join as "US,FR" and the varint 1 reads as true.
                   if (!m.has_available_dialin_country())
                       return kAbsent;
                   const pb::AvailableDialinCountry& a = m.available_dialin_country();
                   // Submessages are read through the parent accessor, which returns the parsed
                   // entry once has_ is true.
                   return a.hash() + "|" + Join(a.selected_countries()) + "|" + Text(a.included_tollfree());
               }),
    });
}

TEST(MeetingSchemaFields, UserProfileFieldsTheProfileRecordReads)
{
    using U = pb::UserProfile;
    // The writer's own output is pinned against literal bytes first, for a short string, a value
    // above 32 bits and a zero, so the readers below rest on a known encoding.
    EXPECT_EQ(std::string("\x0A\x03"
                          "abc"),
              Wire().Bytes(1, "abc").Str());
    EXPECT_EQ(std::string("\xF8\x02\x80\x80\x80\x80\x10", 7), Wire().Varint(47, int64_t{1} << 32).Str());
    EXPECT_EQ(std::string("\x60\x00", 2), Wire().Varint(12, 0).Str());
    // Field 12 with value 0 still reads as present, since the field was on the wire; int64 minimum
    // checks the widest negative varint.
    ExpectFieldsRead<U>({
        Str<U>(1, "abc", READ_OPTIONAL(user_id)),
        Num<U>(12, 0, READ_OPTIONAL(duration_limit)),
        Str<U>(14, "https://example.test/my", READ_OPTIONAL(personal_link)),
        Num<U>(31, std::numeric_limits<int64_t>::min(), READ_OPTIONAL(user_options)),
        Str<U>(44, "example.test;corp.test", READ_OPTIONAL(default_join_domains)),
        Num<U>(47, int64_t{1} << 32, READ_OPTIONAL(user_options2)),
        Sub<U>(52, Wire().Bytes(1, "t9").Varint(2, 0).Bytes(3, "Dept").Bytes(4, "X^^^Y").Bytes(5, "Y"),
               "t9|false|Dept|X^^^Y|Y",
               [](const U& u) {
                   return u.tracking_fields_size() ? TrackingText(u.tracking_fields(0)) : kAbsent;
               }),
    });
    // The negative value for the same field gets its own call, because one call may hold each
    // field number only once.
    ExpectFieldsRead<U>({Num<U>(12, -1, READ_OPTIONAL(duration_limit))});
}

// Here required is read through static_cast<int>, so the expected text is "1" as Num produces, not
// "true".
TEST(MeetingSchemaFields, SmallMessagesTheRecordsRead)
{
    using T = pb::TrackingField;
    ExpectFieldsRead<T>({
        Str<T>(1, "id-1", READ_OPTIONAL(id)),
        Num<T>(2, 1,
               [](const T& t) { return t.has_required() ? Text(static_cast<int>(t.required())) : kAbsent; }),
        Str<T>(3, "Label", READ_OPTIONAL(tracking_field)),
        Str<T>(4, "a^^^b", READ_OPTIONAL(tracking_value)),
        Str<T>(5, "b", READ_OPTIONAL(mt_value)),
    });
    ExpectFieldsRead<pb::CountryCodeProto>(
        {Str<pb::CountryCodeProto>(4, "+1 555 0100", READ_OPTIONAL(dial_text))});
    ExpectFieldsRead<pb::AlternativeHost>(
        {Str<pb::AlternativeHost>(2, "a@example.test", READ_OPTIONAL(email))});

    using A = pb::AvailableDialinCountry;
    // The repeated field 3 reads as the joined list, and an included_tollfree of 0 still reads as
    // present with the text "0".
    ExpectFieldsRead<A>({
        Str<A>(1, "hash-1", READ_OPTIONAL(hash)),
        Str<A>(
            3, "DE",
            [](const A& a) { return a.selected_countries_size() ? Join(a.selected_countries()) : kAbsent; }),
        Num<A>(4, 0,
               [](const A& a) {
                   return a.has_included_tollfree() ? Text(static_cast<int>(a.included_tollfree())) : kAbsent;
               }),
    });

    using P = pb::PACMeeting;
    // Fields 2 and 3 each hold a nested country entry whose field 4 is its dial text.
    ExpectFieldsRead<P>({
        Num<P>(1, -1, READ_OPTIONAL(meeting_number)),
        Sub<P>(2, Wire().Bytes(4, "+49 30"), "+49 30",
               [](const P& p) {
                   return p.dialin_countries_size() ? p.dialin_countries(0).dial_text() : kAbsent;
               }),
        Sub<P>(3, Wire().Bytes(4, "+1 212"), "+1 212",
               [](const P& p) {
                   return p.leading_dialin_countries_size() ? p.leading_dialin_countries(0).dial_text()
                                                            : kAbsent;
               }),
        Str<P>(4, "Call in", READ_OPTIONAL(txt)),
        Str<P>(5, "<b>Call in</b>", READ_OPTIONAL(html)),
    });

    // Number 42 and txt "txt" with no html and no countries, which PacMeetingText renders as
    // "42|txt|absent|".
    const CWireWriter pacMeeting = Wire().Varint(1, 42).Bytes(4, "txt");
    ExpectFieldsRead<pb::PACInfo>(
        {Sub<pb::PACInfo>(1, pacMeeting, "42|txt|absent|", [](const pb::PACInfo& i) {
            return i.pac_meetings_size() ? PacMeetingText(i.pac_meetings(0)) : kAbsent;
        })});
    // Field 33 holds the PAC info; its reader prefixes the entry count, giving "1:" before the
    // entry's text.
    ExpectFieldsRead<pb::Response>(
        {Sub<pb::Response>(33, Wire().Message(1, pacMeeting), "1:42|txt|absent|", [](const pb::Response& r) {
            if (!r.has_pac_info())
                return kAbsent;
            return Text(r.pac_info().pac_meetings_size()) + ":" +
                   PacMeetingText(r.pac_info().pac_meetings(0));
        })});
}

// Subject, duration and meeting type, each or "-" when unset, then the number of alternative
// hosts, joined with "|"; an empty meeting gives "-|-|-|0".
std::string MeetingSummary(const pb::MeetingProto& m)
{
    std::string out = m.has_subject() ? m.subject() : "-";
    out += "|" + (m.has_duration() ? Text(m.duration()) : "-");
    out += "|" + (m.has_meeting_type() ? Text(m.meeting_type()) : "-");
    out += "|" + Text(m.alternate_hosts_size());
    return out;
}

TEST(MeetingSchemaParse, ParseOfAMeetingSkipsKeepsAndStops)
{
    // A single zero byte, which parses as a tag with field number 0.
    const std::string zeroTag(1, '\0');
    // parsed is what Parse must return; summary is what MeetingSummary must give afterwards, even
    // when the parse failed, so each case records which fields survived.
    struct SCase
    {
        const char* what;
        std::string bytes;
        bool parsed;
        std::string summary;
    } const cases[] = {
        {"no bytes", "", true, "-|-|-|0"},
        {"plain fields", Wire().Bytes(4, "S").Varint(8, 30).Varint(20, 2).Str(), true, "S|30|2|0"},
        {"unknown fields of every wire type between known ones",
         Wire()
             .Bytes(4, "S")
             .Varint(150, 7)
             .Bytes(151, "zz")
             .Tag(152, kFixed32)
             .Raw("abcd")
             .Tag(153, kFixed64)
             .Raw("abcdefgh")
             .Tag(154, kStartGroup)
             .Varint(1, 1)
             .Tag(154, kEndGroup)
             .Varint(8, 30)
             .Str(),
         true, "S|30|-|0"},
        {"known field with a wrong wire type is skipped",
         Wire().Varint(4, 1).Bytes(8, "xx").Tag(20, kFixed32).Raw("abcd").Bytes(4, "S").Str(), true,
         "S|-|-|0"},
        {"wrong wire type keeps the earlier value", Wire().Varint(8, 30).Bytes(8, "x").Str(), true,
         "-|30|-|0"},
        {"enum value outside the valid set is dropped", Wire().Varint(20, 4).Varint(8, 1).Str(), true,
         "-|1|-|0"},
        {"dropped enum value keeps the earlier valid one", Wire().Varint(20, 3).Varint(20, -1).Str(), true,
         "-|-|3|0"},
        {"a repeated int32 keeps the last", Wire().Varint(8, 30).Varint(8, -9).Str(), true, "-|-9|-|0"},
        {"a repeated string keeps the last", Wire().Bytes(4, "A").Bytes(4, "B").Str(), true, "B|-|-|0"},
        {"zero tag ends the meeting; later bytes are ignored",
         Wire().Bytes(4, "S").Raw(zeroTag).Varint(8, 5).Str(), true, "S|-|-|0"},
        {"end-group tag ends the meeting", Wire().Varint(8, 5).Tag(9, kEndGroup).Bytes(4, "S").Str(), true,
         "-|5|-|0"},
        {"zero tag inside an entry fails", Wire().Bytes(4, "S").Message(73, Wire().Raw(zeroTag)).Str(), false,
         "S|-|-|1"},
        {"cut inside a string keeps what came before",
         Wire().Bytes(4, "S").Varint(8, 5).Tag(28, kLengthDelimited).Raw(EncodeVarint(10) + "abc").Str(),
         false, "S|5|-|0"},
        {"cut inside a varint", Wire().Bytes(4, "S").Tag(7, kVarint).Raw("\x80\x80").Str(), false, "S|-|-|0"},
        {"cut inside an entry keeps the entry",
         Wire().Varint(8, 5).Tag(73, kLengthDelimited).Raw(EncodeVarint(20)).Bytes(1, "h").Str(), false,
         "-|5|-|1"},
        {"wire type 7 fails", Wire().Bytes(4, "S").Tag(3, static_cast<EWireType>(7)).Str(), false, "S|-|-|0"},
        {"overlong varint fails", Wire().Bytes(4, "S").Tag(9, kVarint).Raw(std::string(11, '\xFF')).Str(),
         false, "S|-|-|0"},
    };
    // Every case parses into a fresh meeting, so no case sees fields left by an earlier one.
    for (const SCase& c : cases)
    {
        pb::MeetingProto meeting;
        EXPECT_EQ(c.parsed, Parse(meeting, c.bytes)) << c.what;
        EXPECT_EQ(c.summary, MeetingSummary(meeting)) << c.what;
    }
}

// Wraps a reader into a function from bytes to text that builds a fresh message, expects the parse
// to succeed and then reads it; the reader is captured by value.
template <typename TMessage, typename TRead>
std::function<std::string(const std::string&)> ParsedThen(TRead read)
{
    return [read](const std::string& bytes) {
        TMessage message;
        EXPECT_TRUE(Parse(message, bytes));
        return read(message);
    };
}

// A value outside an enum's valid set is dropped as if never sent; a later dropped value leaves an
// earlier valid one in place, so {2, 3} reading "2" shows 3 is rejected.
TEST(MeetingSchemaParse, EveryEnumTakesItsValidValuesOnly)
{
    using M = pb::MeetingProto;
    using H = pb::H323DeviceProto;
    using S = pb::MeetingStatusProto;
    using K = pb::KivoPresence;
    using A = pb::KivoPresence_Alert;
    const struct SCase
    {
        const char* what;
        int field;
        std::function<std::string(const std::string&)> parseAndRead;
        std::vector<int64_t> values;
        std::string expected;
    } cases[] = {
        {"meeting status 2", 6, ParsedThen<M>(READ_OPTIONAL(status)), {2}, "2"},
        {"meeting status 3", 6, ParsedThen<M>(READ_OPTIONAL(status)), {3}, kAbsent},
        {"meeting type -1", 20, ParsedThen<M>(READ_OPTIONAL(meeting_type)), {-1}, kAbsent},
        {"extend meeting type 2 then 3", 42, ParsedThen<M>(READ_OPTIONAL(extend_meeting_type)), {2, 3}, "2"},
        {"callout type 3", 54, ParsedThen<M>(READ_OPTIONAL(callout_type)), {3}, kAbsent},
        {"wait status 3", 69, ParsedThen<M>(READ_OPTIONAL(wait_meeting_status)), {3}, "3"},
        {"wait status 4", 69, ParsedThen<M>(READ_OPTIONAL(wait_meeting_status)), {4}, kAbsent},
        {"device type 0", 3, ParsedThen<H>(READ_OPTIONAL(device_type)), {0}, kAbsent},
        {"device type 3 then 4", 3, ParsedThen<H>(READ_OPTIONAL(device_type)), {3, 4}, "3"},
        {"encrypt type 3", 4, ParsedThen<H>(READ_OPTIONAL(encrypt_type)), {3}, kAbsent},
        {"encrypt type 2", 4, ParsedThen<H>(READ_OPTIONAL(encrypt_type)), {2}, "2"},
        {"status entry status 2 then 7", 1, ParsedThen<S>(READ_OPTIONAL(status)), {2, 7}, "2"},
        {"status entry sender 2", 11, ParsedThen<S>(READ_OPTIONAL(sender)), {2}, kAbsent},
        {"status list event 5 then 6",
         3,
         ParsedThen<pb::MeetingStatusListProto>(READ_OPTIONAL(event)),
         {5, 6},
         "5"},
        {"room connector event 2", 1, ParsedThen<pb::Frellgate>(READ_OPTIONAL(event)), {2}, kAbsent},
        {"room connector event 7", 1, ParsedThen<pb::Frellgate>(READ_OPTIONAL(event)), {7}, "7"},
        {"room connector event 8", 1, ParsedThen<pb::Frellgate>(READ_OPTIONAL(event)), {8}, kAbsent},
        {"presence event 4 then 5", 1, ParsedThen<K>(READ_OPTIONAL(event)), {4, 5}, "4"},
        {"alert name 0", 1, ParsedThen<A>(READ_OPTIONAL(alert_name)), {0}, kAbsent},
        {"alert name 27 then 28", 1, ParsedThen<A>(READ_OPTIONAL(alert_name)), {27, 28}, "27"},
        {"alert value type 3", 4, ParsedThen<A>(READ_OPTIONAL(alert_value_type)), {3}, kAbsent},
        {"alert value type 2", 4, ParsedThen<A>(READ_OPTIONAL(alert_value_type)), {2}, "2"},
        {"call log action 0",
         2,
         ParsedThen<pb::CloudPBXCallLog>(READ_OPTIONAL(call_log_action)),
         {0},
         kAbsent},
        {"call log action 5 then 6",
         2,
         ParsedThen<pb::CloudPBXCallLog>(READ_OPTIONAL(call_log_action)),
         {5, 6},
         "5"},
        {"waiting room layout 2",
         1,
         ParsedThen<pb::SplashPageForWaitingRoom>(READ_OPTIONAL(layout)),
         {2},
         kAbsent},
        {"waiting room layout 1",
         1,
         ParsedThen<pb::SplashPageForWaitingRoom>(READ_OPTIONAL(layout)),
         {1},
         "1"},
    };
    for (const SCase& c : cases)
    {
        // Each value becomes its own varint occurrence of the same field, in list order.
        CWireWriter bytes;
        for (int64_t value : c.values)
            bytes.Varint(c.field, value);
        EXPECT_EQ(c.expected, c.parseAndRead(bytes.Str())) << c.what;
    }
}

// Unset submessages read as default instances at every depth, and reading through them never sets
// the parent's has_ flag.
TEST(MeetingSchemaParse, AbsentMessagesReadAsDefaultsToAnyDepth)
{
    pb::Response response;
    ASSERT_TRUE(Parse(response, ""));
    EXPECT_FALSE(response.has_pac_info());
    // The accessor returns an empty instance without creating the entry, which the has_pac_info
    // check above and has_user_profile below confirm.
    EXPECT_EQ(0, response.pac_info().pac_meetings_size());
    EXPECT_EQ("", response.user_profile().client_settings().cloud_pbx().sip_phone_integration().field_1());
    EXPECT_FALSE(response.profile_amendment().meeting().available_dialin_country().has_hash());
    EXPECT_EQ(0,
              response.profile_amendment().user_profile().room_renderer_options().global_option().field_1());
    EXPECT_EQ(0, pb::LaunchConfParameter().meeting().broadcast_meeting_item().broadcast_channels_size());
    EXPECT_EQ("", pb::PBXCallLog().voice_mail().field_1());
    // The earlier deep reads through user_profile() still leave it unset.
    EXPECT_FALSE(response.has_user_profile());

    pb::MeetingProto meeting;
    ASSERT_TRUE(Parse(meeting, ""));
    EXPECT_EQ(0, meeting.start_time());
    EXPECT_EQ(0, meeting.meeting_type());
    EXPECT_EQ("", meeting.join_url());
    EXPECT_EQ(0, meeting.alternate_hosts_size());
    EXPECT_FALSE(meeting.has_available_dialin_country());
    // A defaulted nested message's bool reads false.
    EXPECT_FALSE(meeting.available_dialin_country().included_tollfree());

    // Enums without a zero value read their first value while absent.
    EXPECT_EQ(1, pb::H323DeviceProto().device_type());
    EXPECT_EQ(1, pb::KivoPresence_Alert().alert_name());
    EXPECT_EQ(1, pb::KivoPresence_Alert().alert_value_type());
    EXPECT_EQ(1, pb::CloudPBXCallLog().call_log_action());
}

// Repeated message fields append in arrival order, even when other fields come between; singular
// message fields merge instead.
TEST(MeetingSchemaParse, RepeatedOccurrencesMergeAndKeepArrivalOrder)
{
    pb::MeetingProto meeting;
    ASSERT_TRUE(Parse(meeting, Wire()
                                   .Message(73, Wire().Bytes(1, "1").Bytes(2, "first@x"))
                                   .Message(81, Wire().Bytes(1, "t1"))
                                   .Bytes(4, "S")
                                   .Message(73, Wire().Bytes(1, "2"))
                                   .Message(13, Wire().Message(1, Wire().Bytes(1, "a")))
                                   .Message(81, Wire().Bytes(1, "t2"))
                                   .Message(73, Wire().Bytes(2, "third@x"))
                                   .Message(94, Wire().Bytes(1, "h1").Bytes(3, "US").Varint(4, 1))
                                   .Message(13, Wire().Message(1, Wire().Bytes(1, "b")))
                                   .Message(94, Wire().Bytes(3, "FR").Varint(4, 0))
                                   .Str()));
    // Three entries, the second with an id but no email, so its email reads as empty.
    ASSERT_EQ(3, meeting.alternate_hosts_size());
    EXPECT_EQ("first@x", meeting.alternate_hosts(0).email());
    EXPECT_EQ("", meeting.alternate_hosts(1).email());
    EXPECT_EQ("third@x", meeting.alternate_hosts(2).email());
    ASSERT_EQ(2, meeting.tracking_fields_size());
    EXPECT_EQ("t2", meeting.tracking_fields(1).id());
    // The two field-13 occurrences merge into one attendee list whose entries add up to two.
    EXPECT_EQ(2, meeting.attendee_list().attendees_size());
    const pb::AvailableDialinCountry& countries = meeting.available_dialin_country();
    // Merging keeps the first hash, appends the second country and lets the later
    // included_tollfree of 0 replace the earlier 1.
    EXPECT_EQ("h1", countries.hash());
    EXPECT_EQ("US,FR", Join(countries.selected_countries()));
    EXPECT_TRUE(countries.has_included_tollfree());
    EXPECT_FALSE(countries.included_tollfree());

    // Two field-33 occurrences merge into one PAC info, so its entry list grows to two; field 2
    // between them does not break the merge.
    pb::Response response;
    ASSERT_TRUE(Parse(response, Wire()
                                    .Message(33, Wire().Message(1, Wire().Varint(1, 1)))
                                    .Bytes(2, "between")
                                    .Message(33, Wire().Message(1, Wire()
                                                                       .Message(2, Wire().Bytes(4, "d1"))
                                                                       .Message(3, Wire().Bytes(4, "L1"))
                                                                       .Message(2, Wire().Bytes(4, "d2"))
                                                                       .Bytes(5, "<i>")))
                                    .Str()));
    ASSERT_EQ(2, response.pac_info().pac_meetings_size());
    EXPECT_EQ("1|absent|absent|", PacMeetingText(response.pac_info().pac_meetings(0)));
    // PacMeetingText prints leading countries before dial-in countries, so "L1" comes first
    // although it arrived between d1 and d2.
    EXPECT_EQ("absent|absent|<i>|L1;d1;d2;", PacMeetingText(response.pac_info().pac_meetings(1)));
}

// A failed parse keeps the fields already merged: the complete PAC entry stays even though a later
// field is cut.
TEST(MeetingSchemaParse, FailedParseOfAReplyKeepsItsPacEntries)
{
    const CWireWriter complete = Wire().Message(33, Wire().Message(1, Wire().Varint(1, 7).Bytes(4, "T")));
    pb::Response truncatedAfter;
    // Field 35 declares a length longer than the two bytes that follow, so the stream ends inside
    // it.
    EXPECT_FALSE(Parse(truncatedAfter, complete.Str() + Wire()
                                                            .Tag(35, kLengthDelimited)
                                                            .Raw("\x05"
                                                                 "ab")
                                                            .Str()));
    ASSERT_TRUE(truncatedAfter.has_pac_info());
    ASSERT_EQ(1, truncatedAfter.pac_info().pac_meetings_size());
    EXPECT_EQ("7|T|absent|", PacMeetingText(truncatedAfter.pac_info().pac_meetings(0)));

    // The reply ends inside the text of its second entry.
    const std::string whole = Wire()
                                  .Message(33, Wire()
                                                   .Message(1, Wire().Varint(1, 7))
                                                   .Message(1, Wire().Varint(1, 8).Bytes(4, "Call in now")))
                                  .Str();
    pb::Response cutInside;
    // Five bytes fewer than the whole reply ends inside the second entry's 11-byte text; both
    // entries are kept and has_txt still reads true.
    EXPECT_FALSE(Parse(cutInside, whole.substr(0, whole.size() - 5)));
    ASSERT_TRUE(cutInside.has_pac_info());
    ASSERT_EQ(2, cutInside.pac_info().pac_meetings_size());
    EXPECT_EQ(7, cutInside.pac_info().pac_meetings(0).meeting_number());
    EXPECT_EQ(8, cutInside.pac_info().pac_meetings(1).meeting_number());
    EXPECT_TRUE(cutInside.pac_info().pac_meetings(1).has_txt());
}

// MergePartialFromCodedStream accepts input that lacks required fields; only IsInitialized reports
// them, including ones missing inside nested entries.
TEST(MeetingSchemaParse, MissingRequiredFieldsParseButAreNotInitialized)
{
    struct SCase
    {
        const char* what;
        // Each case holds its message through MessageLite, so one loop can parse and check every
        // type.
        std::unique_ptr<google::protobuf::MessageLite> message;
        std::string bytes;
        bool initialized;
    };
    // A user id alone makes a profile initialised, so it prefixes the profile cases that test a
    // nested entry.
    const std::string userId = Wire().Bytes(1, "u").Str();
    SCase cases[] = {
        {"profile without its user id", std::make_unique<pb::UserProfile>(), Wire().Varint(12, 0).Str(),
         false},
        {"profile with its user id", std::make_unique<pb::UserProfile>(), userId, true},
        {"profile whose group lacks a name", std::make_unique<pb::UserProfile>(),
         userId + Wire().Message(23, Wire().Bytes(1, "g")).Str(), false},
        {"profile whose renderer options lack their global option", std::make_unique<pb::UserProfile>(),
         userId + Wire().Message(48, Wire()).Str(), false},
        {"profile whose billing status is complete", std::make_unique<pb::UserProfile>(),
         userId + Wire().Message(71, Wire().Varint(1, 0)).Str(), true},
        {"meeting with an alternative host lacking its id", std::make_unique<pb::MeetingProto>(),
         Wire().Message(73, Wire().Bytes(2, "a@x")).Str(), false},
        {"meeting with dial-in countries lacking the hash", std::make_unique<pb::MeetingProto>(),
         Wire().Message(94, Wire().Bytes(3, "US")).Str(), false},
        {"meeting whose file entry lacks its name", std::make_unique<pb::MeetingProto>(),
         Wire().Message(96, Wire().Message(1, Wire().Bytes(2, "x"))).Str(), false},
        {"meeting with unread optional parts only", std::make_unique<pb::MeetingProto>(),
         Wire().Message(83, Wire()).Message(86, Wire().Message(1, Wire())).Message(97, Wire()).Str(), true},
        {"device whose type was dropped", std::make_unique<pb::H323DeviceProto>(),
         Wire().Bytes(1, "a").Bytes(2, "b").Varint(3, 0).Str(), false},
        {"reply without its code but with its PAC list", std::make_unique<pb::Response>(),
         Wire().Message(33, Wire().Message(1, Wire())).Str(), false},
        {"reply with its code and empty PAC entries", std::make_unique<pb::Response>(),
         Wire().Varint(1, 0).Message(33, Wire().Message(1, Wire())).Str(), true},
        {"reply whose amendment lacks its fields", std::make_unique<pb::Response>(),
         Wire().Varint(1, 0).Message(42, Wire()).Str(), false},
        {"presence whose alert lacks its name", std::make_unique<pb::KivoPresence>(),
         Wire().Varint(1, 0).Bytes(2, "p").Message(7, Wire().Varint(2, 1)).Str(), false},
    };
    // Parse must succeed in every case; only IsInitialized differs.
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(Parse(*c.message, c.bytes)) << c.what;
        EXPECT_EQ(c.initialized, c.message->IsInitialized()) << c.what;
    }
}

TEST(MeetingSchemaParse, TextsAndNumberListsArriveAsSent)
{
    // Texts are carried as bytes without any character-set check.
    const std::string notUtf8("\xFF\xFE\xC0", 3);
    pb::MeetingProto meeting;
    // Bytes that are not valid UTF-8 are stored and read back unchanged.
    ASSERT_TRUE(Parse(meeting, Wire().Bytes(4, notUtf8).Str()));
    EXPECT_EQ(notUtf8, meeting.subject());

    // Repeated numbers take the packed and the one-tag-per-entry form alike.
    pb::MeetingStatusProto status;
    // A one-tag entry, a packed run of two and another one-tag entry together give four values in
    // arrival order.
    ASSERT_TRUE(
        Parse(status, Wire().Varint(8, 9).Raw(std::string("\x42\x02\x01\x02", 4)).Varint(8, -1).Str()));
    ASSERT_EQ(4, status.field_8_size());
    EXPECT_EQ(9, status.field_8(0));
    EXPECT_EQ(2, status.field_8(2));
    EXPECT_EQ(-1, status.field_8(3));
    // The re-serialised bytes are pinned in full, so any change in how the field is written back
    // shows here.
    EXPECT_EQ(std::string("\x40\x09\x40\x01\x40\x02\x40", 7) + std::string(9, '\xFF') + "\x01",
              status.SerializePartialAsString());
}

TEST(MeetingSchemaParse, TypeNamesCarryThePackage)
{
    // GetTypeName returns the full name with the package, and a nested type joins its outer type
    // with a dot.
    const std::pair<std::unique_ptr<google::protobuf::MessageLite>, const char*> cases[] = {
        {std::make_unique<pb::KivoPresence_Alert>(), "com.vandrel.webapp.proto.KivoPresence.Alert"},
        {std::make_unique<pb::MeetingProto>(), "com.vandrel.webapp.proto.MeetingProto"},
        {std::make_unique<pb::UserProfile>(), "com.vandrel.webapp.proto.UserProfile"},
        {std::make_unique<pb::Response>(), "com.vandrel.webapp.proto.Response"},
        {std::make_unique<pb::AllDailinNumbersProto>(), "com.vandrel.webapp.proto.AllDailinNumbersProto"},
        {std::make_unique<pb::SplashPageForWaitingRoom>(),
         "com.vandrel.webapp.proto.SplashPageForWaitingRoom"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, c.first->GetTypeName());
}

} // namespace
