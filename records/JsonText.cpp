/*
 * Wraps jsoncpp for the records with a lenient parse, a strict parse for outside documents,
 * compact and styled writers, and readers that convert between JSON types. The strict path checks
 * the encoding first, then scans the text outside strings for comments and nesting depth, and only
 * after that runs a reader in strict mode. The reader and writer settings are built once in
 * function-local statics, and each call makes its own reader or writer from them. Every jsoncpp
 * call sits behind a catch that turns an exception into false or an empty result.
 */
#include "records/JsonText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include <json/reader.h>
#include <json/writer.h>

#include "records/RecordUtil.h"
#include "support/TextConversion.h"

namespace
{
// The reader's and the compact writer's settings, made once for the process; each text gets a
// reader or writer of its own.
const Json::CharReaderBuilder& ReaderSettings()
{
    // A function-local static, so the settings are built on first use only; with collectComments
    // off, the reader drops comments instead of keeping them on values.
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder made;
        made["collectComments"] = false;
        made["allowTrailingCommas"] = false;
        return made;
    }();
    return builder;
}

const Json::CharReaderBuilder& StrictReaderSettings()
{
    static const Json::CharReaderBuilder builder = [] {
        Json::CharReaderBuilder made;
        // strictMode turns on jsoncpp's strict checks, among them refusing extra text after the
        // value; strictRoot is then set back to false, so a root that is a bare number or string
        // is taken.
        Json::CharReaderBuilder::strictMode(&made.settings_);
        made["collectComments"] = false;
        made["strictRoot"] = false;
        // The nesting is checked before the reader runs (ScanOutsideStrings); the reader's own limit
        // counts the values inside the innermost container as one level more.
        made["stackLimit"] = kMaxJsonDocumentDepth + 1;
        return made;
    }();
    return builder;
}

// No surrogate without its partner: the UTF-8 form of such a text would carry replacement characters.
bool IsWellFormedUtf16(const CMyString& text)
{
    for (const wchar_t* unit = text.GetString(); *unit; ++unit)
    {
        if (*unit >= 0xD800 && *unit <= 0xDBFF)
        {
            // A high surrogate at the end of the text meets the terminating zero here, which lies
            // outside the low range, so the text fails.
            if (unit[1] < 0xDC00 || unit[1] > 0xDFFF)
                return false;
            ++unit;
        }
        else if (*unit >= 0xDC00 && *unit <= 0xDFFF)
        {
            return false;
        }
    }
    return true;
}

bool IsValidUtf8(const std::string& bytes)
{
    std::wstring ignored;
    // MB_ERR_INVALID_CHARS makes the conversion fail on any invalid byte sequence; an empty text
    // counts as valid without converting.
    return bytes.empty() ||
           WidenText(CP_UTF8, bytes.data(), static_cast<int>(bytes.size()), ignored, MB_ERR_INVALID_CHARS);
}

// What the strict form checks itself, outside strings: comments (the reader skips them between an
// object's members whatever its settings say; a slash outside a string can only start one) and how
// many arrays and objects stand one inside another (the reader's own limit counts every value, the
// numbers and strings inside the innermost container included).
struct TTextOutsideStrings
{
    bool hasComment = false;
    int deepestNesting = 0;
};

TTextOutsideStrings ScanOutsideStrings(const std::string& text)
{
    TTextOutsideStrings scanned;
    int nesting = 0;
    bool inString = false;
    for (size_t at = 0; at < text.size(); ++at)
    {
        const char c = text[at];
        if (inString)
        {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            scanned.deepestNesting = std::max(scanned.deepestNesting, ++nesting);
        else if (c == ']' || c == '}')
            --nesting;
        else if (c == '/')
        {
            scanned.hasComment = true;
            break;
        }
    }
    return scanned;
}

bool ParseWith(const Json::CharReaderBuilder& settings, const std::string& utf8, Json::Value& root)
{
    try
    {
        const std::unique_ptr<Json::CharReader> reader(settings.newCharReader());
        Json::Value parsed;
        // Parses into a local and swaps only on success, so root keeps its old value on failure;
        // no error messages are collected.
        if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &parsed, nullptr))
            return false;
        root.swap(parsed);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

const Json::StreamWriterBuilder& CompactWriterSettings()
{
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder made;
        made["indentation"] = "";
        made["commentStyle"] = "None";
        made["emitUTF8"] = true;
        return made;
    }();
    return builder;
}
} // namespace

bool ParseJson(const std::string& utf8, Json::Value& root)
{
    return ParseWith(ReaderSettings(), utf8, root);
}

bool ParseJson(const CMyString& text, Json::Value& root)
{
    try
    {
        return ParseJson(text.ToUtf8(), root);
    }
    catch (...)
    {
        return false;
    }
}

bool ParseJsonDocument(const std::string& utf8, Json::Value& root)
{
    // Texts over INT_MAX bytes are refused first, because IsValidUtf8 passes the size on as an
    // int.
    if (utf8.size() > static_cast<size_t>(INT_MAX) || !IsValidUtf8(utf8))
        return false;
    const TTextOutsideStrings scanned = ScanOutsideStrings(utf8);
    // The scan runs before the reader: a comment, or more than kMaxJsonDocumentDepth nested
    // containers, fails without parsing. For example, 65 nested arrays give deepestNesting 65.
    if (scanned.hasComment || scanned.deepestNesting > kMaxJsonDocumentDepth)
        return false;
    return ParseWith(StrictReaderSettings(), utf8, root);
}

bool ParseJsonDocument(const CMyString& text, Json::Value& root)
{
    try
    {
        // The surrogate check runs on the wide text, because after conversion an unpaired
        // surrogate no longer shows up as invalid UTF-8.
        return IsWellFormedUtf16(text) && ParseJsonDocument(text.ToUtf8(), root);
    }
    catch (...)
    {
        return false;
    }
}

std::string WriteCompactJson(const Json::Value& value)
{
    try
    {
        const std::unique_ptr<Json::StreamWriter> writer(CompactWriterSettings().newStreamWriter());
        std::ostringstream out;
        writer->write(value, &out);
        // The stream writer ends without a line feed, so one is added here to end the compact form
        // the way the styled form ends.
        out << '\n';
        return out.str();
    }
    catch (...)
    {
        return std::string();
    }
}

CMyString WriteCompactJsonText(const Json::Value& value)
{
    return TextFromUtf8(WriteCompactJson(value));
}

std::string WriteStyledJson(const Json::Value& value)
{
    try
    {
        Json::StyledWriter writer;
        return writer.write(value);
    }
    catch (...)
    {
        return std::string();
    }
}

CMyString WriteStyledJsonText(const Json::Value& value)
{
    return TextFromUtf8(WriteStyledJson(value));
}

const Json::Value* FindMember(const Json::Value& object, const char* name)
{
    if (!object.isObject() || !name)
        return nullptr;
    return object.find(name, name + strlen(name));
}

bool ReadBool(const Json::Value& value)
{
    switch (value.type())
    {
    case Json::booleanValue:
        return value.asBool();
    case Json::intValue:
        return value.asLargestInt() != 0;
    case Json::uintValue:
        return value.asLargestUInt() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // A string is true when it holds any byte, so "0" and "false" are both true.
        return value.getString(&begin, &end) && end != begin;
    }
    case Json::arrayValue:
    case Json::objectValue:
        return value.size() != 0;
    default:
        return false;
    }
}

CMyString ReadText(const Json::Value& value)
{
    try
    {
        switch (value.type())
        {
        case Json::stringValue:
            return TextFromUtf8(value.asString());
        case Json::booleanValue:
            return value.asBool() ? L"true" : L"false";
        case Json::intValue:
            return DecimalText(value.asLargestInt());
        case Json::uintValue:
            return TextFromUtf8(std::to_string(value.asLargestUInt()));
        case Json::realValue: {
            const double number = value.asDouble();
            // Whole values below 9.2e18 in size fit in int64_t and print without a fraction: 3.0
            // gives "3", while 2.5 gets the writer's "2.5".
            if (std::trunc(number) == number && std::fabs(number) < 9.2e18)
                return DecimalText(static_cast<int64_t>(number));
            return TextFromUtf8(Json::valueToString(number));
        }
        default:
            return CMyString();
        }
    }
    catch (...)
    {
        return CMyString();
    }
}

bool ReadString(const Json::Value& value, CMyString& out)
{
    if (!value.isString())
        return false;
    try
    {
        out = TextFromUtf8(value.asString());
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool ReadInt64(const Json::Value& value, int64_t& out)
{
    switch (value.type())
    {
    case Json::booleanValue:
        out = value.asBool() ? 1 : 0;
        return true;
    case Json::intValue:
        out = value.asLargestInt();
        return true;
    case Json::uintValue:
        out = static_cast<int64_t>(value.asLargestUInt());
        return true;
    case Json::realValue: {
        const double number = value.asDouble();
        const double twoTo63 = 9223372036854775808.0;
        // The negated test also refuses NaN, which fails every comparison.
        if (!(number >= -twoTo63 && number < 2 * twoTo63))
            return false;
        // Values from 2^63 up go through uint64_t to keep their bits, so 2^63 becomes INT64_MIN; a
        // fraction is cut, so -1.7 gives -1.
        out = number < twoTo63 ? static_cast<int64_t>(number)
                               : static_cast<int64_t>(static_cast<uint64_t>(number));
        return true;
    }
    default:
        return false;
    }
}

bool ReadInt(const Json::Value& value, int& out)
{
    // jsoncpp's isInt also accepts a real with a whole value in range, so 5.0 gives 5, while 5.5
    // and 2^31 are refused.
    if (value.isBool() || !value.isInt())
        return false;
    out = value.asInt();
    return true;
}
