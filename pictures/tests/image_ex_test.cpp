/*
 * Tests ImageEx with a wait GIF from a separate resource library and test pictures from this
 * program's resources. The tests cover frames and delays, which pictures start no thread, drawing
 * into a real window, and the thread ending with the picture or StopAnimation. They also check
 * that drawing stops once the window is gone, that GDI objects balance, and that the pre-rendered
 * CFrameStrip matches GDI+ drawing frame by frame. Waits go through PumpUntil rather than fixed
 * sleeps, except where the test checks that something does not happen.
 */
#include "pictures/FrameStrip.h"
#include "pictures/ImageEx.h"
#include "platform/Handles.h"
#include "testing/DibCanvas.h"
#include "testing/GdiObjects.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using testing_support::CGdiplusSession;
using testing_support::ColorNear;
using testing_support::CDibCanvas;
using testing_support::CountGdiObjects;
using testing_support::PumpUntil;

constexpr wchar_t kType[] = L"QXIMGRES";
constexpr POINT kWaitPosition = {130, 45};

bool IsNearWhite(COLORREF colour)
{
    return GetRValue(colour) >= 0xF0 && GetGValue(colour) >= 0xF0 && GetBValue(colour) >= 0xF0;
}

// A thread that can no longer be opened by its identifier counts as ended, as does one whose
// handle is signalled.
bool ThreadHasEnded(DWORD threadId)
{
    CKernelHandle thread(OpenThread(SYNCHRONIZE, FALSE, threadId));
    return !thread.IsValid() || WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0;
}

// A visible popup window to animate in, painted dark (SS_BLACKRECT).
class CDarkWindow
{
public:
    // SS_BLACKRECT paints the window dark, so near-white pixels at the picture's place can only
    // come from the frame thread.
    CDarkWindow()
        : m_hWnd(CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr))
    {
    }
    ~CDarkWindow() { Destroy(); }
    CDarkWindow(const CDarkWindow&) = delete;
    CDarkWindow& operator=(const CDarkWindow&) = delete;

    HWND Get() const { return m_hWnd; }
    // Clearing the handle keeps the destructor from destroying the window a second time after an
    // explicit Destroy.
    void Destroy()
    {
        if (m_hWnd)
            DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    COLORREF Pixel(int x, int y) const
    {
        HDC dc = GetDC(m_hWnd);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(m_hWnd, dc);
        return colour;
    }

private:
    HWND m_hWnd;
};

class ImageExTest : public ::testing::Test
{
protected:
    // GDI+ must run before any ImageEx exists; the library stays loaded for the fixture's life
    // because pictures read from its module.
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        m_quarn.Reset(LoadLibraryW(L"ov_wait_res.dll"));
        ASSERT_TRUE(m_quarn.IsValid());
    }

    std::unique_ptr<ImageEx> WaitPicture() const
    {
        return std::make_unique<ImageEx>(kType, L"WAITING2.GIF", m_quarn.Get());
    }
    // Waiting on the drawn-frame counter ties the test to progress rather than to timing.
    static bool DrawnAtLeast(const ImageEx& picture, UINT frames)
    {
        return PumpUntil([&] { return picture.GetFramesDrawn() >= frames; });
    }

    CGdiplusSession m_gdiplus;
    CLibraryHandle m_quarn;
};

TEST_F(ImageExTest, DecodesTheFramesOfTheWaitPicture)
{
    auto picture = WaitPicture();

    EXPECT_TRUE(picture->IsLoaded());
    EXPECT_EQ(8u, picture->GetFrameCount());
    EXPECT_TRUE(picture->IsAnimated());
    EXPECT_EQ(32u, picture->GetWidth());
    EXPECT_EQ(32u, picture->GetHeight());
    // GIF delays are in hundredths of a second: 10 becomes 100 ms.
    EXPECT_EQ(100u, picture->GetFrameDelayMs(0)) << "10 hundredths of a second";
    for (UINT frame = 0; frame < 8; ++frame)
        EXPECT_GE(picture->GetFrameDelayMs(frame), CFrameDelays::kMinimumMs);
}

TEST_F(ImageExTest, ZeroDelaysGetTheDefaultDelay)
{
    ImageEx picture(kType, L"ZERO_DELAY.GIF", GetModuleHandleW(nullptr));

    ASSERT_EQ(3u, picture.GetFrameCount());
    for (UINT frame = 0; frame < 3; ++frame)
        EXPECT_EQ(CFrameDelays::kDefaultMs, picture.GetFrameDelayMs(frame));
}

TEST_F(ImageExTest, PicturesThatDoNotAnimateStartNothing)
{
    struct Case
    {
        const wchar_t* name;
        bool loaded;
        UINT frames;
    };
    // Each case ends with at most one frame: a missing resource loads nothing, a still picture has
    // one frame, and undecodable data loads with none. StartAnimation and SetPaused therefore both
    // return false and no thread identifier is set.
    const Case cases[] = {
        {L"NO_SUCH.GIF", false, 0},
        {L"STILL.GIF", true, 1},
        {L"NOT_A_PICTURE", true, 0},
    };
    CDarkWindow window;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageEx picture(kType, c.name, GetModuleHandleW(nullptr));

        EXPECT_EQ(c.loaded, picture.IsLoaded());
        EXPECT_EQ(c.frames, picture.GetFrameCount());
        // False here means nothing was started; only a failed thread creation returns true.
        EXPECT_FALSE(picture.StartAnimation(window.Get(), kWaitPosition));
        EXPECT_FALSE(picture.IsAnimating());
        EXPECT_EQ(0u, picture.GetFrameThreadId());
        EXPECT_FALSE(picture.SetPaused(true));
    }
}

TEST_F(ImageExTest, FrameThreadDrawsIntoTheWindowAndEndsWithThePicture)
{
    CDarkWindow window;
    auto picture = WaitPicture();

    EXPECT_FALSE(picture->StartAnimation(window.Get(), kWaitPosition)) << "false: the thread was created";
    ASSERT_TRUE(picture->IsAnimating());
    const DWORD threadId = picture->GetFrameThreadId();

    // The picture's corner is white; the window around it stays dark.
    EXPECT_TRUE(
        PumpUntil([&] { return IsNearWhite(window.Pixel(kWaitPosition.x + 1, kWaitPosition.y + 1)); }));
    EXPECT_TRUE(DrawnAtLeast(*picture, 3)) << "frame after frame";
    // Two pixels left of the picture must stay dark: the thread draws only where it was placed.
    EXPECT_FALSE(IsNearWhite(window.Pixel(kWaitPosition.x - 2, kWaitPosition.y + 1)));

    // A second start keeps the running thread, its identifier and its original position.
    EXPECT_FALSE(picture->StartAnimation(window.Get(), POINT{0, 0})) << "no second thread";
    EXPECT_EQ(threadId, picture->GetFrameThreadId());

    // Destroying the picture must end the thread before reset returns, so the identifier is
    // checked at once.
    picture.reset();
    EXPECT_TRUE(ThreadHasEnded(threadId));
}

TEST_F(ImageExTest, PausedAnimationEndsWhenThePictureIsDestroyed)
{
    CDarkWindow window;
    auto picture = WaitPicture();
    ASSERT_FALSE(picture->StartAnimation(window.Get(), kWaitPosition));
    ASSERT_TRUE(DrawnAtLeast(*picture, 1));
    const DWORD threadId = picture->GetFrameThreadId();

    // Destruction must end the thread even while it is held paused.
    EXPECT_TRUE(picture->SetPaused(true));
    picture.reset();

    EXPECT_TRUE(ThreadHasEnded(threadId));
}

TEST_F(ImageExTest, NothingIsDrawnOnceTheWindowIsGone)
{
    CDarkWindow window;
    auto picture = WaitPicture();
    ASSERT_FALSE(picture->StartAnimation(window.Get(), kWaitPosition));
    ASSERT_TRUE(DrawnAtLeast(*picture, 1));

    // Once the window is gone, there is no device context to draw into and the counter must stop.
    window.Destroy();
    Sleep(150); // a draw that was under way when the window went has ended by now
    const UINT drawn = picture->GetFramesDrawn();
    Sleep(400); // several frames' time

    // 400 ms covers several frames at 100 ms each, so an unchanged count shows drawing really
    // stopped.
    EXPECT_EQ(drawn, picture->GetFramesDrawn());
    const DWORD threadId = picture->GetFrameThreadId();
    // StopAnimation must still end a thread whose window is already gone.
    picture->StopAnimation();
    EXPECT_FALSE(picture->IsAnimating());
    EXPECT_TRUE(ThreadHasEnded(threadId));
}

TEST_F(ImageExTest, AnimationsLeaveNoGdiObjectsBehind)
{
    CDarkWindow window;
    // Each cycle creates, starts, waits for two frames and destroys a picture. The first cycle
    // runs before the baseline so that one-time allocations are not counted.
    auto cycle = [&] {
        auto picture = WaitPicture();
        picture->StartAnimation(window.Get(), kWaitPosition);
        DrawnAtLeast(*picture, 2);
    };
    cycle();
    const DWORD before = CountGdiObjects();
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_EQ(before, CountGdiObjects());
}

// The frames rendered once must show what drawing each frame through GDI+ shows, each in its own
// place of the strip, blended over what lies beneath.
TEST_F(ImageExTest, RenderedFramesShowWhatEachFrameDrawnThroughGdiplusShows)
{
    auto picture = WaitPicture();
    const UINT frames = picture->GetFrameCount();
    ASSERT_GT(frames, 1u);
    CFrameStrip strip;
    ASSERT_TRUE(strip.Render(*picture, frames));

    // The offset leaves a margin around the 32x32 frame on the 48x48 canvas, and the opaque
    // backdrop shows whether blending happened.
    constexpr POINT kAt = {4, 6};
    constexpr DWORD kBeneath = 0xFF3060A0;
    int framesUnlikeTheFirst = 0;
    CDibCanvas first(48, 48, kBeneath);
    ASSERT_TRUE(strip.Draw(first.DC(), kAt, 0));
    for (UINT frame = 0; frame < frames; ++frame)
    {
        SCOPED_TRACE(frame);
        CDibCanvas fromStrip(48, 48, kBeneath);
        CDibCanvas direct(48, 48, kBeneath);
        ASSERT_TRUE(strip.Draw(fromStrip.DC(), kAt, frame));
        // The reference draws the same frame through GDI+ at the same place and size.
        ASSERT_EQ(Gdiplus::Ok, picture->SelectActiveFrame(&Gdiplus::FrameDimensionTime, frame));
        {
            Gdiplus::Graphics graphics(direct.DC());
            ASSERT_EQ(Gdiplus::Ok, graphics.DrawImage(picture.get(), kAt.x, kAt.y, 32, 32));
        }
        int unlike = 0;
        int unlikeFirst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
            {
                // A tolerance of 3 per channel absorbs blending round-off between the two paths.
                unlike += ColorNear(fromStrip.Pixel(x, y), direct.Pixel(x, y), 3) ? 0 : 1;
                unlikeFirst += ColorNear(fromStrip.Pixel(x, y), first.Pixel(x, y), 3) ? 0 : 1;
            }
        EXPECT_EQ(0, unlike);
        // Frames that differ from frame 0 are counted; frames minus one means each later frame
        // differs from the first, not necessarily from each other.
        framesUnlikeTheFirst += unlikeFirst > 0 ? 1 : 0;
        // The alpha byte is masked off; only the colour left of the frame must be untouched.
        EXPECT_EQ(kBeneath & 0xFFFFFF, fromStrip.Pixel(kAt.x - 1, kAt.y) & 0xFFFFFF) << "left of the frame";
    }
    EXPECT_EQ(static_cast<int>(frames) - 1, framesUnlikeTheFirst) << "every frame shows something new";
    CDibCanvas outOfRange(48, 48, kBeneath);
    // An index equal to the frame count is out of range and must draw frame 0, checked at the
    // frame's centre.
    ASSERT_TRUE(strip.Draw(outOfRange.DC(), kAt, frames));
    EXPECT_EQ(first.Pixel(kAt.x + 16, kAt.y + 16), outOfRange.Pixel(kAt.x + 16, kAt.y + 16))
        << "a frame out of range is the first";
}

} // namespace
