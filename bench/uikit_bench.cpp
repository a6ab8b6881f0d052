// The toolkit core's figures, each beside its floor:
//  - painting a window of 500 plain controls into a DIB (BM_PaintControls) against FillRect of the same
//    500 rectangles into the same DIB (BM_PaintControls_Floor); aim: at most 3 times the floor;
//  - parsing a layout of 1 MB (BM_ParseLayout/1) and of 4 MB (BM_ParseLayout/4): linear, the second at
//    most 4.5 times the first.

#include "testing/UiTestWindow.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/Markup.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace UiKit;

namespace
{

// Five hundred cells on a grid of 25 columns by 20 rows, which CellOf fits exactly inside the 500
// x 400 window and DIB.
constexpr int kControls = 500;
constexpr int kWidth = 500;
constexpr int kHeight = 400;

// Cells sit on a 20-pixel pitch, 25 to a row, each 18 pixels square so a 2-pixel gap is left
// between them; for i = 499 the column is 24 and the row 19, giving {480, 380, 498, 398}, the last
// cell still inside 500 x 400.
RECT CellOf(int i)
{
    const int column = i % 25;
    const int row = i / 25;
    return RECT{column * 20, row * 20, column * 20 + 18, row * 20 + 18};
}

// The top byte is always set and the low 24 bits come from the masked product, so the same index
// gets the same colour in the toolkit run and in its floor.
DWORD ColourOf(int i)
{
    return 0xFF000000u | static_cast<DWORD>(i * 2654435761u & 0x00FFFFFFu);
}

} // namespace

static void BM_PaintControls(benchmark::State& state)
{
    // The scale is set before the window and any control exist, so every run builds its tree under
    // the same setting.
    CHighDpi::SetScale(100);
    testing_support::CUiTestWindow window;
    window.CreateShown(kWidth, kHeight);
    auto* root = new CContainerUI;
    for (int i = 0; i < kControls; ++i)
    {
        auto* control = new CControlUI;
        const RECT rc = CellOf(i);
        control->SetFloat(true);
        control->SetFixedXY(SIZE{rc.left, rc.top}, true);
        control->SetFixedWidth(rc.right - rc.left, true);
        control->SetFixedHeight(rc.bottom - rc.top, true);
        control->SetBkColor(ColourOf(i));
        root->Add(control);
    }
    window.Attach(root);
    // One paint before the loop keeps the first layout out of the timing; each iteration then only
    // prints the client area into the DIB.
    window.PaintNow();
    testing_support::CDibPixels dib(kWidth, kHeight);
    for (auto _ : state)
    {
        testing_support::PrintClient(window, dib);
        // GdiFlush makes GDI finish any batched drawing inside the iteration, so the measured time
        // covers the drawing itself.
        GdiFlush();
    }
}
BENCHMARK(BM_PaintControls)->Unit(benchmark::kMicrosecond);

static void BM_PaintControls_Floor(benchmark::State& state)
{
    testing_support::CDibPixels dib(kWidth, kHeight);
    // Brushes are made once outside the loop so only the fills are timed; the colour's top byte is
    // dropped because RGB takes three channels.
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < kControls; ++i)
    {
        const DWORD c = ColourOf(i);
        brushes.push_back(CreateSolidBrush(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF)));
    }
    const RECT all = {0, 0, kWidth, kHeight};
    HBRUSH background = CreateSolidBrush(RGB(255, 255, 255));
    for (auto _ : state)
    {
        // The whole DIB is filled first, so the 2-pixel gaps between cells are painted as well.
        FillRect(dib.DC(), &all, background);
        for (int i = 0; i < kControls; ++i)
        {
            const RECT rc = CellOf(i);
            FillRect(dib.DC(), &rc, brushes[static_cast<size_t>(i)]);
        }
        GdiFlush();
    }
    for (HBRUSH brush : brushes)
        DeleteObject(brush);
    DeleteObject(background);
}
BENCHMARK(BM_PaintControls_Floor)->Unit(benchmark::kMicrosecond);

static std::wstring MakeLayout(size_t megabytes)
{
    std::wstring text = L"<Window size=\"800,600\">";
    int row = 0;
    // Rows are appended while the size test stays below megabytes times 1,000,000, so the text
    // ends just past that mark before the closing tag is added.
    while (text.size() * sizeof(char) < megabytes * 1000000)
    {
        // Each row has an entity reference, a numbered label text and a numbered button name, so
        // no two rows are identical.
        text += L"<HorizontalLayout height=\"20\"><Label text=\"row &amp; " + std::to_wstring(row) +
                L"\" pos=\"1,2,3,4\"/><Button name=\"b" + std::to_wstring(row) + L"\"/></HorizontalLayout>";
        ++row;
    }
    return text + L"</Window>";
}

static void BM_ParseLayout(benchmark::State& state)
{
    const std::wstring text = MakeLayout(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        CMarkup markup;
        // A fresh CMarkup each iteration means every Load starts from an empty parser;
        // DoNotOptimize keeps the result in use.
        benchmark::DoNotOptimize(markup.Load(text.c_str()));
    }
    // Throughput counts text.size() units per iteration, so the /1 and /4 runs can be compared per
    // unit of input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLayout)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
