// The render engine's sample sheet in a window, part of `make demo`: a window whose paint manager draws
// every image mode, every text-markup tag and the shapes. It is shown on the screen, and what the
// screen shows of it is written as a PNG:
//
//     render_gallery_demo.exe <png path> [--offscreen | --hold <milliseconds>]
//
// With --offscreen (no display) the sheet is painted straight into a bitmap instead. With --hold the
// window stays on the screen that long after the picture is written (for a screenshot of the desktop).

#include "platform/atl/GdiHandles.h"
#include "testing/gallery/RenderGallery.h"
#include "uitoolkit/core/PaintManagerUI.h"

#include <windows.h>

#include <objidl.h>
#include <shellapi.h>

#include <gdiplus.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

const wchar_t WindowClass[] = L"RenderGalleryWindow";

struct TGalleryWindow
{
    UiKit::CPaintManagerUI manager;
};

LRESULT CALLBACK GalleryProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* window = reinterpret_cast<TGalleryWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    switch (message)
    {
    case WM_NCCREATE:
        SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    {
        PAINTSTRUCT paint = {};
        HDC hDC = BeginPaint(hWnd, &paint);
        {
            // Painted off screen first, as the toolkit's windows are, then copied in one go.
            CCompatibleDC memory(hDC);
            CBitmapHandle bitmap(CreateCompatibleBitmap(hDC, gallery::SheetWidth, gallery::SheetHeight));
            CSelectObjectScope selected(memory, bitmap.Get());
            gallery::PaintRenderGallery(memory, &window->manager);
            BitBlt(hDC, 0, 0, gallery::SheetWidth, gallery::SheetHeight, memory, 0, 0, SRCCOPY);
        }
        EndPaint(hWnd, &paint);
        return 0;
    }
    default:
        break;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

bool PngEncoder(CLSID* clsid)
{
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
    {
        if (wcscmp(encoders[i].MimeType, L"image/png") == 0)
        {
            *clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

// Copies width x height pixels of `source` into a 24-bit bitmap and writes it as PNG.
bool SavePng(HDC source, int width, int height, const std::wstring& path)
{
    CCompatibleDC memory(source);
    CBitmapHandle bitmap(CreateCompatibleBitmap(source, width, height));
    {
        CSelectObjectScope selected(memory, bitmap.Get());
        BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    }
    CLSID png = {};
    if (!PngEncoder(&png))
        return false;
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromHBITMAP(bitmap.Get(), nullptr));
    return picture && picture->Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

void PumpFor(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < milliseconds)
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(20);
    }
}

int ShowAndCapture(const std::wstring& path, DWORD hold)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = GalleryProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WindowClass;
    RegisterClassW(&windowClass);
    RECT frame = {0, 0, gallery::SheetWidth, gallery::SheetHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRect(&frame, style, FALSE);
    TGalleryWindow window;
    HWND hWnd = CreateWindowExW(0, WindowClass, L"Render engine gallery", style, 20, 20, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleW(nullptr), &window);
    if (!hWnd)
        return 1;
    window.manager.Init(hWnd);
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);
    PumpFor(1500);
    bool saved = false;
    {
        // What the screen shows of the client area.
        CClientDC screen(hWnd);
        saved = screen.IsValid() && SavePng(screen, gallery::SheetWidth, gallery::SheetHeight, path);
    }
    PumpFor(hold);
    DestroyWindow(hWnd);
    return saved ? 0 : 2;
}

int PaintOffscreen(const std::wstring& path)
{
    UiKit::CPaintManagerUI manager;
    CClientDC screen(nullptr);
    CCompatibleDC memory(screen);
    CBitmapHandle bitmap(CreateCompatibleBitmap(screen, gallery::SheetWidth, gallery::SheetHeight));
    CSelectObjectScope selected(memory, bitmap.Get());
    gallery::PaintRenderGallery(memory, &manager);
    return SavePng(memory, gallery::SheetWidth, gallery::SheetHeight, path) ? 0 : 2;
}

} // namespace

int main()
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2)
    {
        std::fputs("usage: render_gallery_demo <png path> [--offscreen]\n", stderr);
        return 1;
    }
    const std::wstring path = argv[1];
    const bool offscreen = argc > 2 && wcscmp(argv[2], L"--offscreen") == 0;
    const DWORD hold = argc > 3 && wcscmp(argv[2], L"--hold") == 0 ? wcstoul(argv[3], nullptr, 10) : 0;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return 1;
    CLibraryHandle quarn(LoadLibraryW(L"Quarn.dll"));
    UiKit::CPaintManagerUI::SetInstance(GetModuleHandleW(nullptr));
    UiKit::CPaintManagerUI::SetResourceDll(quarn.Get());
    const int result = quarn ? (offscreen ? PaintOffscreen(path) : ShowAndCapture(path, hold)) : 1;
    UiKit::CPaintManagerUI::SetResourceDll(nullptr);
    std::printf("== Render engine gallery: %zu samples, %s ==\n", gallery::RenderGallerySamples().size(),
                result == 0 ? "picture written" : "no picture");
    for (const gallery::TGallerySample& sample : gallery::RenderGallerySamples())
        std::printf("  %-18ls at (%ld, %ld)\n", sample.label, sample.cell.left, sample.cell.top);
    quarn.Reset();
    Gdiplus::GdiplusShutdown(token);
    LocalFree(argv);
    return result;
}
