// Loading skin images: the encoded bytes come from the resource module, the resource folder or a plain
// path, and are decoded once into a premultiplied DIB section.

#include "uitoolkit/core/RenderEngine.h"

#include "support/FileRead.h"
#include "support/Log.h"
#include "uitoolkit/core/ImageDecode.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <climits>
#include <vector>

namespace UiKit
{

namespace
{

// The whole content of a resource; empty when it is missing or cannot be loaded.
std::vector<BYTE> ReadResource(HINSTANCE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!bytes || size == 0)
        return {};
    return std::vector<BYTE>(bytes, bytes + size);
}

// The whole content of a file; empty when it cannot be read or is empty.
std::vector<BYTE> ReadWholeFile(LPCWSTR path)
{
    std::vector<BYTE> bytes;
    ReadFileBytes(path, INT_MAX, bytes);
    return bytes;
}

std::vector<BYTE> ReadImageBytes(STRINGorID image, LPCWSTR type)
{
    if (type && *type)
        return ReadResource(CPaintManagerUI::GetResourceDll(), image.m_lpstr, type);
    if (image.IsId() || !image.m_lpstr || !*image.m_lpstr)
        return {};
    CUiString path = CPaintManagerUI::GetResourcePath();
    path += image.m_lpstr;
    std::vector<BYTE> bytes = ReadWholeFile(path);
    return bytes;
}

} // namespace

TImageInfo* CRenderEngine::LoadImageW(STRINGorID image, LPCWSTR type, DWORD mask)
{
    CAutoFunTrace trace(L"CRenderEngine::LoadImageW");
    std::vector<BYTE> bytes = ReadImageBytes(image, type);
    // A name that is neither a resource nor below the resource folder may be a path by itself.
    if (bytes.empty() && !image.IsId() && image.m_lpstr && *image.m_lpstr)
        bytes = ReadWholeFile(image.m_lpstr);
    if (bytes.empty())
        return nullptr;
    TDecodedImage decoded;
    if (!DecodeImage(bytes.data(), bytes.size(), mask, decoded))
        return nullptr;
    TImageInfo* info = new TImageInfo;
    info->hBitmap = decoded.hBitmap;
    info->nX = decoded.nWidth;
    info->nY = decoded.nHeight;
    info->alphaChannel = decoded.bAlphaChannel;
    return info;
}

void CRenderEngine::FreeImage(TImageInfo* image)
{
    CAutoFunTrace trace(L"CRenderEngine::FreeImage");
    if (!image)
        return;
    if (image->hBitmap)
        DeleteObject(image->hBitmap);
    delete image;
}

} // namespace UiKit
