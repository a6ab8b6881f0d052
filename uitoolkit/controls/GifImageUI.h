#pragma once

// A button that shows an animated GIF picture over its own painting, loaded from a file or a
// "QXIMGRES" resource of the resource module, and steps through the frames on a 10 ms toolkit timer,
// each frame staying up for the delay the picture gives it. GDI+ must be running.

#include "support/FrameDelays.h"
#include "uitoolkit/controls/ButtonUI.h"

#include <memory>

namespace Gdiplus
{
class Bitmap;
}

namespace UiKit
{

class CGifImageUI : public CButtonUI
{
public:
    static constexpr UINT kFrameTimerId = 600;
    static constexpr UINT kFrameTimerMs = 10;

    CGifImageUI();
    ~CGifImageUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    UINT GetControlFlags() const override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    // Loads the picture from the path as given (not relative to the resource path); stops any
    // animation and does not start one.
    void SetGifImageFile(LPCWSTR pstrPath);
    // Loads the "QXIMGRES" resource `name` once both name and type are non-empty (the type itself is
    // not used); stops any animation and does not start one.
    void SetGifImageResName(LPCWSTR pstrName, LPCWSTR pstrType);
    void SetAutoPlay(bool bAutoPlay);
    bool IsAutoPlay() const;
    // Starts the frame timer for an attached control with an animated picture.
    void Play();
    // Stops the timer and shows the first frame again.
    void Stop();

    bool HasPicture() const;
    bool IsPlaying() const;
    UINT GetFrameCount() const;
    // The frame the next change shows.
    UINT GetCurrentFrame() const;

private:
    // True when the picture has more than one frame.
    bool InitAnimatedGIF();
    void LoadFromStream(IStream* stream);
    void ReleasePicture();
    void StepFrame();
    void SelectFrame(UINT frame);

    CUiString m_sFilePath;
    CUiString m_sResName;
    CUiString m_sResType;
    bool m_bAutoPlay = true;
    bool m_bTimerRunning = false;
    // Set by Play and loading: the next tick shows its frame at once.
    bool m_bRestart = true;
    DWORD m_dwLastChange = 0;
    UINT m_nFrameCount = 0;
    UINT m_nCurrentFrame = 0;
    GUID m_frameDimension = {};
    bool m_bHasDelays = false;
    CFrameDelays m_delays;
    std::unique_ptr<Gdiplus::Bitmap> m_pPicture;
};

} // namespace UiKit
