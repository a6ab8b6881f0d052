// MD5 as RFC 1321 gives it.
#include "addin/appointment/Md5.h"

#include <cstdio>
#include <cstring>

namespace Morvik
{
namespace
{
constexpr uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// Per step: the sine-derived constant; per round: the four shift amounts.
constexpr uint32_t kSine[64] = {
    0xd76aa478u, 0xe8c7b756u, 0x242070dbu, 0xc1bdceeeu, 0xf57c0fafu, 0x4787c62au, 0xa8304613u, 0xfd469501u,
    0x698098d8u, 0x8b44f7afu, 0xffff5bb1u, 0x895cd7beu, 0x6b901122u, 0xfd987193u, 0xa679438eu, 0x49b40821u,
    0xf61e2562u, 0xc040b340u, 0x265e5a51u, 0xe9b6c7aau, 0xd62f105du, 0x02441453u, 0xd8a1e681u, 0xe7d3fbc8u,
    0x21e1cde6u, 0xc33707d6u, 0xf4d50d87u, 0x455a14edu, 0xa9e3e905u, 0xfcefa3f8u, 0x676f02d9u, 0x8d2a4c8au,
    0xfffa3942u, 0x8771f681u, 0x6d9d6122u, 0xfde5380cu, 0xa4beea44u, 0x4bdecfa9u, 0xf6bb4b60u, 0xbebfbc70u,
    0x289b7ec6u, 0xeaa127fau, 0xd4ef3085u, 0x04881d05u, 0xd9d4d039u, 0xe6db99e5u, 0x1fa27cf8u, 0xc4ac5665u,
    0xf4292244u, 0x432aff97u, 0xab9423a7u, 0xfc93a039u, 0x655b59c3u, 0x8f0ccc92u, 0xffeff47du, 0x85845dd1u,
    0x6fa87e4fu, 0xfe2ce6e0u, 0xa3014314u, 0x4e0811a1u, 0xf7537e82u, 0xbd3af235u, 0x2ad7d2bbu, 0xeb86d391u};
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Shifts come from kShift and lie between 4 and 23, so neither shift is by 0 or 32, which would be
// undefined for a 32-bit value.
uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

// Writes each word least significant byte first: 0x01020304 becomes the bytes 04 03 02 01. `bytes`
// must hold 4 * wordCount bytes.
void Encode(const uint32_t* words, unsigned char* bytes, size_t wordCount)
{
    for (size_t i = 0; i < wordCount; ++i)
        for (size_t b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<unsigned char>((words[i] >> (8 * b)) & 0xff);
}
} // namespace

MD5::MD5()
{
    Init();
}

void MD5::Init()
{
    // The two words form one 64-bit count of bits absorbed so far, low word first.
    m_count[0] = 0;
    m_count[1] = 0;
    // Reset comes back here, so one object can hash several messages in turn.
    std::memcpy(m_state, kInitialState, sizeof(m_state));
    std::memset(m_buffer, 0, sizeof(m_buffer));
    m_finalized = false;
}

void MD5::Reset()
{
    Init();
}

void MD5::Update(const unsigned char* bytes, long long length)
{
    // After Finalize nothing more is absorbed, so further input leaves the digest unchanged until
    // Reset.
    if (length <= 0 || !bytes || m_finalized)
        return;
    // Bytes already waiting in the buffer, taken before the count grows: after 70 bytes the count
    // is 560 bits, 560 >> 3 is 70, and 70 & 0x3f is 6.
    size_t index = (m_count[0] >> 3) & 0x3f;
    const uint64_t bits = static_cast<uint64_t>(length) << 3;
    const uint32_t low = static_cast<uint32_t>(bits);
    // A carry out of the low word shows as the sum wrapping below what was added, and moves into
    // the high word before the high part is added.
    m_count[0] += low;
    if (m_count[0] < low)
        ++m_count[1];
    m_count[1] += static_cast<uint32_t>(bits >> 32);

    const size_t total = static_cast<size_t>(length);
    // Example: 6 bytes buffered and 200 arriving gives room 58; the buffer is filled and hashed,
    // then blocks at offsets 58 and 122, leaving done 186 and 14 bytes kept at the buffer's start.
    const size_t room = 64 - index;
    size_t done = 0;
    if (total >= room)
    {
        std::memcpy(m_buffer + index, bytes, room);
        Transform(m_buffer);
        for (done = room; done + 64 <= total; done += 64)
            Transform(bytes + done);
        index = 0;
    }
    // When the input does not fill the buffer, done stays 0 and all of it is appended at index.
    std::memcpy(m_buffer + index, bytes + done, total - done);
}

void MD5::Update(const std::string& bytes)
{
    Update(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long long>(bytes.size()));
}

void MD5::Finalize()
{
    if (m_finalized)
        return;
    unsigned char length[8];
    // Encoded before padding, because the Update calls below advance m_count; the stored length is
    // that of the message alone.
    Encode(m_count, length, 2);
    static const unsigned char padding[64] = {0x80};
    const size_t index = (m_count[0] >> 3) & 0x3f;
    // Pads to 56 bytes past a block boundary, leaving 8 for the length, and always at least one
    // byte: index 0 gives 56, index 60 gives 60, ending at 120.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    Update(padding, static_cast<long long>(padLength));
    Update(length, 8);
    // Set only after the two Updates, since Update ignores input once finalized.
    m_finalized = true;
}

std::string MD5::Digest()
{
    Finalize();
    unsigned char digest[16];
    Encode(m_state, digest, 4);
    return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

std::string MD5::HexDigest()
{
    const std::string digest = Digest();
    // 33 characters because each snprintf also writes a terminator; the last one lands at hex[32],
    // outside the 32 returned.
    char hex[33] = {};
    for (size_t i = 0; i < digest.size(); ++i)
        std::snprintf(hex + i * 2, 3, "%02x", static_cast<unsigned char>(digest[i]));
    return std::string(hex, 32);
}

void MD5::Transform(const unsigned char* block)
{
    // Words are read byte by byte, so a block needs no particular alignment.
    uint32_t x[16];
    for (size_t i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<uint32_t>(block[i * 4 + 3]) << 24);

    uint32_t a = m_state[0];
    uint32_t b = m_state[1];
    uint32_t c = m_state[2];
    uint32_t d = m_state[3];
    for (int step = 0; step < 64; ++step)
    {
        // Each group of 16 steps picks the mixing function, the order in which message words are
        // taken, and the row of shifts.
        const int round = step / 16;
        uint32_t f = 0;
        int word = 0;
        switch (round)
        {
        case 0:
            f = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            f = (d & b) | (~d & c);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        const uint32_t next = b + RotateLeft(a + f + kSine[step] + x[word], kShift[round][step % 4]);
        // The four registers rotate, so the new value enters b and the old d leaves.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added onto the running state rather than replacing it.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

} // namespace Morvik
