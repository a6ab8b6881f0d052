// The toolkit gallery for `make demo`: the gallery window built from its layout in Quarn.dll, shown at
// the screen's top-left corner for a while so that the demo script can take its picture.
//
//     uikit_gallery_demo.exe [milliseconds shown, default 4000]

#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/UiTestWindow.h"
#include "testing/gallery/ControlStates.h"
#include "testing/quarn/QuarnTestIds.h"
#include "uitoolkit/controls/StandardControls.h"
#include "uitoolkit/core/DialogBuilder.h"

#include <cstdio>
#include <cstdlib>

using namespace UiKit;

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
                std::printf("gallery shown: 480 x 600 at the top-left corner\n");
                std::fflush(stdout);
                testing_support::PumpUntil([] { return false; }, shownMs);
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
