/*
 * Tests the bounded protobuf parse helpers: MergeMessageBytes must refuse input that nests too
 * deeply or is too large, and MergeMessageBase64 must succeed only when both the base64 decoding
 * and the merge succeed.
 */
#include "records/MessageParse.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "testing/RecordsTestSupport.h"

namespace pb = com::vandrel::webapp::proto;

namespace
{

// Unknown field 150 as groups nested depth times, with a known field after them.
std::string NestedGroups(int depth)
{
    const std::string start("\xB3\x09", 2); // field 150, start group
    const std::string end("\xB4\x09", 2);   // field 150, end group
    std::string bytes;
    for (int i = 0; i < depth; ++i)
        bytes += start;
    for (int i = 0; i < depth; ++i)
        bytes += end;
    return bytes + std::string("\x40\x2D", 2); // duration 45
}

TEST(MessageParse, NestingDeeperThanTheLimitFails)
{
    pb::MeetingProto shallow;
    EXPECT_TRUE(MergeMessageBytes(shallow, NestedGroups(kMessageRecursionLimit - 4)));
    EXPECT_EQ(45, shallow.duration());
    // Deeper than the limit but within the runtime's own default of 100.
    pb::MeetingProto deep;
    EXPECT_FALSE(MergeMessageBytes(deep, NestedGroups(kMessageRecursionLimit + 6)));
}

TEST(MessageParse, MessagesAboveTheSizeLimitAreRefused)
{
    const size_t payload = static_cast<size_t>(kMessageTotalBytesLimit);
    std::string bytes("\xE2\x09", 2); // field 156 (unknown), length-delimited
    size_t length = payload;
    // Standard base-128 varint of the payload length, low seven bits first, with the high bit
    // marking that more bytes follow; for 300 this appends 0xAC and then 0x02.
    for (; length >= 0x80; length >>= 7)
        bytes += static_cast<char>((length & 0x7F) | 0x80);
    bytes += static_cast<char>(length);
    bytes.append(payload, 'x');
    ASSERT_GT(bytes.size(), payload);
    pb::MeetingProto meeting;
    EXPECT_FALSE(MergeMessageBytes(meeting, bytes));
}

TEST(MessageParse, Base64TextsParseOnlyWhenBothStepsSucceed)
{
    pb::MeetingProto source;
    source.set_subject("S");
    pb::MeetingProto meeting;
    EXPECT_TRUE(MergeMessageBase64(meeting, Base64Text(source)));
    EXPECT_EQ("S", meeting.subject());
    // An empty text, a text that is not base64, and base64 whose decoded bytes fail to merge each
    // have to return false.
    EXPECT_FALSE(MergeMessageBase64(meeting, CMyString()));
    EXPECT_FALSE(MergeMessageBase64(meeting, CMyString(L"S===")));
    EXPECT_FALSE(MergeMessageBase64(meeting, Base64Text(std::string("\x22\x05S", 3))));
}

} // namespace
