#include "support/ResourceStream.h"

#include "platform/Handles.h"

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

HRESULT LastErrorOr(HRESULT fallback)
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : fallback;
}

// A stream on the block, which it frees when released; it ends after `size` bytes.
HRESULT StreamOn(CGlobalBlock& block, DWORD size, CComPtr<IStream>& stream)
{
    HRESULT hr = CreateStreamOnHGlobal(block.Get(), TRUE, &stream);
    if (FAILED(hr))
        return hr;
    block.Detach();
    // The block may be larger than asked for; the stream ends where the bytes end.
    ULARGE_INTEGER length;
    length.QuadPart = size;
    return stream->SetSize(length);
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
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0)
        return E_FAIL;

    CGlobalBlock block(size);
    void* copy = block.Get() ? GlobalLock(block.Get()) : nullptr;
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, bytes, size);
    GlobalUnlock(block.Get());
    return StreamOn(block, size, stream);
}

HRESULT CreateFileStream(LPCWSTR path, CComPtr<IStream>& stream)
{
    stream = nullptr;
    if (!path)
        return E_INVALIDARG;
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr));
    if (!file)
        return LastErrorOr(E_FAIL);
    LARGE_INTEGER length = {};
    if (!GetFileSizeEx(file.Get(), &length))
        return LastErrorOr(E_FAIL);
    if (length.QuadPart <= 0 || length.QuadPart > 0x7FFFFFFF)
        return E_FAIL;
    const DWORD size = static_cast<DWORD>(length.QuadPart);

    CGlobalBlock block(size);
    void* copy = block.Get() ? GlobalLock(block.Get()) : nullptr;
    if (!copy)
        return E_OUTOFMEMORY;
    DWORD read = 0;
    const BOOL ok = ReadFile(file.Get(), copy, size, &read, nullptr);
    const HRESULT readError = ok ? S_OK : LastErrorOr(E_FAIL);
    GlobalUnlock(block.Get());
    if (!ok)
        return readError;
    if (read != size)
        return E_FAIL;
    return StreamOn(block, size, stream);
}
