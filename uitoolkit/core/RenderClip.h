#pragma once

// Clips that nest with the paint functions' scopes: each restores the clip it replaced when it goes.
// (Interim: the full render engine replaces this file.)

#include <windows.h>

namespace UiKit
{

class CRenderClip
{
public:
    ~CRenderClip();
    RECT rcItem = {0, 0, 0, 0};
    HDC hDC = nullptr;
    HRGN hRgn = nullptr;
    HRGN hOldRgn = nullptr;

    static void GenerateClip(HDC hDC, RECT rc, CRenderClip& clip);
    static void GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip);
    static void UseOldClipBegin(HDC hDC, CRenderClip& clip);
    static void UseOldClipEnd(HDC hDC, CRenderClip& clip);
};

} // namespace UiKit
