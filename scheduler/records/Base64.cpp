/*
 * Decodes and encodes standard base64 with the '+' and '/' alphabet. Decoding makes two passes
 * over the same text. CountDataCharacters first validates the text and counts its data characters,
 * from which DecodedSize gives the byte count, and DecodeData then writes the bytes. Narrow and
 * wide text go through the same templates. Encoding pads the last group with '='.
 */
#include "scheduler/records/Base64.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "support/MyString.h"

namespace
{

// These table markers are all below zero, so any value of zero or more is a sextet.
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
    // The unit is made unsigned first, so a byte such as 0xC3 in a signed char reads as 195 and
    // gets no value instead of indexing before the table.
    const Unit unit = static_cast<Unit>(c);
    return unit < 128 ? kSextets.values[unit] : kNoValue;
}

// The number of data characters of a well-formed text, or -1: only alphabet characters, then at most
// two "=" that complete the last group of four; without padding the last group holds two to four.
template <class Char> int CountDataCharacters(const Char* text, int length)
{
    int data = 0;
    int padding = 0;
    for (int i = 0; i < length; ++i)
    {
        const int sextet = SextetOf(text[i]);
        // An alphabet character after any '=' is not counted here; it falls through to the final
        // else and fails the text.
        if (sextet >= 0 && padding == 0)
        {
            ++data;
            continue;
        }
        if (sextet == kSkipped)
            continue;
        if (sextet == kNoValue)
            return -1;
        if (sextet == kPadding)
            ++padding;
        else
            return -1; // data after padding
    }
    if (padding > 2)
        return -1;
    // For example, 'TWE=' has three data characters and one pad, four in all, and passes, while
    // 'TWE==' makes five and fails.
    if (padding > 0 && (data + padding) % 4 != 0)
        return -1;
    // A lone character in the last group holds only six bits, less than one byte, so it is
    // rejected.
    if (data % 4 == 1)
        return -1;
    return data;
}

int DecodedSize(int dataCharacters)
{
    const int rest = dataCharacters % 4;
    // Each full group gives three bytes, and a partial group of two or three characters gives one
    // byte fewer than its length: eight data characters give 6 bytes, three give 2.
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

// Decodes a text that CountDataCharacters accepted.
template <class Char> void DecodeData(const Char* text, int length, unsigned char* out)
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
            *out++ = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
            *out++ = static_cast<unsigned char>(((group[1] & 0x0F) << 4) | (group[2] >> 2));
            *out++ = static_cast<unsigned char>(((group[2] & 0x03) << 6) | group[3]);
            inGroup = 0;
        }
    }
    // A trailing group of two or three sextets is zero-filled and yields inGroup - 1 bytes;
    // CountDataCharacters has already excluded a group of one.
    if (inGroup > 1)
    {
        for (int i = inGroup; i < 4; ++i)
            group[i] = 0;
        DecodeGroup(group, inGroup - 1, out);
    }
}

// The decoded size of a text, or -1 when it is not base64; out (when given) receives the bytes and a
// zero byte.
template <class Char> int Decode(const Char* text, int length, unsigned char* out)
{
    const int data = CountDataCharacters(text, length);
    if (data < 0)
        return -1;
    const int size = DecodedSize(data);
    if (out)
    {
        DecodeData(text, length, out);
        // out must hold size + 1 bytes, since a zero byte follows the decoded data.
        out[size] = 0;
    }
    return size;
}

} // namespace

int Base64Decode(unsigned char* out, const char* text, int length)
{
    if (!text || length < 0)
        return -1;
    // A length of zero means the text is read up to its first zero byte.
    if (length == 0)
        length = static_cast<int>(strnlen(text, 0x7FFFFFFF));
    return Decode(text, length, out);
}

bool DecodeBase64Text(const CMyString& text, std::string& bytes)
{
    bytes.clear();
    // Decoded straight from the wide text: a base64 text is ASCII, and any other character fails it.
    const wchar_t* characters = text.GetString();
    const int length = text.GetLength();
    if (!characters || length <= 0)
        return false;
    // The first pass only measures, so the buffer can be sized before the second pass fills it.
    const int size = Decode(characters, length, nullptr);
    if (size < 0)
        return false;
    std::string decoded(static_cast<size_t>(size) + 1, '\0');
    Decode(characters, length, reinterpret_cast<unsigned char*>(&decoded[0]));
    // The extra byte taken by the terminating zero is dropped again.
    decoded.resize(static_cast<size_t>(size));
    bytes.swap(decoded);
    return true;
}

std::string EncodeBase64Text(const std::string& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Four characters are reserved per started group of three bytes, so 4 bytes reserve 8
    // characters.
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
    // One leftover byte gives two characters and '==', and two leftover bytes give three
    // characters and '='.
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
