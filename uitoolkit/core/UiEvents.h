#pragma once

// The three small contracts between the paint manager, its controls and the code that owns a window:
// control events (TEventUI), notifications (TNotifyUI, INotifyUI) and message filters (IMessageFilterUI),
// and the control flags that tell the manager how to treat a control.

#include "uitoolkit/core/UiNames.h"
#include "uitoolkit/core/UiTypes.h"

#include <windows.h>

namespace UiKit
{

class CControlUI;

// The numbers are part of the contract: controls compare them and treat 8 < type < 19 as mouse events.
enum UiEventType
{
    UIEVT__FIRST = 1,
    UIEVT__KEYBEGIN,
    UIEVT_KEYDOWN,        // 3
    UIEVT_KEYUP,          // 4
    UIEVT_CHAR,           // 5
    UIEVT_SYSKEY,         // 6
    UIEVT__KEYEND,
    UIEVT__MOUSEBEGIN,    // 8
    UIEVT_MOUSEMOVE,      // 9
    UIEVT_MOUSELEAVE,     // 10
    UIEVT_MOUSEENTER,     // 11
    UIEVT_MOUSEHOVER,     // 12
    UIEVT_BUTTONDOWN,     // 13
    UIEVT_BUTTONUP,       // 14
    UIEVT_RBUTTONDOWN,    // 15
    UIEVT_DBLCLICK,       // 16
    UIEVT_CONTEXTMENU,    // 17
    UIEVT_SCROLLWHEEL,    // 18
    UIEVT__MOUSEEND,      // 19
    UIEVT_KILLFOCUS,      // 20
    UIEVT_SETFOCUS,       // 21
    UIEVT_WINDOWSIZE,     // 22
    UIEVT_SETCURSOR,      // 23
    UIEVT_TIMER,          // 24
    UIEVT_NOTIFY,         // 25
    UIEVT_COMMAND,        // 26
    UIEVT_TOUCHSCROLLSTART, // 27
    UIEVT_TOUCHSCROLLEND,   // 28
    UIEVT__LAST,
};

// Control flags (GetControlFlags).
enum : UINT
{
    CTRLFLAG_TABSTOP = 0x00000001,
    CTRLFLAG_SETCURSOR = 0x00000002,
    CTRLFLAG_WANTRETURN = 0x00000004,
    CTRLFLAG_POINTERINPUT = 0x00000008,
    CTRLFLAG_TEXTINPUT = 0x00000010, // takes typed text: a tap on it keeps the touch keyboard up
};

// Search flags of CControlUI::FindControl.
enum : UINT
{
    FINDFLAG_ALL = 0x00000000,
    FINDFLAG_VISIBLE = 0x00000001,
    FINDFLAG_ENABLED = 0x00000002,
    FINDFLAG_HITTEST = 0x00000004,
    FINDFLAG_TOP_FIRST = 0x00000008,
    FINDFLAG_ME_FIRST = 0x80000000,
};

// State bits of the parts of a control that shows pressed, hot or disabled looks.
enum : UINT
{
    CTRLSTATE_FOCUSED = 0x00000001,
    CTRLSTATE_SELECTED = 0x00000002,
    CTRLSTATE_DISABLED = 0x00000004,
    CTRLSTATE_HOT = 0x00000008,
    CTRLSTATE_PUSHED = 0x00000010,
    CTRLSTATE_READONLY = 0x00000020,
    CTRLSTATE_CAPTURED = 0x00000040,
};

// Key-state bits of TEventUI::wKeyState.
enum : WORD
{
    UISTATE_LBUTTON = 0x0001,
    UISTATE_RBUTTON = 0x0002,
    UISTATE_SHIFT = 0x0004,
    UISTATE_CONTROL = 0x0008,
    UISTATE_ALT = 0x0020,
};

typedef struct tagTEventUI
{
    int Type;
    CControlUI* pSender;
    DWORD dwTimestamp;
    POINT ptMouse;
    wchar_t chKey;
    WORD wKeyState;
    WPARAM wParam;
    LPARAM lParam;
} TEventUI;

// Moves, leaves, enters, hovers, presses, releases, double clicks, context menus and wheel turns.
inline bool IsMouseEvent(const TEventUI& event)
{
    return event.Type > UIEVT__MOUSEBEGIN && event.Type < UIEVT__MOUSEEND;
}

typedef struct tagTNotifyUI
{
    CUiString sType;
    CUiString sVirtualWnd;
    CControlUI* pSender;
    DWORD dwTimestamp;
    POINT ptMouse;
    WPARAM wParam;
    LPARAM lParam;
} TNotifyUI;

class INotifyUI
{
public:
    virtual void Notify(TNotifyUI& msg) = 0;

protected:
    ~INotifyUI() = default;
};

class IMessageFilterUI
{
public:
    virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;

protected:
    ~IMessageFilterUI() = default;
};

} // namespace UiKit
