#pragma once

// Pictures of the demo programs' windows: a window's client area painted into a bitmap and written as
// a BMP (scripts/demo.sh and scripts/options-pictures.sh turn them into PNGs).

#include "testing/DibCanvas.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace demo_picture
{

// The window's client area painted through WM_PRINTCLIENT, written as a top-down 32-bit BMP.
inline bool WriteClientBitmap(HWND window, const std::wstring& path)
{
    RECT client = {};
    GetClientRect(window, &client);
    if (client.right <= 0 || client.bottom <= 0)
        return false;
    testing_support::CDibCanvas canvas(client.right, client.bottom);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.DC()), PRF_CLIENT | PRF_CHILDREN);
    GdiFlush();
    // GDI leaves the alpha byte of what it drew at 0; a picture viewer would take that as transparent.
    auto* pixels = reinterpret_cast<DWORD*>(canvas.Bits());
    for (int i = 0; i < canvas.Width() * canvas.Height(); ++i)
        pixels[i] |= 0xFF000000;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(header);
    header.biWidth = canvas.Width();
    header.biHeight = -canvas.Height();
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(canvas.Width()) * 4 * static_cast<DWORD>(canvas.Height());
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(canvas.Bits()), header.biSizeImage);
    return out.good();
}

} // namespace demo_picture
