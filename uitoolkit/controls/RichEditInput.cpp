// The rich edit's input: toolkit events, the window messages it takes as a message filter of the paint
// manager, and the notifications of the text services.

#include "uitoolkit/controls/RichEditUI.h"

#include "support/Log.h"
#include "uitoolkit/controls/LinkOpener.h"
#include "uitoolkit/controls/TextHost.h"

#include <imm.h>
#include <windowsx.h>

#include <cwchar>

namespace UiKit
{

namespace
{
// Pointer messages of Windows 8 and later (the build targets Windows 7 headers).
const UINT kPointerDown = 0x0246;
const UINT kPointerUp = 0x0247;

bool IsMouseMessage(UINT uMsg)
{
    return uMsg >= WM_MOUSEFIRST && uMsg <= 0x20D;
}

bool IsKeyboardMessage(UINT uMsg)
{
    return uMsg >= WM_KEYFIRST && uMsg <= 0x108;
}
} // namespace

void CRichEditUI::DoEvent(TEventUI& event)
{
    // When ForwardMouseWhenDisabled reports that it took the event, nothing below sees it.
    if (ForwardMouseWhenDisabled(event))
        return;
    if (event.Type == UIEVT_SETCURSOR && IsEnabled())
    {
        // The text host chooses the cursor over the text; if it declines, the event falls through
        // to the container.
        if (m_pTwh && m_pTwh->ForwardSetCursor(nullptr, event.ptMouse))
            return;
    }
    // The caret timer only triggers a repaint and is never given to the services.
    if (event.Type == UIEVT_TIMER && event.wParam == RICHEDIT_CARET_TIMER_ID)
    {
        OnTimerRepaintCaret();
        return;
    }
    // After in-place activation, focus changes reach the services as window focus messages. The
    // services can notify handlers from inside that call, so the alive token is checked before any
    // member is touched again.
    if ((event.Type == UIEVT_SETFOCUS || event.Type == UIEVT_KILLFOCUS) && !m_bNotFocusable)
    {
        const bool focused = event.Type == UIEVT_SETFOCUS;
        if (m_pTwh)
        {
            const CAliveToken alive = AliveToken();
            m_pTwh->ActivateInPlace(nullptr);
            LRESULT result = 0;
            TxSendMessage(focused ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0, &result);
            if (!alive.IsAlive())
                return;
            ApplyFocusColor(focused);
        }
        // A focusable edit without a text host only updates its flag and repaints.
        m_bFocused = focused;
        Invalidate();
        return;
    }
    // Timer ids other than the caret's go to the services and then continue on to the container
    // below.
    if (event.Type == UIEVT_TIMER && m_pTwh)
    {
        const CAliveToken alive = AliveToken();
        LRESULT result = 0;
        TxSendMessage(WM_TIMER, event.wParam, event.lParam, &result);
        if (!alive.IsAlive())
            return;
    }
    else if (event.Type == UIEVT_SCROLLWHEEL && (event.wKeyState & MK_CONTROL) != 0)
    {
        // Ctrl+wheel is swallowed here, because zooming arrives as a window message through
        // MessageHandler.
        return;
    }
    else if (!m_bNotFocusable)
    {
        // A focusable edit takes mouse input as window messages through MessageHandler, so the
        // toolkit's copies are dropped. Enter and leave still update m_uButtonState, which selects
        // the status images.
        switch (event.Type)
        {
        case UIEVT_MOUSEMOVE:
        case UIEVT_BUTTONDOWN:
        case UIEVT_BUTTONUP:
        case UIEVT_DBLCLICK:
            return;
        case UIEVT_MOUSELEAVE:
        case UIEVT_MOUSEENTER:
            TrackHotState(*this, event, m_uButtonState);
            return;
        default:
            break;
        }
    }
    // Key events never reach the container, because keyboard input goes to the services through
    // MessageHandler.
    if (event.Type > UIEVT__KEYBEGIN && event.Type < UIEVT__KEYEND)
        return;
    CContainerUI::DoEvent(event);
}

bool CRichEditUI::AcceptsMouseMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) const
{
    // While the services hold mouse capture, every mouse message belongs to them, even one outside
    // the control.
    if (m_pTwh->HasMouseCapture())
        return true;
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Wheel messages carry screen coordinates and WM_SETCURSOR carries no point, so both are
    // turned into client coordinates of the paint window. Other mouse messages are taken as client
    // coordinates already.
    if (uMsg == WM_MOUSEWHEEL)
        ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    else if (uMsg == WM_SETCURSOR)
    {
        ::GetCursorPos(&pt);
        ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
    }
    (void)wParam;
    const RECT rcClient = m_pTwh->QueryClientRect();
    // The message is refused outside the services' client rectangle or while the paint manager
    // holds capture. Inside, it is accepted only if FindControl returns this edit, so a control
    // lying over the edit keeps its clicks.
    if (!::PtInRect(&rcClient, pt) || m_pManager->IsCaptured())
        return false;
    return m_pManager->FindControl(pt) == this;
}

LRESULT CRichEditUI::DeliverToServices(UINT uMsg, WPARAM wParam, LPARAM lParam, bool chosenHandled, bool& bHandled)
{
    LRESULT result = 0;
    const CAliveToken alive = AliveToken();
    const HRESULT hr = TxSendMessage(uMsg, wParam, lParam, &result);
    if (!alive.IsAlive())
    {
        // A handler of what the services reported took the edit away: the message was the edit's.
        bHandled = true;
        return result;
    }
    const bool keyboard = IsKeyboardMessage(uMsg) || uMsg == WM_CHAR || uMsg == WM_IME_CHAR;
    // chosenHandled is what MessageHandler wants bHandled to be if the services take the message.
    // It is applied on S_OK, to keyboard messages whatever the result, and to mouse messages while
    // the services hold capture; otherwise bHandled keeps the caller's value.
    if (hr == S_OK)
    {
        bHandled = chosenHandled;
    }
    else if (keyboard)
    {
        bHandled = chosenHandled;
        // Alt+F4 is always reported unhandled, so it carries on past the edit.
        if ((uMsg == WM_SYSKEYDOWN || uMsg == WM_SYSKEYUP) && wParam == VK_F4)
            bHandled = false;
        else if (uMsg == WM_SYSKEYUP && wParam == VK_RETURN && m_pMessageHandler)
        {
            // A released Alt+Enter goes to the outer handler, whose handled flag is thrown away,
            // and returns at once without the checks below.
            bool forwarded = false;
            m_pMessageHandler->MessageHandler(uMsg, wParam, lParam, forwarded);
            return 0;
        }
        else if (uMsg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && m_pMessageHandler)
        {
            // Up and down keys are also shown to the outer handler after the services have had
            // them; the handler's flag is ignored.
            bool forwarded = false;
            m_pMessageHandler->MessageHandler(uMsg, wParam, lParam, forwarded);
        }
    }
    else if (IsMouseMessage(uMsg) && m_pTwh && m_pTwh->HasMouseCapture())
    {
        bHandled = chosenHandled;
    }
    // The outer handler may also destroy the edit, so aliveness is checked again.
    if (!alive.IsAlive())
    {
        bHandled = true;
        return result;
    }
    // With keyboard events enabled, key messages are reported unhandled even when the services
    // took them, so they keep travelling.
    if (m_bKeyboardEvent && keyboard)
        bHandled = false;
    // The same applies to mouse and pointer messages when the edit cannot take focus or the event
    // mask includes ENM_MOUSEEVENTS.
    if ((m_bNotFocusable || (GetEventMask() & ENM_MOUSEEVENTS)) &&
        (IsMouseMessage(uMsg) || uMsg == kPointerDown || uMsg == kPointerUp))
        bHandled = false;
    return result;
}

LRESULT CRichEditUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled)
{
    // The paint manager calls this as a message filter. A return that leaves bHandled untouched
    // leaves the message to the other filters.
    if (!IsVisible() || !IsEnabled() || !m_pTwh || !m_pManager)
        return 0;
    if (!IsMouseEnabled() && IsMouseMessage(uMsg))
        return 0;
    // The wheel reaches the services only with Ctrl held and zooming allowed; every other wheel
    // message is left to the other handlers.
    if (uMsg == WM_MOUSEWHEEL && ((LOWORD(wParam) & MK_CONTROL) == 0 || m_bDisableZoom))
        return 0;
    // The IME composition window is placed at the caret, and the message is not passed on to the
    // services.
    if (uMsg == WM_IME_STARTCOMPOSITION)
    {
        if (HIMC himc = ::ImmGetContext(m_pManager->GetPaintWindow()))
        {
            COMPOSITIONFORM form = {};
            form.dwStyle = CFS_POINT;
            ::GetCaretPos(&form.ptCurrentPos);
            ::ImmSetCompositionWindow(himc, &form);
            ::ImmReleaseContext(m_pManager->GetPaintWindow(), himc);
        }
        return 0;
    }
    // A left click on this edit, when it is editable, shows the on-screen keyboard. A click on
    // another control that takes no text hides it, and a click on nothing leaves it alone. The
    // message then carries on below.
    if (uMsg == WM_LBUTTONUP)
    {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CControlUI* under = m_pManager->FindControl(pt);
        if (under == this && !m_bReadOnly)
            ShowVirtualKeyboard(true, false);
        else if (under && under != this && (under->GetControlFlags() & CTRLFLAG_TEXTINPUT) == 0)
            ShowVirtualKeyboard(false, false);
    }
    // NotifyLink posts this message with the edit's own pointer as wParam, so each edit sharing
    // the window ignores the posts meant for the others.
    if (uMsg == WM_UI_RICHEDIT_OPEN_LINK)
    {
        if (wParam != reinterpret_cast<WPARAM>(this))
            return 0;
        OpenPendingLink();
        bHandled = true;
        return 0;
    }
    // When the window loses focus, the toolkit focus is taken from this edit if it held it, and
    // the message goes no further.
    if (uMsg == WM_KILLFOCUS)
    {
        if (m_pManager->GetFocus() == this)
            m_pManager->RemoveFocus(this);
        return 0;
    }

    // Only mouse, cursor, keyboard, context-menu and help messages get past this chain; everything
    // else returns at the final else.
    bool chosenHandled = true;
    if (IsMouseMessage(uMsg) || uMsg == WM_SETCURSOR)
    {
        // Outside capture, a button message must land on this edit itself before the wider test in
        // AcceptsMouseMessage is made.
        if (!m_pTwh->HasMouseCapture() && uMsg >= WM_LBUTTONDOWN && uMsg <= WM_RBUTTONUP)
        {
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (m_pManager->FindControl(pt) != this)
                return 0;
        }
        if (!AcceptsMouseMessage(uMsg, wParam, lParam))
            return 0;
        // Cursor and move messages stay unhandled even when the services take them, so other
        // controls and the window still get them.
        chosenHandled = !(uMsg == WM_SETCURSOR || uMsg == WM_MOUSEMOVE);
    }
    else if (IsKeyboardMessage(uMsg))
    {
        // A non-focusable edit refuses keys explicitly, and an unfocused edit simply lets them
        // pass.
        if (m_bNotFocusable)
        {
            bHandled = false;
            return 0;
        }
        if (!IsFocused())
            return 0;
    }
    else if (uMsg == WM_CONTEXTMENU)
    {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ScreenToClient(m_pManager->GetPaintWindow(), &pt);
        if (m_pManager->FindControl(pt) != this)
            return 0;
        // When an outer handler is set, the context menu is its alone and the services never see
        // it.
        if (m_pMessageHandler)
        {
            m_pMessageHandler->MessageHandler(uMsg, wParam, lParam, bHandled);
            return 0;
        }
    }
    else if (uMsg == WM_HELP)
    {
        // Help is given to the services but is reported unhandled.
        chosenHandled = false;
    }
    else
    {
        return 0;
    }

    if (uMsg == WM_CHAR)
    {
        // Typed characters are reported unhandled by default, even when the services insert them.
        chosenHandled = false;
        const wchar_t ch = static_cast<wchar_t>(wParam);
        // When an outer handler is set, characters 3, 22 and 24 go to it instead of the services.
        if ((ch == 3 || ch == 22 || ch == 24) && m_pMessageHandler)
        {
            m_pMessageHandler->MessageHandler(uMsg, wParam, lParam, bHandled);
            return 0;
        }
        // With a valid-chars list, any character not in it is swallowed, reported handled but
        // never inserted; 3, 22, 24 and 8 are exempt. With "0123456789" as the list, typing 'a'
        // inserts nothing.
        if (ch != 3 && ch != 22 && ch != 24 && ch != 8 && !m_sValidChars.IsEmpty() &&
            !wcschr(m_sValidChars.GetData(), ch))
        {
            bHandled = true;
            return 0;
        }
    }
    return DeliverToServices(uMsg, wParam, lParam, chosenHandled, bHandled);
}

void CRichEditUI::OpenPendingLink()
{
    if (m_sActionLinkerURL.IsEmpty())
        return;
    // The URL is copied and cleared before it is opened, so a later post for the same click finds
    // nothing and the link opens once.
    const CUiString url = m_sActionLinkerURL;
    m_sActionLinkerURL.Empty();
    OpenLink(url);
}

void CRichEditUI::NotifyLink(const ENLINK& link)
{
    // Only the button release on a link opens it. The opening is posted rather than done now, so
    // it runs after this notification has returned.
    if (link.msg != WM_LBUTTONUP || !m_pManager)
        return;
    const std::wstring text = GetTextRange(link.chrg.cpMin, link.chrg.cpMax);
    HWND hWnd = m_pManager->GetPaintWindow();
    if (text.empty() || !::IsWindow(hWnd))
        return;
    // Only the latest link is kept: a second click before the post arrives replaces the URL.
    m_sActionLinkerURL = text.c_str();
    ::PostMessageW(hWnd, WM_UI_RICHEDIT_OPEN_LINK, reinterpret_cast<WPARAM>(this), 0);
}

void CRichEditUI::ForwardToParentWindow(DWORD code, void* pv)
{
    HWND hWnd = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
    if (!pv || !hWnd)
        return;
    // The services' NMHDR is filled in as if the paint window sent it, using the window's own id.
    // It is sent synchronously, so the data it points to is still there while the parent reads it.
    auto* header = static_cast<NMHDR*>(pv);
    header->hwndFrom = hWnd;
    header->idFrom = static_cast<UINT_PTR>(::GetWindowLongPtrW(hWnd, GWLP_ID));
    header->code = code;
    ::SendMessageW(hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

void CRichEditUI::OnTxNotify(DWORD iNotify, void* pv)
{
    switch (iNotify)
    {
    case EN_CHANGE:
        // The services here report changes without data; every change is a "textchanged".
        if (m_pManager)
            m_pManager->SendNotify(this, UiNotify::kTextChanged);
        break;
    case EN_LINK:
        ForwardToParentWindow(iNotify, pv);
        if (pv)
            NotifyLink(*static_cast<ENLINK*>(pv));
        break;
    case EN_MSGFILTER:
    case EN_DROPFILES:
    case EN_PROTECTED:
    case EN_STOPNOUNDO:
    case EN_SAVECLIPBOARD:
    case EN_OLEOPFAILED:
    case EN_OBJECTPOSITIONS:
    case EN_DRAGDROPDONE:
        ForwardToParentWindow(iNotify, pv);
        break;
    case EN_REQUESTRESIZE:
        if (pv && m_pManager)
        {
            // The requested rectangle is copied and its address is passed as wParam; it is valid
            // only during the SendNotify call.
            RECT requested = static_cast<REQRESIZE*>(pv)->rc;
            m_pManager->SendNotify(this, UiNotify::kRichEditRequestSize,
                                   reinterpret_cast<WPARAM>(&requested));
        }
        break;
    case EN_SELCHANGE:
        if (pv && m_pManager)
            m_pManager->SendNotify(this, UiNotify::kSelectChanged);
        break;
    default:
        break;
    }
}

void CRichEditUI::NotifyGotAccFocus()
{
    // Nothing is announced while the paint window is hidden.
    if (!m_pManager || !::IsWindowVisible(m_pManager->GetPaintWindow()))
        return;
    // When the edit sits inside a combo, the combo takes the accessible focus instead of the edit.
    if (m_pParent && m_pParent->GetInterface(UiInterface::kCombo))
    {
        m_pParent->NotifyGotAccFocus();
        return;
    }
    CContainerUI::NotifyGotAccFocus();
}

} // namespace UiKit
