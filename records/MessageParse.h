#pragma once

#include <string>

class CMyString;

namespace google
{
namespace protobuf
{
class MessageLite;
} // namespace protobuf
} // namespace google

// Limits of every parse of a message from the meeting client, set on the coded stream explicitly.
const int kMessageTotalBytesLimit = 64 * 1024 * 1024;
const int kMessageRecursionLimit = 64;

// Merges the bytes into the message with a partial parse (required fields are not tested) through an
// array stream and a coded stream with the limits above. False when the bytes are not a well-formed
// message or exceed the size limit; the message then holds whatever was read before the fault and must
// not be used. A zero or end-group tag ends the message early, as the runtime allows.
bool MergeMessageBytes(google::protobuf::MessageLite& message, const std::string& bytes);

// A base64 text of the meeting client decoded and merged into the message as above. False when the text
// is empty, is not base64 or does not parse; the message must then not be used.
bool MergeMessageBase64(google::protobuf::MessageLite& message, const CMyString& text);
