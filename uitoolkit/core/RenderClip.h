#pragma once

// Limits drawing on a device context to a rectangle, or to a rectangle with rounded corners, for the
// life of the object: the clip in force before is saved and selected back by the destructor, so clips
// nest with the scopes of the paint functions that make them.
//
//     CRenderClip clip;
//     CRenderClip::GenerateClip(hDC, rcPaintedPart, clip);
//     ... draw; nothing lands outside rcPaintedPart ...

#include <windows.h>

namespace UiKit
{

class CRenderClip
{
public:
    CRenderClip() = default;
    ~CRenderClip();
    CRenderClip(const CRenderClip&) = delete;
    CRenderClip& operator=(const CRenderClip&) = delete;

    // Saves the clip in force and intersects it with rc.
    static void GenerateClip(HDC hDC, RECT rc, CRenderClip& clip);
    // As GenerateClip, with rc further cut to the round rectangle of rcItem (ellipse width x height).
    static void GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip);
    // Select the saved clip for a while (floating children paint outside the inset), then this one again.
    static void UseOldClipBegin(HDC hDC, CRenderClip& clip);
    static void UseOldClipEnd(HDC hDC, CRenderClip& clip);

    RECT rcItem = {};
    HDC hDC = nullptr;
    HRGN hRgn = nullptr;    // the clip this object installed
    HRGN hOldRgn = nullptr; // the clip in force before

private:
    void Restore();
};

} // namespace UiKit
