/*
 * Decodes an encoded image with stb_image into RGBA, then fills a new top-down DIB section with
 * premultiplied BGRA and hands that bitmap to the caller. DecodeImage checks the picture's size
 * from its header before decoding, decodes to four channels, creates the bitmap and lets
 * ConvertRgbaPixels fill it and report whether alpha is needed. The stb buffer is freed by
 * CStbPixels on every path, and the bitmap leaves its CBitmapHandle only on success.
 */
#include "uitoolkit/core/ImageDecode.h"

#include "platform/atl/GdiHandles.h"

#include <stb/stb_image.h>

#include <climits>
#include <memory>

namespace UiKit
{

namespace
{

struct StbPixelsDeleter
{
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using CStbPixels = std::unique_ptr<stbi_uc, StbPixelsDeleter>;

} // namespace

// Premultiplying truncates: alpha 128 with red 200 stores 200*128/255, that is 100. The mask is
// compared with the stored 0xAARRGGBB value, so opaque magenta matches a mask of 0xFFFF00FF.
bool ConvertRgbaPixels(const BYTE* rgba, size_t count, DWORD mask, BYTE* bgra)
{
    bool alpha = false;
    for (size_t i = 0; i < count; ++i, rgba += 4, bgra += 4)
    {
        const BYTE a = rgba[3];
        // Opaque pixels skip the multiply and never set the alpha flag on their own.
        if (a == 255)
        {
            bgra[0] = rgba[2];
            bgra[1] = rgba[1];
            bgra[2] = rgba[0];
        }
        else
        {
            bgra[0] = static_cast<BYTE>(rgba[2] * a / 255);
            bgra[1] = static_cast<BYTE>(rgba[1] * a / 255);
            bgra[2] = static_cast<BYTE>(rgba[0] * a / 255);
            alpha = true;
        }
        bgra[3] = a;
        const DWORD stored = static_cast<DWORD>(bgra[0]) | static_cast<DWORD>(bgra[1]) << 8 |
                             static_cast<DWORD>(bgra[2]) << 16 | static_cast<DWORD>(bgra[3]) << 24;
        if (stored == mask)
        {
            bgra[0] = bgra[1] = bgra[2] = bgra[3] = 0;
            alpha = true;
        }
    }
    return alpha;
}

bool DecodeImage(const BYTE* data, size_t size, DWORD mask, TDecodedImage& image)
{
    image = TDecodedImage();
    // image is reset first so a false return hands back an empty result; sizes above INT_MAX are
    // refused because stb takes an int length.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return false;
    int width = 0;
    int height = 0;
    int channels = 0;
    // A small file may describe a huge picture: its size is read before anything is decoded.
    if (!stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) || width <= 0 ||
        height <= 0 || static_cast<long long>(width) * height > kMaxImagePixels)
        return false;
    // Asking for 4 channels makes stb deliver RGBA whatever the file holds; channels then reports
    // the file's own count.
    CStbPixels pixels(stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 4));
    if (!pixels || width <= 0 || height <= 0)
        return false;
    void* bits = nullptr;
    CBitmapHandle bitmap(CreateTopDownDibSection(width, height, &bits));
    if (!bitmap || !bits)
        return false;
    image.bAlphaChannel = ConvertRgbaPixels(pixels.get(), static_cast<size_t>(width) * static_cast<size_t>(height),
                                            mask, static_cast<BYTE*>(bits));
    image.hBitmap = bitmap.Release();
    image.nWidth = width;
    image.nHeight = height;
    return true;
}

} // namespace UiKit
