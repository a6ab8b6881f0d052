#pragma once

// Turns the encoded bytes of a skin image (PNG, JPEG, BMP, GIF ...) into the bitmap the render engine
// draws: a 32-bit top-down DIB section with premultiplied alpha, bytes blue, green, red, alpha.

#include <windows.h>

#include <cstddef>

namespace UiKit
{

struct TDecodedImage
{
    HBITMAP hBitmap = nullptr; // owned by the caller
    int nWidth = 0;
    int nHeight = 0;
    bool bAlphaChannel = false;
};

// Pixels of one decoded image at most (4096 x 4096, 64 MiB as a bitmap): a few bytes of a compressed
// file can describe a picture of gigabytes.
constexpr long long kMaxImagePixels = 4096LL * 4096LL;

// Decodes `size` bytes. A pixel whose stored value (0xAARRGGBB, after premultiplying) equals `mask`
// becomes fully transparent. False, with nothing made, when the bytes are not an image, describe more
// than kMaxImagePixels pixels, or the bitmap cannot be created.
bool DecodeImage(const BYTE* data, size_t size, DWORD mask, TDecodedImage& image);

// The pixel conversion of DecodeImage: `count` pixels of r, g, b, a bytes into premultiplied b, g, r, a.
// Returns whether any pixel is not opaque or was cleared by the mask.
bool ConvertRgbaPixels(const BYTE* rgba, size_t count, DWORD mask, BYTE* bgra);

} // namespace UiKit
