/*
 * Loads a picture from a module resource into a GDI+ image, reads its frame count and per-frame
 * delays, and, when it is animated, tries to pre-render every frame into a frame strip.
 * StartAnimation starts a worker thread that runs Animate: it waits on the exit and pause events,
 * draws the current frame into the window's client DC, waits out that frame's delay and moves to
 * the next frame. Frames come from the strip when it was rendered; otherwise the image's own
 * active frame is switched and drawn with GDI+. StopAnimation, also called by the destructor,
 * signals exit and waits for the thread.
 */
#include "pictures/ImageEx.h"

#include "support/ResourceStream.h"
#include "platform/atl/AtlModule.h"
#include "platform/atl/GdiHandles.h"
#include "support/Log.h"

#include <process.h>

#include <vector>

CImageExSource::CImageExSource(HINSTANCE module, LPCWSTR type, LPCWSTR name)
{
    CreateResourceStream(module, name, type, m_stream);
}

// ---------------------------------------------------------------------------------------------------

ImageEx::ImageEx(LPCWSTR type, LPCWSTR name) : ImageEx(type, name, AtlGetResourceInstance()) {}

ImageEx::ImageEx(LPCWSTR type, LPCWSTR name, HINSTANCE module)
    : CImageExSource(module, type, name), Gdiplus::Image(m_stream, TRUE),
      m_pauseEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_exitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    CAutoFunTrace trace(L"ImageEx::ImageEx");
    m_loaded = m_stream != nullptr;
    if (m_loaded)
        PrepareFrames();
    if (IsAnimated() && !m_strip.Render(*this, m_frameCount))
        LOG_WARNING << L"ImageEx: frames drawn one by one";
    else
        LOG_WARNING << L"ImageEx: no picture " << (IS_INTRESOURCE(name) ? L"#" : name);
}

ImageEx::~ImageEx()
{
    CAutoFunTrace trace(L"ImageEx::~ImageEx");
    StopAnimation();
}

void ImageEx::PrepareFrames()
{
    const UINT dimensions = GetFrameDimensionsCount();
    if (dimensions == 0)
        return;
    std::vector<GUID> ids(dimensions);
    if (GetFrameDimensionsList(ids.data(), dimensions) != Gdiplus::Ok)
        return;
    // The frame count is taken from the first frame dimension the image lists.
    m_frameCount = Gdiplus::Image::GetFrameCount(&ids[0]);

    const UINT size = GetPropertyItemSize(PropertyTagFrameDelay);
    // The buffer is made of 8-byte elements so the PropertyItem is aligned, with the size rounded
    // up: 21 bytes give three elements, which is 24 bytes.
    std::vector<unsigned long long> buffer((size + sizeof(unsigned long long) - 1) /
                                           sizeof(unsigned long long));
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (size == 0 || GetPropertyItem(PropertyTagFrameDelay, size, item) != Gdiplus::Ok)
        m_delays.Read(nullptr, 0, m_frameCount);
    else
        m_delays.Read(item, size, m_frameCount);
}

bool ImageEx::StartAnimation(HWND window, POINT position)
{
    CAutoFunTrace trace(L"ImageEx::StartAnimation");
    // The running thread reads the window and the position without a lock.
    if (m_thread.IsValid())
        return false;
    m_window = window;
    m_position = position;
    if (!m_loaded || !IsAnimated())
        return false;
    if (!m_pauseEvent.IsValid() || !m_exitEvent.IsValid())
        return true;

    // Exit is cleared so that a signal left by an earlier StopAnimation does not end the new
    // thread at once.
    ResetEvent(m_exitEvent.Get());
    unsigned threadId = 0;
    const uintptr_t thread =
        _beginthreadex(nullptr, 0, &ImageEx::FrameThread, this, CREATE_SUSPENDED, &threadId);
    if (!thread)
    {
        LOG_ERROR << L"ImageEx: no frame thread, error " << GetLastError();
        return true;
    }
    // The thread is created suspended, so its handle and id are stored before it runs.
    m_thread.Reset(reinterpret_cast<HANDLE>(thread));
    m_threadId = threadId;
    ResumeThread(m_thread.Get());
    return false;
}

void ImageEx::StopAnimation()
{
    CAutoFunTrace trace(L"ImageEx::StopAnimation");
    if (!m_thread.IsValid())
        return;
    SetEvent(m_exitEvent.Get());
    // Waits with no time limit, so the thread is gone before the object it reads can be destroyed;
    // clearing the handle then allows a later StartAnimation.
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
}

bool ImageEx::SetPaused(bool pause)
{
    CAutoFunTrace trace(L"ImageEx::SetPaused");
    if (!IsAnimated())
        return false;
    // The event changes only when the state does. A reset pause event blocks Animate in its wait
    // before the next draw.
    if (pause && !m_paused)
        ResetEvent(m_pauseEvent.Get());
    else if (!pause && m_paused)
        SetEvent(m_pauseEvent.Get());
    m_paused = pause;
    return pause;
}

unsigned __stdcall ImageEx::FrameThread(void* self)
{
    static_cast<ImageEx*>(self)->Animate();
    return 0;
}

// Each frame stays up for its own delay. The exit event wins over the pause event, so a paused
// animation ends at once too.
void ImageEx::Animate()
{
    m_framePosition = 0;
    SelectFrame();
    for (;;)
    {
        const HANDLE waits[] = {m_exitEvent.Get(), m_pauseEvent.Get()};
        // The exit event is at index 0, so it is reported first when both events are signalled;
        // any result other than the pause event ends the loop.
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return;
        DrawActiveFrame();
        if (WaitForExit(m_delays.GetDelayMs(m_framePosition)))
            return;
        // Frames cycle back to the start: with 3 frames, the order runs 0, 1, 2, 0.
        m_framePosition = (m_framePosition + 1) % m_frameCount;
        SelectFrame();
    }
}

void ImageEx::SelectFrame()
{
    // With a strip, Draw takes the frame index directly, so the image's active frame is left alone
    // while drawing.
    if (!m_strip.IsRendered())
        SelectActiveFrame(&Gdiplus::FrameDimensionTime, m_framePosition);
}

void ImageEx::DrawActiveFrame()
{
    // Checked on every frame because the window may be destroyed while the thread runs; frames
    // drawn are counted only when the draw succeeds.
    if (!IsWindow(m_window))
        return;
    CClientDC dc(m_window);
    if (!dc.IsValid())
        return;
    if (m_strip.IsRendered())
    {
        if (m_strip.Draw(dc, m_position, m_framePosition))
            ++m_framesDrawn;
        return;
    }
    const INT width = static_cast<INT>(GetWidth());
    const INT height = static_cast<INT>(GetHeight());
    Gdiplus::Graphics graphics(dc);
    if (graphics.DrawImage(this, m_position.x, m_position.y, width, height) == Gdiplus::Ok)
        ++m_framesDrawn;
}

bool ImageEx::WaitForExit(DWORD ms) const
{
    // A signalled exit or a failed wait both count as exit, so either one ends the animation.
    return WaitForSingleObject(m_exitEvent.Get(), ms) != WAIT_TIMEOUT;
}
