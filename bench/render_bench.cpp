// The render engine against plain GDI. Each figure has its floor beside it:
//   BM_HtmlText_Plain10k / BM_HtmlText_Markup10k vs BM_DrawText_Floor: 10,000 characters drawn into the
//     same 400 x 300 rectangle with word breaks (aim: plain within 3x the floor, markup every 20
//     characters within 5x);
//   BM_NineSlice_200x60 vs BM_AlphaBlend_Floor: a 200 x 60 nine-slice image from the cache against
//     one AlphaBlend of the same size (aim: within 9x, for nine pieces).

#include "platform/atl/GdiHandles.h"
#include "testing/DibCanvas.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/RenderEngine.h"

#include <benchmark/benchmark.h>

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

#include <string>

namespace
{

// Shared by the HTML and DrawText benchmarks so both wrap text into the same 400 x 300 area; every
// iteration starts from its own copy.
constexpr RECT TextRect = {0, 0, 400, 300};

std::wstring PlainText()
{
    std::wstring text;
    // The 27-character phrase is appended 371 times, giving 10,017 characters, then cut to exactly
    // 10,000.
    while (text.size() < 10000)
        text += L"lorem ipsum dolor sit amet ";
    text.resize(10000);
    return text;
}

std::wstring MarkedText()
{
    const std::wstring plain = PlainText();
    std::wstring text;
    // The 500 twenty-character slices alternate: even slices (0, 2, ...) are coloured and odd ones
    // bold, so the visible characters match PlainText and only the markup is added.
    for (size_t i = 0; i < plain.size(); i += 20)
        text += ((i / 20) % 2 ? L"{b}" : L"{c #336699}") + plain.substr(i, 20) + ((i / 20) % 2 ? L"{/b}" : L"{/c}");
    return text;
}

// GDI+ running, the test resource library as the resource module, a manager bound to a window.
class CBenchEnvironment
{
public:
    // GDI+ is started before the resource library is set and the manager is bound, and that window
    // is a hidden STATIC popup that only gives the manager a window to work with.
    CBenchEnvironment()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
        m_quarn.Reset(LoadLibraryW(L"Quarn.dll"));
        UiKit::CPaintManagerUI::SetResourceDll(m_quarn.Get());
        m_window = CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        m_manager.Init(m_window);
    }
    UiKit::CPaintManagerUI* Manager() { return &m_manager; }

private:
    ULONG_PTR m_token = 0;
    CLibraryHandle m_quarn;
    HWND m_window = nullptr;
    UiKit::CPaintManagerUI m_manager;
};

CBenchEnvironment& Environment()
{
    // A function-local static, so the environment is built once, on the first benchmark that asks,
    // and all benchmarks share it.
    static CBenchEnvironment environment;
    return environment;
}

void DrawHtml(benchmark::State& state, const std::wstring& text)
{
    UiKit::CPaintManagerUI* manager = Environment().Manager();
    // The link count is reset each iteration, and GdiFlush makes batched GDI drawing finish inside
    // the timed iteration rather than in a later one.
    testing_support::CDibCanvas canvas(400, 300);
    for (auto _ : state)
    {
        RECT rc = TextRect;
        int links = 0;
        UiKit::CRenderEngine::DrawHtmlText(canvas.DC(), manager, rc, text.c_str(), 0xFF000000, nullptr, nullptr,
                                           links, DT_WORDBREAK);
        GdiFlush();
    }
}

void BM_HtmlText_Plain10k(benchmark::State& state)
{
    DrawHtml(state, PlainText());
}
BENCHMARK(BM_HtmlText_Plain10k)->Unit(benchmark::kMicrosecond);

void BM_HtmlText_Markup10k(benchmark::State& state)
{
    DrawHtml(state, MarkedText());
}
BENCHMARK(BM_HtmlText_Markup10k)->Unit(benchmark::kMicrosecond);

void BM_DrawText_Floor(benchmark::State& state)
{
    UiKit::CPaintManagerUI* manager = Environment().Manager();
    const std::wstring text = PlainText();
    testing_support::CDibCanvas canvas(400, 300);
    // The floor draws in the manager's default font with a transparent background, so it renders
    // the same glyphs the HTML path would.
    CSelectObjectScope font(canvas.DC(), manager->GetDefaultFontInfo()->hFont);
    SetBkMode(canvas.DC(), TRANSPARENT);
    for (auto _ : state)
    {
        RECT rc = TextRect;
        DrawTextW(canvas.DC(), text.c_str(), static_cast<int>(text.size()), &rc, DT_WORDBREAK);
        GdiFlush();
    }
}
BENCHMARK(BM_DrawText_Floor)->Unit(benchmark::kMicrosecond);

void BM_NineSlice_200x60(benchmark::State& state)
{
    UiKit::CPaintManagerUI* manager = Environment().Manager();
    testing_support::CDibCanvas canvas(200, 60);
    const RECT rc = {0, 0, 200, 60};
    // The image string names the resource, its resource type and 4-pixel corners, which split the
    // image into nine pieces.
    const wchar_t* image = L"res='RENDER_HALF.PNG' restype='QXIMGRES' corner='4,4,4,4'";
    UiKit::CRenderEngine::DrawImageString(canvas.DC(), manager, rc, rc, image); // decoded and cached
    for (auto _ : state)
    {
        UiKit::CRenderEngine::DrawImageString(canvas.DC(), manager, rc, rc, image);
        GdiFlush();
    }
}
BENCHMARK(BM_NineSlice_200x60)->Unit(benchmark::kMicrosecond);

void BM_AlphaBlend_Floor(benchmark::State& state)
{
    UiKit::CPaintManagerUI* manager = Environment().Manager();
    testing_support::CDibCanvas canvas(200, 60);
    // The same image the nine-slice benchmark draws, fetched from the manager's cache; without it
    // the benchmark is skipped.
    const UiKit::TImageInfo* image = manager->GetImageEx(L"RENDER_HALF.PNG", L"QXIMGRES", 0);
    if (!image)
    {
        state.SkipWithError("no image");
        return;
    }
    CCompatibleDC memory(canvas.DC());
    // The bitmap is selected into the memory DC once, outside the timed loop.
    CSelectObjectScope selected(memory, image->hBitmap);
    // Constant alpha 255 with AC_SRC_ALPHA blends by each pixel's own alpha; the whole nX by nY
    // image is stretched onto the 200 x 60 target.
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    for (auto _ : state)
    {
        AlphaBlend(canvas.DC(), 0, 0, 200, 60, memory, 0, 0, image->nX, image->nY, blend);
        GdiFlush();
    }
}
BENCHMARK(BM_AlphaBlend_Floor)->Unit(benchmark::kMicrosecond);

} // namespace
