/*
 * Builds IStream objects over a private copy of a resource's or a file's bytes. Both public
 * functions clear the out stream first, copy the bytes into a movable global block through a
 * scoped lock, and pass the block to StreamOn, which gives it to the stream and trims the stream
 * to the byte count. LastErrorOr turns the thread's last error into an HRESULT, with a fallback
 * when no error was set.
 */
#include "support/ResourceStream.h"

#include "platform/Handles.h"
#include "support/FileRead.h"

#include <cstring>

namespace
{

HRESULT LastErrorOr(HRESULT fallback)
{
    const DWORD error = GetLastError();
    // HRESULT_FROM_WIN32(0) would be S_OK, so a failure that left no error code must take the
    // fallback instead of passing as success.
    return error ? HRESULT_FROM_WIN32(error) : fallback;
}

// A stream on the block, which it frees when released; it ends after `size` bytes.
HRESULT StreamOn(CGlobalMemory& block, DWORD size, CComPtr<IStream>& stream)
{
    HRESULT hr = CreateStreamOnHGlobal(block.Get(), TRUE, &stream);
    if (FAILED(hr))
        return hr;
    // From here the stream frees the block when released; if creation failed, block still holds
    // it.
    block.Release();
    // The block may be larger than asked for; the stream ends where the bytes end.
    ULARGE_INTEGER length;
    length.QuadPart = size;
    // The stream starts at the size of the block, which may exceed the bytes: a 10-byte copy in a
    // 16-byte block is trimmed to 10.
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
    // An empty resource is refused before a zero-byte block could be made.
    if (!bytes || size == 0)
        return E_FAIL;

    CGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
    {
        // A failed GlobalAlloc leaves a null block, which cannot be locked and so answers
        // E_OUTOFMEMORY; the scope unlocks the block before the stream takes it.
        CGlobalLock lock(block.Get());
        if (!lock.Data())
            return E_OUTOFMEMORY;
        std::memcpy(lock.Data(), bytes, size);
    }
    return StreamOn(block, size, stream);
}

HRESULT CreateFileStream(LPCWSTR path, CComPtr<IStream>& stream)
{
    stream = nullptr;
    if (!path)
        return E_INVALIDARG;
    CKernelHandle file = OpenFileForReading(path, FILE_FLAG_RANDOM_ACCESS);
    if (!file)
        return LastErrorOr(E_FAIL);
    LARGE_INTEGER length = {};
    if (!GetFileSizeEx(file.Get(), &length))
        return LastErrorOr(E_FAIL);
    // The size must be positive and fit the DWORD that GlobalAlloc and ReadFile take: a 3 GB file
    // fails here.
    if (length.QuadPart <= 0 || length.QuadPart > 0x7FFFFFFF)
        return E_FAIL;
    const DWORD size = static_cast<DWORD>(length.QuadPart);

    CGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, size));
    DWORD read = 0;
    {
        CGlobalLock lock(block.Get());
        if (!lock.Data())
            return E_OUTOFMEMORY;
        if (!ReadFile(file.Get(), lock.Data(), size, &read, nullptr))
            return LastErrorOr(E_FAIL);
    }
    // Fewer bytes than the size, as from a file that shrank since it was measured, is a failure.
    if (read != size)
        return E_FAIL;
    return StreamOn(block, size, stream);
}
