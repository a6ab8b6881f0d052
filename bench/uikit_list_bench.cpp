// The toolkit list's figures, each beside its floor:
//  - building and first laying out a list of 1,000 text rows (BM_ListBuildAndLayOut/1000) and of 10,000
//    (BM_ListBuildAndLayOut/10000): linear, the second at most 11 times the first, read against the
//    heap's own growth for blocks of a row's size (BM_ListBuildAndLayOut_Floor);
//  - one scroll step (a line down or up) of the 1,000- and the 10,000-row list in a shown window
//    (BM_ListScrollStep/1000, /10000) against ScrollWindowEx of the same client area
//    (BM_ListScrollStep_Floor); aim: at most 2 times the floor, the same at both sizes.

#include "bench/SamplingProfiler.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/ListElementUI.h"
#include "uitoolkit/controls/ListHeaderUI.h"
#include "uitoolkit/controls/ListUI.h"
#include "uitoolkit/core/HighDpi.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace UiKit;

namespace
{

constexpr int kWidth = 600;
constexpr int kHeight = 400;

CListUI* MakeList(int rows)
{
    auto* list = new CListUI;
    list->SetAttribute(L"vscrollbar", L"true");
    for (int column = 0; column < 3; ++column)
    {
        auto* item = new CListHeaderItemUI;
        item->SetFixedWidth(150);
        list->Add(item);
    }
    for (int i = 0; i < rows; ++i)
    {
        auto* row = new CListTextElementUI;
        row->SetFixedHeight(20);
        list->Add(row);
        row->SetText(0, L"Meeting room");
        row->SetText(1, std::to_wstring(i).c_str());
        row->SetText(2, L"Building 2");
    }
    return list;
}

} // namespace

static void BM_ListBuildAndLayOut(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    const int rows = static_cast<int>(state.range(0));
    addin_bench::CProfileScope profile(rows == 1000 ? L"list_build_1000" : L"list_build_10000");
    for (auto _ : state)
    {
        std::unique_ptr<CListUI> list(MakeList(rows));
        list->SetPos(RECT{0, 0, kWidth, kHeight}, true);
        benchmark::DoNotOptimize(list->GetScrollRange(true));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ListBuildAndLayOut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the heap alone costs for as many rows: a block of a row's size, written through, then freed.
// Under Wine the freed memory goes back to the system and the next round touches fresh pages, so this
// floor does not grow linearly either; the list's growth is read against it.
static void BM_ListBuildAndLayOut_Floor(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    std::vector<char*> blocks(rows);
    for (auto _ : state)
    {
        for (char*& block : blocks)
        {
            block = new char[sizeof(CListTextElementUI)];
            std::memset(block, 0, sizeof(CListTextElementUI));
            benchmark::DoNotOptimize(block);
        }
        for (char* block : blocks)
            delete[] block;
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ListBuildAndLayOut_Floor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_ListScrollStep(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    testing_support::CUiTestWindow window;
    window.CreateShown(kWidth, kHeight);
    CListUI* list = MakeList(static_cast<int>(state.range(0)));
    window.Attach(list);
    window.PaintNow();
    const std::wstring profileName = L"list_scroll_step_" + std::to_wstring(state.range(0));
    addin_bench::CProfileScope profile(profileName.c_str());
    bool down = true;
    for (auto _ : state)
    {
        down ? list->LineDown() : list->LineUp();
        down = !down;
        benchmark::DoNotOptimize(list->GetScrollPos(true));
    }
}
BENCHMARK(BM_ListScrollStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

static void BM_ListScrollStep_Floor(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    testing_support::CUiTestWindow window;
    window.CreateShown(kWidth, kHeight);
    window.PaintNow();
    bool down = true;
    for (auto _ : state)
    {
        ::ScrollWindowEx(window.GetHWND(), 0, down ? -20 : 20, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
        down = !down;
    }
}
BENCHMARK(BM_ListScrollStep_Floor)->Unit(benchmark::kMicrosecond);
