// The toolkit gallery as a screen reader reads it, for `make demo`: the gallery window built from its
// layout and put into its states, its accessible tree walked through the system's accessibility
// interfaces and printed one element a line (at most six children of an element; the list's other
// rows are counted), then the elements announced as the tab key moves the keyboard focus.

#include "options/window/controls/OptionsControls.h"
#include "platform/atl/ComInitialize.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/QuarnResources.h"
#include "testing/UiTestWindow.h"
#include "testing/demo/DemoText.h"
#include "testing/gallery/AccessibleTree.h"
#include "testing/gallery/GalleryWindow.h"
#include "uitoolkit/controls/StandardControls.h"

#include <cstdio>
#include <vector>

using namespace UiKit;
using demo_text::Utf8;

namespace
{

constexpr long kChildrenShown = 6;
constexpr int kTabSteps = 5;

struct FocusEvent
{
    HWND hWnd;
    LONG objectId;
    LONG childId;
};

std::vector<FocusEvent> g_focusEvents;

void CALLBACK OnFocus(HWINEVENTHOOK, DWORD, HWND hWnd, LONG objectId, LONG childId, DWORD, DWORD)
{
    g_focusEvents.push_back(FocusEvent{hWnd, objectId, childId});
}

void PrintTree(HWND hWnd)
{
    CComPtr<IAccessible> window;
    if (FAILED(::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&window))) ||
        !window)
    {
        std::printf("the window has no accessible object\n");
        return;
    }
    for (const gallery::AccessibleNode& node : gallery::WalkAccessibleTree(window, kChildrenShown))
        std::printf("%s\n", Utf8(gallery::DescribeNode(node)).c_str());
}

// Presses the tab key a few times and prints what each focus event names.
void PrintFocusWalk(testing_support::CUiTestWindow& window)
{
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, OnFocus,
                                           ::GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    if (!hook)
    {
        std::printf("no focus events: the event hook was refused\n");
        return;
    }
    for (int step = 0; step < kTabSteps; ++step)
    {
        g_focusEvents.clear();
        LRESULT lRes = 0;
        window.Manager().PreMessageHandler(WM_KEYDOWN, VK_TAB, 0, lRes);
        testing_support::PumpUntil([] { return !g_focusEvents.empty(); }, 2000);
        if (g_focusEvents.empty())
        {
            std::printf("tab: no focus event\n");
            continue;
        }
        const FocusEvent& e = g_focusEvents.back();
        CComPtr<IAccessible> object;
        VARIANT child;
        ::VariantInit(&child);
        ::AccessibleObjectFromEvent(e.hWnd, static_cast<DWORD>(e.objectId), static_cast<DWORD>(e.childId),
                                    &object, &child);
        if (!object)
            std::printf("tab: focus on object %ld, which answers nothing\n", static_cast<long>(e.objectId));
        else
            std::printf("tab: %s\n",
                        Utf8(gallery::DescribeNode(gallery::ReadAccessibleNode(object))).c_str());
    }
    ::UnhookWinEvent(hook);
}

} // namespace

int main()
{
    testing_support::CQuarnResources quarn;
    if (!quarn.Loaded())
    {
        std::printf("Quarn.dll not found\n");
        return 1;
    }
    RegisterStandardControls();
    RegisterOptionsControls(); // the gallery shows the options window's meeting-number edit
    CComInitialize com;
    testing_support::CGdiplusSession gdiplus;
    testing_support::CUiTestWindow window;
    if (!window.CreateShown(480, 600) || !gallery::ShowGallery(window))
    {
        std::printf("the gallery layout did not build\n");
        return 1;
    }
    demo_text::Heading("Toolkit gallery: the accessible tree a screen reader walks");
    PrintTree(window.GetHWND());
    demo_text::Heading("Toolkit gallery: what a screen reader announces as the tab key moves the focus");
    PrintFocusWalk(window);
    return 0;
}
