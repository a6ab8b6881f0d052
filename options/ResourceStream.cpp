/*
 * Copies one resource's bytes into a movable global memory block and wraps that block in an
 * IStream that frees it on release. CGlobalBlock holds the block while it is being filled and
 * frees it on every early return. Ownership passes to the stream only after CreateStreamOnHGlobal
 * succeeds, through Detach. The stream's size is then cut to the resource's exact byte count.
 */
#include "options/ResourceStream.h"

#include <cstring>

namespace
{

// Owns a global memory block until a stream takes it over.
class CGlobalBlock
{
public:
    explicit CGlobalBlock(SIZE_T size) noexcept : m_block(GlobalAlloc(GMEM_MOVEABLE, size)) {}
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;
    ~CGlobalBlock()
    {
        if (m_block)
            GlobalFree(m_block);
    }

    HGLOBAL Get() const noexcept { return m_block; }
    HGLOBAL Detach() noexcept
    {
        HGLOBAL block = m_block;
        m_block = nullptr;
        return block;
    }

private:
    HGLOBAL m_block;
};

// FindResourceW can fail without setting a last error; a zero error gives the caller's fallback
// code instead of S_OK.
HRESULT LastErrorOr(HRESULT fallback)
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : fallback;
}

} // namespace

HRESULT CreateResourceStream(HINSTANCE module, LPCWSTR name, LPCWSTR type, CComPtr<IStream>& stream)
{
    stream = nullptr;
    if (!name || !type)
        return E_INVALIDARG;
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource)
        return LastErrorOr(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    const DWORD size = SizeofResource(module, resource);
    HGLOBAL loaded = LoadResource(module, resource);
    // The locked pointer is the module's own data, not a block that can be handed to a stream, so
    // the bytes are copied below.
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // An empty resource is treated as a failure, so a stream is never made over zero bytes.
    if (!bytes || size == 0)
        return E_FAIL;

    CGlobalBlock block(size);
    void* copy = block.Get() ? GlobalLock(block.Get()) : nullptr;
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block.Get());

    // TRUE makes the stream free the block on its final release; until this succeeds,
    // CGlobalBlock's destructor still frees it.
    HRESULT hr = CreateStreamOnHGlobal(block.Get(), TRUE, &stream);
    if (FAILED(hr))
        return hr;
    // From here the destructor must not free the block, because the stream owns it.
    block.Detach();
    // The block may be larger than asked for; the stream ends where the resource ends.
    ULARGE_INTEGER length;
    length.QuadPart = size;
    return stream->SetSize(length);
}
