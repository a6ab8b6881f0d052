#include "uitoolkit/core/RenderClip.h"

#include "support/Log.h"

namespace UiKit
{

namespace
{

// The clip region in force on hDC, or null when the device context has none.
HRGN SaveClip(HDC hDC)
{
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    if (saved && GetClipRgn(hDC, saved) != 1)
    {
        DeleteObject(saved);
        saved = nullptr;
    }
    return saved;
}

// Intersects the device context's clip with `region` and keeps the result in clip.hRgn, so that
// UseOldClipEnd brings back exactly this clip.
void Install(HDC hDC, const RECT& rc, HRGN region, CRenderClip& clip)
{
    clip.hDC = hDC;
    clip.rcItem = rc;
    clip.hOldRgn = SaveClip(hDC);
    ExtSelectClipRgn(hDC, region, RGN_AND);
    if (GetClipRgn(hDC, region) != 1)
        SetRectRgn(region, 0, 0, 0, 0);
    clip.hRgn = region;
}

} // namespace

CRenderClip::~CRenderClip()
{
    Restore();
}

void CRenderClip::Restore()
{
    if (hDC)
        SelectClipRgn(hDC, hOldRgn);
    if (hRgn)
        DeleteObject(hRgn);
    if (hOldRgn)
        DeleteObject(hOldRgn);
    hDC = nullptr;
    hRgn = hOldRgn = nullptr;
}

void CRenderClip::GenerateClip(HDC hDC, RECT rc, CRenderClip& clip)
{
    CAutoFunTrace trace(L"CRenderClip::GenerateClip");
    clip.Restore();
    if (!hDC)
        return;
    HRGN region = CreateRectRgnIndirect(&rc);
    if (region)
        Install(hDC, rc, region, clip);
}

void CRenderClip::GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip)
{
    CAutoFunTrace trace(L"CRenderClip::GenerateRoundClip");
    clip.Restore();
    if (!hDC)
        return;
    HRGN region = CreateRectRgnIndirect(&rc);
    HRGN round = CreateRoundRectRgn(rcItem.left, rcItem.top, rcItem.right + 1, rcItem.bottom + 1, width, height);
    if (region && round)
        CombineRgn(region, region, round, RGN_AND);
    if (round)
        DeleteObject(round);
    if (region)
        Install(hDC, rc, region, clip);
}

void CRenderClip::UseOldClipBegin(HDC hDC, CRenderClip& clip)
{
    SelectClipRgn(hDC, clip.hOldRgn);
}

void CRenderClip::UseOldClipEnd(HDC hDC, CRenderClip& clip)
{
    SelectClipRgn(hDC, clip.hRgn);
}

} // namespace UiKit
