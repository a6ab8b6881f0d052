// The toolkit layouts' figures, each beside its floor:
//  - building and first laying out a layout of 2,000 controls (BM_BuildAndLayOut/2000) and of 4,000
//    (BM_BuildAndLayOut/4000): linear, the second at most 2.2 times the first;
//  - laying the 2,000-control tree out again after a resize (BM_LayOutAfterResize) against walking the
//    same tree and setting each control's rectangle directly (BM_LayOutAfterResize_Floor); aim: at most
//    4 times the floor.

#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/StackLayouts.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace UiKit;

namespace
{

constexpr int kPerRow = 20;

// A scrolling column of rows, each a horizontal layout of fixed and stretching controls.
std::wstring LayoutOf(int controls)
{
    std::wstring xml = L"<Window><VerticalLayout vscrollbar=\"true\" inset=\"4,4,4,4\" childpadding=\"2\">";
    for (int row = 0; row < controls / kPerRow; ++row)
    {
        xml += L"<HorizontalLayout height=\"24\" childpadding=\"2\">";
        for (int i = 0; i < kPerRow; ++i)
            xml += i % 2 ? L"<Control bkcolor=\"#FF336699\"/>" : L"<Control width=\"30\" padding=\"1,1,1,1\"/>";
        xml += L"</HorizontalLayout>";
    }
    return xml + L"</VerticalLayout></Window>";
}

std::unique_ptr<CContainerUI> Build(const std::wstring& xml)
{
    CDialogBuilder builder;
    return std::unique_ptr<CContainerUI>(static_cast<CContainerUI*>(builder.Create(xml.c_str())));
}

// Every control of the tree with the rectangle the layout gave it.
void Collect(CControlUI* control, std::vector<std::pair<CControlUI*, RECT>>& out)
{
    out.emplace_back(control, control->GetPos());
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    for (int i = 0; container && i < container->GetCount(); ++i)
        Collect(container->GetItemAt(i), out);
}

} // namespace

static void BM_BuildAndLayOut(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    const std::wstring xml = LayoutOf(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        auto root = Build(xml);
        root->SetPos(RECT{0, 0, 800, 600}, true);
        benchmark::DoNotOptimize(root->GetScrollRange(true));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAndLayOut)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

static void BM_LayOutAfterResize(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    auto root = Build(LayoutOf(2000));
    int i = 0;
    for (auto _ : state)
    {
        root->SetPos(RECT{0, 0, 800 + (++i % 2) * 40, 600}, true);
        benchmark::DoNotOptimize(root->GetItemAt(0)->GetPos());
    }
}
BENCHMARK(BM_LayOutAfterResize)->Unit(benchmark::kMicrosecond);

static void BM_LayOutAfterResize_Floor(benchmark::State& state)
{
    CHighDpi::SetScale(100);
    auto root = Build(LayoutOf(2000));
    root->SetPos(RECT{0, 0, 800, 600}, true);
    std::vector<std::pair<CControlUI*, RECT>> placed;
    Collect(root.get(), placed);
    int i = 0;
    for (auto _ : state)
    {
        const int dx = (++i % 2) * 40;
        for (auto& [control, rc] : placed)
            control->CControlUI::SetPos(RECT{rc.left, rc.top, rc.right + dx, rc.bottom}, true);
        benchmark::DoNotOptimize(root->GetItemAt(0)->GetPos());
    }
}
BENCHMARK(BM_LayOutAfterResize_Floor)->Unit(benchmark::kMicrosecond);
