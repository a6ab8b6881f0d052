#pragma once

// The MD5 message digest (RFC 1321) of a byte string, as 32 lower-case hexadecimal characters or
// 16 bytes. Input may come in pieces of any size; the digest is that of all pieces in order.
//
//     Morvik::MD5 digest;
//     digest.Update(text.ToUtf8());
//     std::string hex = digest.HexDigest();
//
// Nothing is allocated while hashing; the object lives on its caller's stack.

#include <cstdint>
#include <string>

namespace Morvik
{

class MD5
{
public:
    MD5();
    virtual ~MD5() = default;

    // Absorbs length bytes; nothing for a length of 0 or less. Ignored once finalized.
    void Update(const unsigned char* bytes, long long length);
    void Update(const std::string& bytes);
    // Absorbs the padding and the bit count; a second call does nothing.
    void Finalize();
    // Finalizes when needed.
    std::string HexDigest();
    std::string Digest();
    // Starts a new digest.
    void Reset();

private:
    void Init();
    void Transform(const unsigned char* block);

    uint32_t m_count[2];
    uint32_t m_state[4];
    unsigned char m_buffer[64];
    bool m_finalized;
};

} // namespace Morvik
