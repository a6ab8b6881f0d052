#pragma once

// Counting pixels of a toolkit window's off-screen paint (WM_PRINTCLIENT) inside a rectangle: dark
// "ink" of text, or pixels of one exact colour such as a prompt's grey.

#include "testing/UiTestWindow.h"

#include <windows.h>

namespace testing_support
{

template <class Test> int CountPainted(HWND hWnd, int width, int height, const RECT& rc, Test test)
{
    CDibPixels pixels(width, height);
    PrintClient(hWnd, pixels);
    int count = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            count += test(pixels.At(x, y)) ? 1 : 0;
    return count;
}

// Pixels dark enough to be black text on a light background.
inline int InkIn(HWND hWnd, int width, int height, const RECT& rc)
{
    return CountPainted(hWnd, width, height, rc, [](DWORD c) { return (c & 0xFF) < 0x60; });
}

inline int ColourIn(HWND hWnd, int width, int height, const RECT& rc, DWORD rgb)
{
    return CountPainted(hWnd, width, height, rc, [rgb](DWORD c) { return c == rgb; });
}

} // namespace testing_support
