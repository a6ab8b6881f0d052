/*
 * Loads a GIF through GDI+ from a file or resource stream, reads its frame count and per-frame
 * delays, and animates it on the manager's timer. Both loaders run Stop, ReleasePicture,
 * LoadFromStream, InitAnimatedGIF and Invalidate in that order, so a new picture starts with no
 * timer and no frame data left from the old one. Play arms the timer; each tick reaches DoEvent,
 * and StepFrame selects the next frame once the shown one's delay has passed. DoPaint draws the
 * active frame at the control's top-left corner, scaled for DPI.
 */
#include "uitoolkit/controls/GifImageUI.h"

#include "platform/atl/ComPtr.h"
#include "support/Log.h"
#include "support/ResourceStream.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/UiClock.h"

#include <objidl.h>

#include <gdiplus.h>

#include <cwchar>
#include <vector>

namespace UiKit
{

CGifImageUI::CGifImageUI() = default;

CGifImageUI::~CGifImageUI()
{
    // A running timer is killed so that the manager holds no timer for a destroyed control.
    if (m_bTimerRunning && m_pManager)
        m_pManager->KillTimer(this, kFrameTimerId);
    m_bTimerRunning = false;
}

LPCWSTR CGifImageUI::GetClass() const
{
    return L"GifImageUI";
}

LPVOID CGifImageUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kGifImage) == 0)
        return this;
    return CButtonUI::GetInterface(pstrName);
}

UINT CGifImageUI::GetControlFlags() const
{
    return IsEnabled() ? UINT(CTRLFLAG_SETCURSOR) : 0u;
}

bool CGifImageUI::HasPicture() const
{
    return m_pPicture != nullptr;
}

bool CGifImageUI::IsPlaying() const
{
    return m_bTimerRunning;
}

UINT CGifImageUI::GetFrameCount() const
{
    return m_nFrameCount;
}

UINT CGifImageUI::GetCurrentFrame() const
{
    return m_nCurrentFrame;
}

bool CGifImageUI::IsAutoPlay() const
{
    return m_bAutoPlay;
}

void CGifImageUI::ReleasePicture()
{
    m_pPicture.reset();
    m_nFrameCount = 0;
    m_nCurrentFrame = 0;
    m_bHasDelays = false;
    m_delays.Read(nullptr, 0, 0);
}

void CGifImageUI::LoadFromStream(IStream* stream)
{
    ReleasePicture();
    if (!stream)
        return;
    // The Bitmap is kept only when GDI+ reports Ok; after a failed decode m_pPicture stays null
    // and the control has no picture.
    auto picture = std::make_unique<Gdiplus::Bitmap>(stream, FALSE);
    if (picture->GetLastStatus() == Gdiplus::Ok)
        m_pPicture = std::move(picture);
}

void CGifImageUI::SetGifImageFile(LPCWSTR pstrPath)
{
    CAutoFunTrace trace(L"CGifImageUI::SetGifImageFile");
    // The path is stored even when loading fails.
    m_sFilePath = pstrPath;
    Stop();
    ReleasePicture();
    CComPtr<IStream> stream;
    if (SUCCEEDED(CreateFileStream(m_sFilePath, stream)))
        LoadFromStream(stream);
    InitAnimatedGIF();
    Invalidate();
}

void CGifImageUI::SetGifImageResName(LPCWSTR pstrName, LPCWSTR pstrType)
{
    m_sResName = pstrName;
    m_sResType = pstrType;
    // Nothing is loaded until both name and type are set, so the gifres and gifrestype attributes
    // may come in either order and the second one triggers the load.
    if (m_sResName.IsEmpty() || m_sResType.IsEmpty())
        return;
    CAutoFunTrace trace(L"CGifImageUI::SetGifImageResName");
    Stop();
    ReleasePicture();
    // Pictures come from the one resource type of the toolkit's images, whatever type was named.
    CComPtr<IStream> stream;
    if (SUCCEEDED(CreateResourceStream(CPaintManagerUI::GetResourceDll(), m_sResName, L"QXIMGRES", stream)))
        LoadFromStream(stream);
    InitAnimatedGIF();
    Invalidate();
}

bool CGifImageUI::InitAnimatedGIF()
{
    if (!m_pPicture)
        return false;
    const UINT dimensions = m_pPicture->GetFrameDimensionsCount();
    if (dimensions == 0)
        return false;
    std::vector<GUID> ids(dimensions);
    if (m_pPicture->GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok)
        return false;
    // Only the first frame dimension listed is animated.
    m_frameDimension = ids[0];
    m_nFrameCount = m_pPicture->GetFrameCount(&m_frameDimension);
    // The delays come from the file: read only as far as the property goes, 0 meaning 100 ms.
    const UINT size = m_pPicture->GetPropertyItemSize(PropertyTagFrameDelay);
    // The buffer is made of 8-byte units so that the PropertyItem header at its start is aligned;
    // the size is rounded up, e.g. 21 bytes become (21 + 7) / 8 = 3 units.
    std::vector<unsigned long long> buffer((size + sizeof(unsigned long long) - 1) /
                                           sizeof(unsigned long long));
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    // Without a delay property m_bHasDelays stays false and DoEvent never steps frames, so such a
    // picture stays on its first frame.
    if (size != 0 && m_pPicture->GetPropertyItem(PropertyTagFrameDelay, size, item) == Gdiplus::Ok)
    {
        m_delays.Read(item, size, m_nFrameCount);
        m_bHasDelays = true;
    }
    m_bRestart = true;
    return m_nFrameCount > 1;
}

void CGifImageUI::SetAutoPlay(bool bAutoPlay)
{
    m_bAutoPlay = bAutoPlay;
    // Setting autoplay starts playback at once when Play allows it; clearing it does not stop a
    // running animation.
    if (m_bAutoPlay)
        Play();
}

void CGifImageUI::Play()
{
    // Nothing happens before the control is attached, while already running, or for a still
    // picture. Because m_bTimerRunning takes the result of SetTimer, a failed timer leaves the
    // control stopped.
    if (!m_pManager || m_bTimerRunning || !m_pPicture || m_nFrameCount <= 1)
        return;
    CAutoFunTrace trace(L"CGifImageUI::Play");
    m_bRestart = true;
    m_bTimerRunning = m_pManager->SetTimer(this, kFrameTimerId, kFrameTimerMs);
}

void CGifImageUI::Stop()
{
    if (!m_pManager || !m_bTimerRunning)
        return;
    CAutoFunTrace trace(L"CGifImageUI::Stop");
    m_pManager->KillTimer(this, kFrameTimerId);
    // Resetting to frame 0 and repainting makes a stopped control show its first frame.
    m_nCurrentFrame = 0;
    m_bTimerRunning = false;
    SelectFrame(0);
    Invalidate();
}

void CGifImageUI::SelectFrame(UINT frame)
{
    if (m_pPicture)
        m_pPicture->SelectActiveFrame(&m_frameDimension, frame);
}

void CGifImageUI::StepFrame()
{
    const DWORD now = CUiClock::Now();
    // The frame on show stays up for its own delay; after Play or a new picture the first tick shows
    // frame 0 at once.
    const UINT shown = m_nCurrentFrame == 0 ? m_nFrameCount - 1 : m_nCurrentFrame - 1;
    // The unsigned DWORD subtraction keeps the elapsed time correct when the 32-bit clock value
    // wraps.
    if (!m_bRestart && now - m_dwLastChange < m_delays.GetDelayMs(shown))
        return;
    m_bRestart = false;
    Invalidate();
    SelectFrame(m_nCurrentFrame);
    // With 3 frames the selected frames go 0, 1, 2, and then the index wraps back to 0.
    m_nCurrentFrame = m_nCurrentFrame + 1 >= m_nFrameCount ? 0 : m_nCurrentFrame + 1;
    m_dwLastChange = now;
}

void CGifImageUI::DoEvent(TEventUI& event)
{
    // Frame ticks end here and never reach the button's handling.
    if (event.Type == UIEVT_TIMER && event.wParam == kFrameTimerId)
    {
        if (m_bHasDelays && m_pPicture && m_nFrameCount > 1)
            StepFrame();
        return;
    }
    CButtonUI::DoEvent(event);
}

void CGifImageUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CGifImageUI;
    static const TAttributeRule<C> kRules[] = {
        {L"giffile", [](C& c, LPCWSTR v) { c.SetGifImageFile(v); }},
        {L"gifres", [](C& c, LPCWSTR v) { c.SetGifImageResName(v, c.m_sResType); }},
        {L"gifrestype", [](C& c, LPCWSTR v) { c.SetGifImageResName(c.m_sResName, v); }},
        {L"autoplay", [](C& c, LPCWSTR v) { c.SetAutoPlay(ParseBool(v)); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

void CGifImageUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    RECT meet = {};
    // The picture is drawn only where the item overlaps the area being painted.
    if (!m_pPicture || !::IntersectRect(&meet, &m_rcItem, &rcPaint))
        return;
    Gdiplus::Graphics graphics(hDC);
    // The size drawn is the picture's own size converted by CHighDpi::ToPixel, not the control's
    // size, so the frame is not fitted to m_rcItem.
    graphics.DrawImage(m_pPicture.get(), static_cast<INT>(m_rcItem.left), static_cast<INT>(m_rcItem.top),
                       CHighDpi::ToPixel(static_cast<int>(m_pPicture->GetWidth())),
                       CHighDpi::ToPixel(static_cast<int>(m_pPicture->GetHeight())));
}

} // namespace UiKit
