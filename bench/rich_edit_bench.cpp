// The toolkit's rich edit against a native rich edit window over the same text services:
//   BM_RichEdit_SetAndPaint100k vs BM_NativeRichEdit_Floor: 100,000 characters set (SetText against
//   WM_SETTEXT) and the control painted once into a bitmap (the window's off-screen paint against
//   WM_PRINT of the native window), both 300 x 200 pixels with a vertical scroll bar (aim: within 1.5x).

#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/core/StackLayouts.h"

#include <benchmark/benchmark.h>

#include <windows.h>
#include <richedit.h>

#include <string>

namespace
{

const int kWidth = 300;
const int kHeight = 200;

std::wstring LongText()
{
    std::wstring text;
    while (text.size() < 100000)
        text += L"Line of the long text " + std::to_wstring(text.size()) + L"\r";
    text.resize(100000);
    return text;
}

void BM_RichEdit_SetAndPaint100k(benchmark::State& state)
{
    const std::wstring text = LongText();
    testing_support::CUiTestWindow window;
    // Shown, so that the first paint lays the control out before the text arrives.
    window.CreateShown(kWidth, kHeight);
    auto* root = new UiKit::CVerticalLayoutUI;
    auto* rich = new UiKit::CRichEditUI;
    rich->SetAttribute(L"vscrollbar", L"true");
    rich->SetAttribute(L"autovscroll", L"true");
    rich->SetLimitText(200000);
    root->Add(rich);
    window.Attach(root);
    window.PaintNow();
    testing_support::CDibPixels pixels(kWidth, kHeight);
    testing_support::PrintClient(window, pixels);
    for (auto _ : state)
    {
        rich->SetText(text.c_str());
        testing_support::PrintClient(window, pixels);
        benchmark::DoNotOptimize(pixels.Raw(10, 10));
    }
    if (rich->GetTextLength(GTL_NUMCHARS) < 100000)
        state.SkipWithError("the text was not set whole");
}
BENCHMARK(BM_RichEdit_SetAndPaint100k)->Unit(benchmark::kMillisecond);

void BM_NativeRichEdit_Floor(benchmark::State& state)
{
    const std::wstring text = LongText();
    HMODULE library = ::LoadLibraryW(L"msftedit.dll");
    HWND hWnd = ::CreateWindowExW(0, MSFTEDIT_CLASS, L"", WS_POPUP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0,
                                  0, kWidth, kHeight, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(hWnd, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    testing_support::CDibPixels pixels(kWidth, kHeight);
    for (auto _ : state)
    {
        ::SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        ::SendMessageW(hWnd, WM_PRINT, reinterpret_cast<WPARAM>(pixels.DC()), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
        benchmark::DoNotOptimize(pixels.Raw(10, 10));
    }
    if (::SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0) < 99000)
        state.SkipWithError("the text was not set whole");
    ::DestroyWindow(hWnd);
    ::FreeLibrary(library);
}
BENCHMARK(BM_NativeRichEdit_Floor)->Unit(benchmark::kMillisecond);

} // namespace
