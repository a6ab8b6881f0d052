/*
 * Finds every control under a root whose user data starts with "gallery:" and acts on the state
 * name that follows. Hot, pushed and focused controls get a synthetic event. An icon control gets
 * the system information icon, a native host gets an EDIT child window, and a rich edit gets a
 * selection. Each marked control is then invalidated. Matching controls are all collected first
 * and changed afterwards.
 */
#include "testing/gallery/ControlStates.h"

#include "uitoolkit/controls/IconUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/WinObjectUI.h"

#include <cwchar>
#include <vector>

using namespace UiKit;

namespace gallery
{

namespace
{

constexpr wchar_t kPrefix[] = L"gallery:";

CControlUI* CALLBACK Collect(CControlUI* control, LPVOID data)
{
    if (wcsncmp(control->GetUserData(), kPrefix, wcslen(kPrefix)) == 0)
        static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
    // Returning null tells FindControl that nothing matched, so the search goes on and Collect
    // sees each control.
    return nullptr; // visit every control
}

void Send(CControlUI* control, UiEventType type)
{
    TEventUI event = {};
    event.Type = type;
    event.pSender = control;
    const RECT& rc = control->GetPos();
    // The event is placed at the centre of the control's rectangle.
    event.ptMouse = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    event.dwTimestamp = ::GetTickCount();
    control->Event(event);
}

void HostNativeEdit(CControlUI* control)
{
    auto* host = static_cast<CWinObjectUI*>(control->GetInterface(L"WinObject"));
    CPaintManagerUI* manager = control->GetManager();
    if (!host || !manager)
        return;
    // A child of the paint window, destroyed with it.
    HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"Native edit", WS_CHILD | WS_VISIBLE, 0, 0, 10,
                                  10, manager->GetPaintWindow(), nullptr, nullptr, nullptr);
    if (!edit)
        return;
    ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(manager->GetFont(-1)), FALSE);
    host->SetWinObject(edit);
    // Sets the host's position again with its current rectangle once the edit window is attached.
    host->SetPos(host->GetPos(), true);
}

} // namespace

void ApplyControlStates(CControlUI* root)
{
    if (!root)
        return;
    std::vector<CControlUI*> marked;
    root->FindControl(Collect, &marked, FINDFLAG_ALL);
    for (CControlUI* control : marked)
    {
        // "gallery:hot" leaves "hot". A state name that matches no branch below is only
        // invalidated.
        const wchar_t* state = control->GetUserData().GetData() + wcslen(kPrefix);
        if (wcscmp(state, L"hot") == 0)
            Send(control, UIEVT_MOUSEENTER);
        else if (wcscmp(state, L"pushed") == 0)
            Send(control, UIEVT_BUTTONDOWN);
        else if (wcscmp(state, L"focused") == 0)
            Send(control, UIEVT_SETFOCUS);
        else if (wcscmp(state, L"icon") == 0)
        {
            if (auto* icon = static_cast<CIconUI*>(control->GetInterface(L"Icon")))
                icon->SetIcon(::LoadIconW(nullptr, IDI_INFORMATION));
        }
        else if (wcscmp(state, L"native") == 0)
            HostNativeEdit(control);
        else if (wcscmp(state, L"selection") == 0)
        {
            if (auto* rich = static_cast<CRichEditUI*>(control->GetInterface(L"RichEdit")))
                rich->SetSel(0, 9);
        }
        control->Invalidate();
    }
}

} // namespace gallery
