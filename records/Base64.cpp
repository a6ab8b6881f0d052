#include "records/Base64.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "support/MyString.h"

namespace
{

const signed char kNoValue = -1;
const signed char kPadding = -2;
const signed char kSkipped = -3;

struct SextetTable
{
    signed char values[128];

    SextetTable()
    {
        for (signed char& value : values)
            value = kNoValue;
        for (int i = 0; i < 26; ++i)
        {
            values['A' + i] = static_cast<signed char>(i);
            values['a' + i] = static_cast<signed char>(i + 26);
        }
        for (int i = 0; i < 10; ++i)
            values['0' + i] = static_cast<signed char>(i + 52);
        values['+'] = 62;
        values['/'] = 63;
        values['='] = kPadding;
        values[' '] = kSkipped;
        values['\t'] = kSkipped;
        values['\r'] = kSkipped;
        values['\n'] = kSkipped;
    }
};

const SextetTable kSextets;

// Characters of 8 bits and code units of wide text alike; anything past ASCII has no value.
template <class Char> int SextetOf(Char c)
{
    using Unit = typename std::make_unsigned<Char>::type;
    const Unit unit = static_cast<Unit>(c);
    return unit < 128 ? kSextets.values[unit] : kNoValue;
}

// The 24 bits of four alphabet characters, or -1 when any of them is something else.
template <class Char> int GroupBits(const Char* group)
{
    const int s0 = SextetOf(group[0]);
    const int s1 = SextetOf(group[1]);
    const int s2 = SextetOf(group[2]);
    const int s3 = SextetOf(group[3]);
    if ((s0 | s1 | s2 | s3) < 0)
        return -1;
    return (s0 << 18) | (s1 << 12) | (s2 << 6) | s3;
}

// Writes the first `count` bytes of 24 bits.
unsigned char* PutBytes(int bits, int count, unsigned char* out)
{
    *out++ = static_cast<unsigned char>(bits >> 16);
    if (count > 1)
        *out++ = static_cast<unsigned char>(bits >> 8);
    if (count > 2)
        *out++ = static_cast<unsigned char>(bits);
    return out;
}

// Decodes in one pass into out, which must hold length * 3 / 4 + 1 bytes, and writes a zero byte
// after the decoded ones. Accepted: alphabet characters, then at most two "=" that complete the last
// group of four; without padding the last group holds two to four; blanks, tabs and line breaks
// anywhere. The number of decoded bytes, or -1 (out then holds garbage).
template <class Char> int DecodeInto(const Char* text, int length, unsigned char* out)
{
    unsigned char* const begin = out;
    int bits = 0;
    int inGroup = 0;
    int padding = 0;
    int i = 0;
    while (i < length)
    {
        // Whole groups of four alphabet characters, the bulk of every text, go at once.
        if (inGroup == 0 && padding == 0 && length - i >= 4)
        {
            const int group = GroupBits(text + i);
            if (group >= 0)
            {
                out = PutBytes(group, 3, out);
                i += 4;
                continue;
            }
        }
        const int sextet = SextetOf(text[i++]);
        if (sextet >= 0)
        {
            if (padding > 0)
                return -1; // data after padding
            bits = (bits << 6) | sextet;
            if (++inGroup == 4)
            {
                out = PutBytes(bits, 3, out);
                bits = 0;
                inGroup = 0;
            }
        }
        else if (sextet == kPadding)
            ++padding;
        else if (sextet != kSkipped)
            return -1;
    }
    if (padding > 2 || (padding > 0 && (inGroup + padding) % 4 != 0) || inGroup == 1)
        return -1;
    if (inGroup > 1)
        out = PutBytes(bits << (6 * (4 - inGroup)), inGroup - 1, out);
    *out = 0;
    return static_cast<int>(out - begin);
}

// The bytes of a text into bytes; false, with bytes empty, when it is not base64.
template <class Char> bool DecodeToString(const Char* text, int length, std::string& bytes)
{
    std::string decoded(static_cast<size_t>(length) / 4 * 3 + 3, '\0');
    const int size = DecodeInto(text, length, reinterpret_cast<unsigned char*>(&decoded[0]));
    bytes.clear();
    if (size < 0)
        return false;
    decoded.resize(static_cast<size_t>(size));
    bytes.swap(decoded);
    return true;
}

} // namespace

int Base64Decode(unsigned char* out, const char* text, int length)
{
    if (!text || length < 0)
        return -1;
    if (length == 0)
        length = static_cast<int>(strnlen(text, 0x7FFFFFFF));
    // Decoded aside first: a text that is not base64 leaves out untouched.
    std::string bytes;
    if (!DecodeToString(text, length, bytes))
        return -1;
    if (out)
    {
        memcpy(out, bytes.data(), bytes.size());
        out[bytes.size()] = 0;
    }
    return static_cast<int>(bytes.size());
}

bool DecodeBase64Text(const CMyString& text, std::string& bytes)
{
    bytes.clear();
    // Decoded straight from the wide text: a base64 text is ASCII, and any other character fails it.
    const int length = text.GetLength();
    if (length <= 0)
        return false;
    return DecodeToString(text.GetString(), length, bytes);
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
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                               static_cast<unsigned char>(bytes[i + 2]);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    if (i < bytes.size())
    {
        const bool two = i + 1 < bytes.size();
        const unsigned group = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += two ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}
