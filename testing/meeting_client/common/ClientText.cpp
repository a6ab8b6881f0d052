/*
 * Implements standard base64 encoding and decoding with the usual 64-character alphabet and '='
 * padding, plus an escaper that turns arbitrary bytes into printable log text. The decoder
 * collects six bits per character and emits a byte whenever eight are available, so it needs no
 * knowledge of padding.
 */
#include "testing/meeting_client/common/ClientText.h"

namespace meeting_client_testing
{

namespace
{

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // Any other character, '=' included, gives -1, which ends decoding.
    return -1;
}

} // namespace

std::string Base64Encode(const std::string& bytes)
{
    std::string out;
    // Three input bytes, or a final partial group, become four characters: 4 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3)
    {
        unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                         (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                         static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += kAlphabet[(value >> 6) & 63];
        out += kAlphabet[value & 63];
    }
    // One leftover byte gives two characters and "=="; two give three characters and "=". Example:
    // "M" encodes as "TQ==".
    size_t rest = bytes.size() - i;
    if (rest > 0)
    {
        unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2)
            value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[(value >> 18) & 63];
        out += kAlphabet[(value >> 12) & 63];
        out += rest == 2 ? kAlphabet[(value >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(const std::string& text)
{
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (char c : text)
    {
        int digit = ValueOf(c);
        if (digit < 0)
            break;
        value = (value << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8)
        {
            // Spent bits are masked off when read; older ones shift off the top of the unsigned
            // value.
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return out;
}

std::string EscapeBytes(const std::string& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        if (c == '\\')
        {
            out += "\\\\";
        }
        else if (c >= 0x20 && c < 0x7F)
        {
            out += static_cast<char>(c);
        }
        else
        {
            // Example: byte 0x0A becomes \x0a.
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace meeting_client_testing
