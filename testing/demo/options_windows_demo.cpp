// The meeting options UI's windows for their pictures, part of `make demo`: the duration warning and
// a plain warning, each created in turn, painted, and written as a 24-bit BMP of its client area into
// the folder given (scripts/options-pictures.sh turns them into PNGs).
//
//     options_windows_demo.exe <folder> [--hold <milliseconds>]
//
// With --hold each window also stays on the screen that long (for a screenshot of the desktop).

#include "options/window/WarningDialog.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/records/JsonText.h"
#include "scheduler/records/WarningSwitch.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

void Pump(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    MSG msg;
    do
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    } while (GetTickCount() - start < milliseconds);
}

// The window's client area painted through WM_PRINTCLIENT, written as a bottom-up 24-bit BMP.
bool WriteClientBitmap(HWND window, const std::wstring& path)
{
    RECT client = {};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0)
        return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN);
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + size;
    info.bmiHeader.biSizeImage = size;
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(BITMAPINFOHEADER));
    out.write(static_cast<const char*>(bits), size);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out.good();
}

void UseProfile(const char* configJson)
{
    GetGlobalInfo().SetProfile(CMyString(configJson));
}

void ShowWarning(int warning, const std::wstring& folder, const wchar_t* name, DWORD hold)
{
    CUiWarningWithNotShowAgain dialog(warning);
    HWND window = dialog.CreateDialogWindow(nullptr);
    if (!window)
    {
        wprintf(L"%ls: the dialog could not be created\n", name);
        return;
    }
    ShowWindow(window, SW_SHOW);
    Pump(hold ? hold : 200);
    const std::wstring path = folder + L"\\" + name + L".bmp";
    wprintf(L"%ls: %ls\n", name, WriteClientBitmap(window, path) ? L"written" : L"not written");
    DestroyWindow(window);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
    {
        wprintf(L"usage: options_windows_demo.exe <folder> [--hold <milliseconds>]\n");
        return 1;
    }
    const std::wstring folder = argv[1];
    const DWORD hold = argc >= 4 && wcscmp(argv[2], L"--hold") == 0 ? static_cast<DWORD>(_wtoi(argv[3])) : 0;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetWarningEnabled(kDurationWarning, true);

    UseProfile("{\"upgradeInfo\":{\"isShowUpgradeLink\":1,\"upgradeLink\":\"https://example.com/upgrade\"}}");
    ShowWarning(kDurationWarning, folder, L"warning_dialog", hold);
    UseProfile("{\"upgradeInfo\":{\"isShowUpgradeLink\":0,\"contactName\":\"Dana Admin\","
               "\"contactEmail\":\"dana@example.com\"}}");
    ShowWarning(kDurationWarning, folder, L"warning_dialog_contact", hold);
    ShowWarning(137, folder, L"warning_dialog_other", hold);
    CoUninitialize();
    return 0;
}
