#pragma once

// An animated picture from the resource library that animates itself in a window: a thread of its
// own draws frame after frame straight into the window's device context and waits each frame's
// delay in between, whatever the window's message loop is doing (a modal loop, for instance).
//
//     m_picture = new ImageEx(L"QXIMGRES", L"WAITING2.GIF");   // from the resource instance
//     m_picture->StartAnimation(m_hWnd, POINT{130, 45});
//     ...
//     m_picture->StopAnimation();   // at WM_DESTROY, before the window goes
//     delete m_picture;
//
// Allocated with the GDI+ allocator like every GDI+ object; GDI+ must be running while one exists.
// StartAnimation, StopAnimation, SetPaused and destruction belong to one thread (the window's);
// while the frame thread runs, it alone touches the image and its active frame.

#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>

#include <atomic>

#include "pictures/FrameStrip.h"
#include "support/FrameDelays.h"
#include "platform/atl/ComPtr.h"
#include "platform/Handles.h"

// The picture's bytes, read before the image base decodes them; they stay for the image's life,
// because the image reads its frames from them.
class CImageExSource
{
protected:
    CImageExSource(HINSTANCE module, LPCWSTR type, LPCWSTR name);
    ~CImageExSource() = default;

    CComPtr<IStream> m_stream;
};

class ImageEx : private CImageExSource, public Gdiplus::Image
{
public:
    // Resource `name` of `type` from the resource instance (AtlGetResourceInstance), or from `module`.
    // A missing, empty or undecodable resource leaves a picture that animates nothing.
    ImageEx(LPCWSTR type, LPCWSTR name);
    ImageEx(LPCWSTR type, LPCWSTR name, HINSTANCE module);
    ~ImageEx() override;

    // Starts the frame thread drawing into `window` with the picture's top-left corner at `position`
    // (client coordinates). Returns true only when the thread could not be created; false otherwise,
    // also when nothing was started: a picture not loaded or not animated, or one already animating
    // (whose window and position stay as they were).
    bool StartAnimation(HWND window, POINT position);
    // Ends the frame thread and waits for it; afterwards the picture draws nothing. Owners call it
    // before their window goes; destruction does it too.
    void StopAnimation();
    // Pauses or resumes the animation; returns the value set, false for a picture not animated.
    bool SetPaused(bool pause);

    bool IsLoaded() const { return m_loaded; }
    bool IsAnimated() const { return m_frameCount > 1; }
    bool IsAnimating() const { return m_thread.IsValid(); }
    UINT GetFrameCount() const { return m_frameCount; }
    UINT GetFrameDelayMs(UINT frame) const { return m_delays.GetDelayMs(frame); }
    // The frame thread's identifier while one was started (0 before), and how many frames it drew.
    DWORD GetFrameThreadId() const { return m_threadId; }
    UINT GetFramesDrawn() const { return m_framesDrawn.load(); }

private:
    static unsigned __stdcall FrameThread(void* self);
    void PrepareFrames();
    void Animate();
    // Makes the frame position the image's active frame, when frames are drawn through GDI+.
    void SelectFrame();
    // Draws the active frame when the window still has a device context.
    void DrawActiveFrame();
    // Waits `ms` or until the exit event; true when it was the exit event.
    bool WaitForExit(DWORD ms) const;

    CKernelHandle m_thread;
    DWORD m_threadId = 0;
    CKernelHandle m_pauseEvent; // signalled while running
    CKernelHandle m_exitEvent;
    HWND m_window = nullptr;
    UINT m_frameCount = 0;
    UINT m_framePosition = 0;
    bool m_loaded = false;
    bool m_paused = false;
    CFrameDelays m_delays;
    // The frames rendered once, so that the frame thread only blends; when they could not be
    // rendered, the thread draws through GDI+ frame by frame.
    CFrameStrip m_strip;
    POINT m_position = {0, 0};
    std::atomic<UINT> m_framesDrawn{0};
};
