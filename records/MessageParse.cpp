#include "records/MessageParse.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message_lite.h>

#include "records/Base64.h"
#include "support/Log.h"
#include "support/MyString.h"

bool MergeMessageBytes(google::protobuf::MessageLite& message, const std::string& bytes)
{
    // A stream limit that falls between two fields would end the parse there as if the message were
    // complete; a message above the limit is refused whole instead.
    if (bytes.size() > static_cast<size_t>(kMessageTotalBytesLimit))
        return false;
    google::protobuf::io::ArrayInputStream array(bytes.data(), static_cast<int>(bytes.size()));
    google::protobuf::io::CodedInputStream coded(&array);
    coded.SetTotalBytesLimit(kMessageTotalBytesLimit);
    coded.SetRecursionLimit(kMessageRecursionLimit);
    return message.MergePartialFromCodedStream(&coded);
}

bool MergeMessageBase64(google::protobuf::MessageLite& message, const CMyString& text)
{
    std::string bytes;
    if (!DecodeBase64Text(text, bytes))
    {
        LOG_ERROR << L"message text is not base64";
        return false;
    }
    if (!MergeMessageBytes(message, bytes))
    {
        LOG_ERROR << L"message does not parse";
        return false;
    }
    return true;
}
