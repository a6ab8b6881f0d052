// The toolkit gallery for `make demo`: the gallery window built from its layout in Quarn.dll, shown at
// the screen's top-left corner for a while so that the demo script can take its picture. The combo box
// "gallery_combo" is shown open meanwhile: its drop list closes when the time is up.
//
//     uikit_gallery_demo.exe [milliseconds shown, default 4000]

#include "options/window/controls/OptionsControls.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "testing/gallery/ControlStates.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/controls/ComboUI.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/DialogBuilder.h"

#include <cstdio>
#include <cstdlib>

using namespace UiKit;

namespace
{

void AnnounceShown()
{
    std::printf("gallery shown: 480 x 600 at the top-left corner\n");
    std::fflush(stdout);
}

// Keeps the gallery's combo box open for the time shown: the picture is taken meanwhile.
class CComboOpener : public INotifyUI
{
public:
    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType != UiNotify::kComboAfterDropDown)
            return;
        AnnounceShown();
        HWND drop = static_cast<CComboUI*>(msg.pSender)->GetDropListWindow();
        testing_support::PumpUntil([drop] { return !::IsWindow(drop); }, m_shownMs);
        ::PostMessageW(drop, WM_CANCELMODE, 0, 0);
    }
    DWORD m_shownMs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const DWORD shownMs = argc > 1 ? static_cast<DWORD>(std::atoi(argv[1])) : 4000;
    HMODULE quarn = ::LoadLibraryExW(L"Quarn.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!quarn)
    {
        std::printf("Quarn.dll not found\n");
        return 1;
    }
    CPaintManagerUI::SetResourceDll(quarn);
    RegisterStandardControls();
    RegisterOptionsControls(); // the gallery shows the options window's meeting-number edit
    testing_support::CGdiplusSession gdiplus; // the bubbles and the animated picture draw with GDI+
    int result = 1;
    {
        testing_support::CUiTestWindow window;
        if (window.CreateShown(480, 600))
        {
            CDialogBuilder builder;
            CControlUI* root = builder.Create(QUARN_TEST_UIKIT_GALLERY, L"XML", nullptr, &window.Manager());
            if (root && window.Attach(root))
            {
                window.PaintNow();
                gallery::ApplyControlStates(root);
                window.PaintNow();
                auto* combo = static_cast<CComboUI*>(window.Manager().FindControl(L"gallery_combo"));
                CComboOpener opener;
                opener.m_shownMs = shownMs;
                window.Manager().AddNotifier(&opener);
                if (!combo || !combo->Activate())
                {
                    AnnounceShown();
                    testing_support::PumpUntil([] { return false; }, shownMs);
                }
                window.Manager().RemoveNotifier(&opener);
                result = 0;
            }
            else
            {
                std::printf("the gallery layout did not build\n");
            }
        }
    }
    ::FreeLibrary(quarn);
    return result;
}
