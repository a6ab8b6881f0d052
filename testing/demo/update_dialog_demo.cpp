// The launcher's update dialog for `make demo`'s picture: the add-in's offer of a new version shown
// for a while, then closed.
//
//     update_dialog_demo.exe [milliseconds shown, default 4000]

#include "launcher/LauncherResources.h"
#include "launcher/UiUpdateConfirm.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void CALLBACK CloseDialog(HWND, UINT, UINT_PTR timer, DWORD)
{
    ::KillTimer(nullptr, timer);
    if (HWND dialog = ::FindWindowW(L"UiUpdateConfirm", nullptr))
        ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}
} // namespace

int main(int argc, char** argv)
{
    const UINT shownMs = argc > 1 ? static_cast<UINT>(std::atoi(argv[1])) : 4000;
    if (!LauncherResources().Load(L"Quarn.dll"))
    {
        std::printf("Quarn.dll not found\n");
        return 1;
    }
    CUiUpdateConfirm dialog;
    ::SetTimer(nullptr, 0, shownMs, &CloseDialog);
    std::printf("update dialog shown\n");
    std::fflush(stdout);
    const UpdateChoice choice = dialog.Ask(UpdateModeOutlookPlugin, L"5.2.1", false);
    std::printf("update dialog closed: %s\n", choice.answer == UpdateAnswer::Closed ? "by its close command" : "answered");
    return 0;
}
