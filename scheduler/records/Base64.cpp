#include "scheduler/records/Base64.h"

#include <cstring>
#include <string>

#include "support/MyString.h"

namespace
{

const int kNoValue = -1;
const int kPadding = -2;
const int kSkipped = -3;

int SextetOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    switch (c)
    {
    case '+':
        return 62;
    case '/':
        return 63;
    case '=':
        return kPadding;
    case ' ':
    case '\t':
    case '\r':
    case '\n':
        return kSkipped;
    default:
        return kNoValue;
    }
}

// The number of data characters of a well-formed text, or -1: only alphabet characters, then at most
// two "=" that complete the last group of four; without padding the last group holds two to four.
int CountDataCharacters(const unsigned char* text, int length)
{
    int data = 0;
    int padding = 0;
    for (int i = 0; i < length; ++i)
    {
        const int sextet = SextetOf(text[i]);
        if (sextet == kSkipped)
            continue;
        if (sextet == kNoValue)
            return -1;
        if (sextet == kPadding)
            ++padding;
        else if (padding > 0)
            return -1;
        else
            ++data;
    }
    if (padding > 2)
        return -1;
    if (padding > 0 && (data + padding) % 4 != 0)
        return -1;
    if (data % 4 == 1)
        return -1;
    return data;
}

int DecodedSize(int dataCharacters)
{
    const int rest = dataCharacters % 4;
    return dataCharacters / 4 * 3 + (rest ? rest - 1 : 0);
}

void DecodeGroup(const int group[4], int bytes, unsigned char* out)
{
    const unsigned char decoded[3] = {
        static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4)),
        static_cast<unsigned char>(((group[1] & 0x0F) << 4) | (group[2] >> 2)),
        static_cast<unsigned char>(((group[2] & 0x03) << 6) | group[3]),
    };
    memcpy(out, decoded, static_cast<size_t>(bytes));
}

void DecodeData(const unsigned char* text, int length, unsigned char* out)
{
    int group[4] = {};
    int inGroup = 0;
    for (int i = 0; i < length; ++i)
    {
        const int sextet = SextetOf(text[i]);
        if (sextet < 0)
            continue;
        group[inGroup++] = sextet;
        if (inGroup == 4)
        {
            DecodeGroup(group, 3, out);
            out += 3;
            inGroup = 0;
        }
    }
    if (inGroup > 1)
    {
        for (int i = inGroup; i < 4; ++i)
            group[i] = 0;
        DecodeGroup(group, inGroup - 1, out);
    }
}

} // namespace

int Base64Decode(unsigned char* out, const char* text, int length)
{
    if (!text || length < 0)
        return -1;
    if (length == 0)
        length = static_cast<int>(strnlen(text, 0x7FFFFFFF));
    const unsigned char* characters = reinterpret_cast<const unsigned char*>(text);
    const int data = CountDataCharacters(characters, length);
    if (data < 0)
        return -1;
    const int size = DecodedSize(data);
    if (out)
    {
        DecodeData(characters, length, out);
        out[size] = 0;
    }
    return size;
}

bool DecodeBase64Text(const CMyString& text, std::string& bytes)
{
    bytes.clear();
    const std::string ascii = text.ToUtf8();
    if (ascii.empty() || ascii.size() > 0x7FFFFFFF)
        return false;
    const int size = Base64Decode(nullptr, ascii.data(), static_cast<int>(ascii.size()));
    if (size < 0)
        return false;
    std::string decoded(static_cast<size_t>(size) + 1, '\0');
    Base64Decode(reinterpret_cast<unsigned char*>(&decoded[0]), ascii.data(), static_cast<int>(ascii.size()));
    decoded.resize(static_cast<size_t>(size));
    bytes.swap(decoded);
    return true;
}

std::string EncodeBase64Text(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        const unsigned group = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    if (i < bytes.size())
    {
        const bool two = i + 1 < bytes.size();
        const unsigned group =
            (static_cast<unsigned char>(bytes[i]) << 16) | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += two ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}
