// The MD5 digest: the test suite of RFC 1321, input fed in pieces split anywhere, and the digest
// read more than once.
#include "addin/appointment/Md5.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// One case of the table: a NUL-terminated input and the lowercase hex digest that HexOf must
// return for it.
struct DigestCase
{
    const char* input;
    const char* hex;
};

const DigestCase kRfcSuite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Digests the whole input with a single Update, so it is the reference that the split-input case
// compares its piecewise digests against.
std::string HexOf(const std::string& input)
{
    Morvik::MD5 digest;
    digest.Update(input);
    return digest.HexDigest();
}

TEST(Md5Test, TheRfcSuite)
{
    for (const DigestCase& test : kRfcSuite)
        EXPECT_EQ(test.hex, HexOf(test.input)) << '"' << test.input << '"';
}

// Lengths around the block and padding edges (55, 56, 63, 64, 65 bytes and several blocks) split
// at every position into two pieces, and into pieces of every size, give the one-piece digest.
TEST(Md5Test, PiecesSplitAnywhereGiveTheSameDigest)
{
    for (size_t length : {1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 128u, 200u})
    {
        std::string input;
        for (size_t i = 0; i < length; ++i)
            input += static_cast<char>((i * 37 + 11) & 0xff);
        const std::string whole = HexOf(input);
        // The split runs up to length inclusive, so an empty first or second piece is fed too.
        for (size_t split = 0; split <= length; ++split)
        {
            Morvik::MD5 digest;
            digest.Update(input.substr(0, split));
            digest.Update(input.substr(split));
            // ASSERT stops at the first mismatch instead of reporting every remaining split.
            ASSERT_EQ(whole, digest.HexDigest()) << "length " << length << ", split at " << split;
        }
        for (size_t piece = 1; piece <= length; ++piece)
        {
            Morvik::MD5 digest;
            // substr clips at the end, so the last piece may be short: length 55 in pieces of 10
            // gives five of 10 and one of 5.
            for (size_t at = 0; at < length; at += piece)
                digest.Update(input.substr(at, piece));
            ASSERT_EQ(whole, digest.HexDigest()) << "length " << length << ", pieces of " << piece;
        }
    }
}

TEST(Md5Test, DigestIsStableAndResetStartsAgain)
{
    Morvik::MD5 digest;
    digest.Update("abc");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", digest.HexDigest());
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", digest.HexDigest());
    // Once a digest has been read, further input must not change it.
    digest.Update("more input after the end changes nothing");
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", digest.HexDigest());
    // Digest gives the same 16 bytes as raw values: its first and last bytes are the hex string's
    // first and last pairs.
    const std::string bytes = digest.Digest();
    ASSERT_EQ(16u, bytes.size());
    EXPECT_EQ(0x90, static_cast<unsigned char>(bytes[0]));
    EXPECT_EQ(0x72, static_cast<unsigned char>(bytes[15]));

    digest.Reset();
    // After Reset, a zero length and a negative length must add nothing, leaving the digest of the
    // empty input.
    digest.Update(reinterpret_cast<const unsigned char*>("a"), 0);
    digest.Update(reinterpret_cast<const unsigned char*>("a"), -5);
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", digest.HexDigest());
}

} // namespace
