/*
 * Implements an edit that paints its text as a label and, on focus, lays a subclassed system
 * "Edit" window over its padded text area to do the editing. CNativeEditUI holds the settings
 * (limit, read-only, password, styles, colours, prompt) and sends each one to the native window
 * when one exists; CNativeEditWnd reads them all back in OpenForOwner, which runs at every focus.
 * Edited text comes back through reflected EN_CHANGE into TakeNativeText. The window object ends
 * in OnFinalMessage, which clears the owner's m_pWindow before deleting itself. Many steps check
 * alive tokens or watches because notifications sent in the middle of a call may destroy either
 * object.
 */
#include "uitoolkit/controls/NativeEditUI.h"

#include "support/Clipboard.h"
#include "support/Log.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <cwchar>
#include <vector>

namespace UiKit
{

namespace
{
const DWORD kPromptColor = 0x808080;
const DWORD kSystemColors = 0xFFFFFFFF;
} // namespace

// Sizes the buffer from GetWindowTextLengthW plus one for the terminator, then builds the string
// from the count actually copied, so a text that shrank between the two calls is not padded; an
// invalid window or a zero length gives an empty string.
std::wstring ReadWindowText(HWND hWnd)
{
    if (!::IsWindow(hWnd))
        return std::wstring();
    const int length = ::GetWindowTextLengthW(hWnd);
    if (length <= 0)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    const int read = ::GetWindowTextW(hWnd, buffer.data(), length + 1);
    return std::wstring(buffer.data(), read > 0 ? static_cast<size_t>(read) : 0);
}

COLORREF ToColorRef(DWORD argb)
{
    // Drops the alpha byte and swaps red and blue: 0xFF112233 gives red 0x11, green 0x22, blue
    // 0x33, that is COLORREF 0x00332211.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// ----- the control ---------------------------------------------------------------------------------

CNativeEditUI::CNativeEditUI() : CStateImageSetters(static_cast<CControlUI&>(*this))
{
    // Default inner padding; ComputeEditRect subtracts it from the control's position to place the
    // native window.
    SetTextPadding(RECT{4, 3, 4, 3});
    SetBkColor(0xFFFFFFFF);
}

CNativeEditUI::~CNativeEditUI()
{
    if (!m_pWindow)
        return;
    CNativeEditWnd* window = m_pWindow;
    if (::IsWindow(window->GetHWND()))
    {
        // OnFinalMessage deletes the object; it must not reach back into this half-destroyed control.
        window->m_pOwner = nullptr;
        ::DestroyWindow(window->GetHWND());
    }
    else if (window->IsFinalMessagePending())
    {
        // Destroyed from inside one of its own messages (a handler of "return" closed the window): the
        // object ends itself once that message returns.
        window->m_pOwner = nullptr;
    }
    else
    {
        // No live HWND and no final message pending: nothing else will free the object, so it is
        // deleted here.
        delete window;
    }
    m_pWindow = nullptr;
}

CAccProxyObject* CNativeEditUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccEditProxy>(this);
}

UINT CNativeEditUI::GetControlFlags() const
{
    // A disabled edit reports the label's flags; an enabled one replaces them entirely, setting
    // tab stop, cursor and text input together.
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    return CTRLFLAG_TABSTOP | CTRLFLAG_SETCURSOR | CTRLFLAG_TEXTINPUT;
}

void CNativeEditUI::SetText(LPCWSTR pstrText)
{
    // The label text is stored first so m_sText holds the value written to the native window,
    // whose own change handling may then read it back.
    CLabelUI::SetText(pstrText);
    if (HWND hWnd = GetEditWnd())
        ::SetWindowTextW(hWnd, m_sText);
    Invalidate();
}

void CNativeEditUI::SetPos(RECT rc, bool bPixels)
{
    CLabelUI::SetPos(rc, bPixels);
    if (HWND hWnd = GetEditWnd())
    {
        // The native window follows the control: its rectangle is recomputed from the new
        // position, the padding and the font height.
        const RECT rcEdit = m_pWindow->ComputeEditRect();
        ::SetWindowPos(hWnd, nullptr, rcEdit.left, rcEdit.top, rcEdit.right - rcEdit.left,
                       rcEdit.bottom - rcEdit.top, SWP_NOACTIVATE | SWP_NOZORDER);
    }
}

void CNativeEditUI::HideNativeWindowAndDropFocus()
{
    if (HWND hWnd = GetEditWnd())
    {
        ::ShowWindow(hWnd, SW_HIDE);
        // Also clears the manager's focus, so the control does not stay focused while its editor
        // is hidden.
        if (m_pManager)
            m_pManager->SetFocus(nullptr);
    }
}

void CNativeEditUI::SetVisible(bool bVisible)
{
    CLabelUI::SetVisible(bVisible);
    // Tests IsVisible after the base call rather than bVisible, so the editor is hidden only when
    // the control really ended up invisible.
    if (!IsVisible())
        HideNativeWindowAndDropFocus();
}

void CNativeEditUI::SetInternVisible(bool bVisible)
{
    // The container's internal visibility is not recorded: the edit keeps its own flags.
    if (!bVisible)
        HideNativeWindowAndDropFocus();
}

void CNativeEditUI::SetEnabled(bool bEnable)
{
    CLabelUI::SetEnabled(bEnable);
    // A disabled edit drops any tracked hot state, so its state image is drawn from state 0.
    if (!IsEnabled())
        m_uButtonState = 0;
}

void CNativeEditUI::OpenNativeWindow()
{
    // The window object is reused across focuses; only the first focus asks the concrete class for
    // a new one. It is stored before opening so that OnFinalMessage can clear m_pWindow if opening
    // fails.
    CNativeEditWnd* window = m_pWindow ? m_pWindow : MakeNativeWindow();
    m_pWindow = window;
    // Taken before opening because OpenForOwner sends notifications whose handlers may delete this
    // control; once it is dead no member may be touched.
    const CAliveToken alive = AliveToken();
    if (window->OpenForOwner(this) || !alive.IsAlive())
        return;
    // A window that failed after it began deleted itself and cleared m_pWindow (OnFinalMessage).
    if (m_pWindow == window && !::IsWindow(window->GetHWND()))
    {
        // Creation failed without reaching a final message, so the object is still owned here and
        // freed.
        delete window;
        m_pWindow = nullptr;
    }
}

void CNativeEditUI::SelectAllInNativeWindow()
{
    HWND hWnd = GetEditWnd();
    if (!hWnd)
        return;
    // Uses m_sText, which TakeNativeText keeps in step with the window; an empty text selects 0 to
    // 1.
    const int length = m_sText.GetLength();
    ::SendMessageW(hWnd, EM_SETSEL, 0, length == 0 ? 1 : length);
}

void CNativeEditUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled(event))
        return;
    if (event.Type == UIEVT_SETCURSOR && IsEnabled())
    {
        ::SetCursor(::LoadCursorW(nullptr, IDC_IBEAM));
        return;
    }
    // Moving the focus and opening the native window report the focus and the text: the handlers may
    // take the edit away.
    const CControlWatch watch(this);
    // On a window resize with an open editor, asks the manager to focus this control again; the
    // watch catches a handler that removed it.
    if (event.Type == UIEVT_WINDOWSIZE && m_pWindow && m_pManager)
    {
        m_pManager->SetFocusNeeded(this);
        if (!watch.Holds())
            return;
    }
    // Wheel events are swallowed while a native window object exists, so they do not reach the
    // label's handling.
    if (event.Type == UIEVT_SCROLLWHEEL && m_pWindow)
        return;
    if (event.Type == UIEVT_SETFOCUS && IsEnabled())
    {
        OpenNativeWindow();
        if (!watch.Holds())
            return;
        Invalidate();
    }
    if (event.Type == UIEVT_KILLFOCUS && IsEnabled())
        Invalidate();
    // These end here without reaching hot tracking or the label's handling.
    if (event.Type == UIEVT_MOUSEMOVE || event.Type == UIEVT_BUTTONUP || event.Type == UIEVT_CONTEXTMENU)
        return;
    if (TrackHotState(*this, event, m_uButtonState))
        return;
    if (event.Type == UIEVT_BUTTONDOWN || event.Type == UIEVT_RBUTTONDOWN || event.Type == UIEVT_DBLCLICK)
    {
        if (!IsEnabled())
            return;
        if (m_pManager)
            m_pManager->ReleaseCapture();
        // Tested before OpenNativeWindow, which may run handlers; only a click inside the
        // control's rectangle selects all the text.
        const bool inside = ::PtInRect(&m_rcItem, event.ptMouse) != FALSE;
        // A focused control re-opens (repositions and re-initialises) its editor before selecting;
        // an unfocused one selects only when an editor object already exists.
        if (IsFocused())
        {
            OpenNativeWindow();
            if (inside && watch.Holds())
                SelectAllInNativeWindow();
        }
        else if (m_pWindow)
        {
            SelectAllInNativeWindow();
        }
        return;
    }
    CLabelUI::DoEvent(event);
}

void CNativeEditUI::SetMaxChar(UINT uMax)
{
    m_uMaxChar = uMax;
    // Sent to a live editor at once; otherwise OpenForOwner applies it at the next focus.
    if (HWND hWnd = GetEditWnd())
        ::SendMessageW(hWnd, EM_LIMITTEXT, m_uMaxChar, 0);
}

UINT CNativeEditUI::GetMaxChar() const
{
    return m_uMaxChar;
}

void CNativeEditUI::SetReadOnly(bool bReadOnly)
{
    // An unchanged value returns early: no message and no repaint.
    if (m_bReadOnly == bReadOnly)
        return;
    m_bReadOnly = bReadOnly;
    if (HWND hWnd = GetEditWnd())
        ::SendMessageW(hWnd, EM_SETREADONLY, m_bReadOnly, 0);
    Invalidate();
}

bool CNativeEditUI::IsReadOnly() const
{
    return m_bReadOnly;
}

void CNativeEditUI::SetWindowStyle(UINT style, bool on)
{
    // Only records the bits. OpenForOwner ORs them into the existing style, so clearing a bit here
    // does not take it off a window already created.
    m_uWindowStyls = on ? (m_uWindowStyls | style) : (m_uWindowStyls & ~style);
}

void CNativeEditUI::SetNumberOnly(bool bNumberOnly)
{
    SetWindowStyle(ES_NUMBER, bNumberOnly);
}

bool CNativeEditUI::IsNumberOnly() const
{
    return (m_uWindowStyls & ES_NUMBER) != 0;
}

UINT CNativeEditUI::GetWindowStyls() const
{
    return m_uWindowStyls;
}

void CNativeEditUI::SetPasswordMode(bool bPasswordMode)
{
    if (m_bPasswordMode == bPasswordMode)
        return;
    m_bPasswordMode = bPasswordMode;
    // Only repaints the label; the native window gets its password character in OpenForOwner.
    Invalidate();
}

bool CNativeEditUI::IsPasswordMode() const
{
    return m_bPasswordMode;
}

wchar_t CNativeEditUI::GetPasswordChar() const
{
    return m_cPasswordChar;
}

void CNativeEditUI::SetNativeEditBkColor(DWORD dwColor)
{
    m_dwEditbkColor = dwColor;
}

DWORD CNativeEditUI::GetNativeEditBkColor() const
{
    return m_dwEditbkColor;
}

void CNativeEditUI::SetPromptText(LPCWSTR pStrText)
{
    m_sPromptText = pStrText;
    Invalidate();
}

CUiString CNativeEditUI::GetPromptText() const
{
    return m_sPromptText;
}

HWND CNativeEditUI::GetEditWnd() const
{
    // Null before the first focus, and also when the object still exists but its HWND has been
    // destroyed.
    if (!m_pWindow || !::IsWindow(m_pWindow->GetHWND()))
        return nullptr;
    return m_pWindow->GetHWND();
}

std::wstring CNativeEditUI::GetNativeText() const
{
    return ReadWindowText(GetEditWnd());
}

UINT CNativeEditUI::GetButtonState() const
{
    return m_uButtonState;
}

void CNativeEditUI::TakeNativeText(const std::wstring& text)
{
    // Updates the label's text without calling SetText, which would write it back into the window
    // that just reported it.
    m_sText = text.c_str();
}

void CNativeEditUI::ForgetNativeWindow()
{
    // Called from OnFinalMessage just before the window object deletes itself; the repaint lets
    // the control draw as a label again.
    Invalidate();
    m_pWindow = nullptr;
}

void CNativeEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CNativeEditUI;
    // The names listed here are tried first, then the state images, then the label. maxchar is
    // parsed base 10 with wcstol, so a non-numeric value gives 0.
    static const TAttributeRule<C> kRules[] = {
        {L"readonly", [](C& c, LPCWSTR v) { c.SetReadOnly(ParseBool(v)); }},
        {L"numberonly", [](C& c, LPCWSTR v) { c.SetNumberOnly(ParseBool(v)); }},
        {L"password", [](C& c, LPCWSTR v) { c.SetPasswordMode(ParseBool(v)); }},
        {L"maxchar", [](C& c, LPCWSTR v) { c.SetMaxChar(static_cast<UINT>(wcstol(v, nullptr, 10))); }},
        {L"nativebkcolor", [](C& c, LPCWSTR v) { c.SetNativeEditBkColor(ParseColor(v)); }},
        {L"prompttext", [](C& c, LPCWSTR v) { c.SetPromptText(v); }},
    };
    if (ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        return;
    if (m_images.SetFromAttribute(pstrName, pstrValue))
        Invalidate();
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

SIZE CNativeEditUI::EstimateSize(SIZE)
{
    return EstimateWithMargin(6);
}

void CNativeEditUI::PaintStatusImage(HDC hDC)
{
    m_images.PaintStatus(*this, hDC, m_uButtonState, m_bFocusedImageFallsBackToHot);
}

void CNativeEditUI::PaintText(HDC hDC)
{
    TakeDefaultColors();
    if (!m_pManager)
        return;
    RECT rc = TextRect();
    // An empty text shows the prompt, if any, in the prompt colour whether or not the edit is
    // enabled.
    if (m_sText.IsEmpty())
    {
        if (!m_sPromptText.IsEmpty())
            CRenderEngine::DrawTextW(hDC, m_pManager, rc, m_sPromptText, kPromptColor, m_iFont,
                                     m_uTextStyle | DT_SINGLELINE, true);
        return;
    }
    CUiString shown = m_sText;
    // Password mode draws one m_cPasswordChar per character, stepping with CharNextW rather than
    // per UTF-16 unit: "ab" gives "**".
    if (m_bPasswordMode)
    {
        shown.Empty();
        for (LPCWSTR p = m_sText.GetData(); *p; p = ::CharNextW(p))
            shown += m_cPasswordChar;
    }
    // The text colour depends on the enabled state; both draws force DT_SINGLELINE.
    CRenderEngine::DrawTextW(hDC, m_pManager, rc, shown, IsEnabled() ? m_dwTextColor : m_dwDisabledTextColor,
                             m_iFont, m_uTextStyle | DT_SINGLELINE, true);
}

// ----- the native window ---------------------------------------------------------------------------

LPCWSTR CNativeEditWnd::GetSuperClassName() const
{
    return L"Edit";
}

RECT CNativeEditWnd::ComputeEditRect() const
{
    // Starts from the control's rectangle minus the padding. When the font height is known and
    // smaller than that box, a strip exactly one line high is centred: top 10, bottom 40 and
    // height 16 give top 10+(40-10-16)/2=17 and bottom 33.
    RECT rc = m_pOwner->GetPos();
    const RECT padding = m_pOwner->GetTextPadding(true);
    rc.left += padding.left;
    rc.top += padding.top;
    rc.right -= padding.right;
    rc.bottom -= padding.bottom;
    CPaintManagerUI* manager = m_pOwner->GetManager();
    const TFontInfo* font = manager ? manager->GetFontInfo(m_pOwner->GetFont()) : nullptr;
    const LONG textHeight = font ? font->tm.tmHeight : 0;
    if (textHeight > 0 && textHeight < rc.bottom - rc.top)
    {
        rc.top += (rc.bottom - rc.top - textHeight) / 2;
        rc.bottom = rc.top + textHeight;
    }
    return rc;
}

HFONT CNativeEditWnd::OwnerFont() const
{
    CPaintManagerUI* manager = m_pOwner->GetManager();
    const int index = m_pOwner->GetFont();
    // Font index -1, or an index without a font, falls back to the manager's default font.
    HFONT font = index == -1 ? nullptr : manager->GetFont(index);
    return font ? font : manager->GetDefaultFontInfo()->hFont;
}

bool CNativeEditWnd::OpenForOwner(CNativeEditUI* pOwner)
{
    CAutoFunTrace trace(L"CNativeEditWnd::OpenForOwner");
    // Stored before the manager check, so even a failed open leaves m_pOwner set for HandleMessage
    // and OnFinalMessage.
    m_pOwner = pOwner;
    CPaintManagerUI* manager = pOwner->GetManager();
    if (!manager)
        return false;
    const RECT rcPos = ComputeEditRect();
    // ES_PASSWORD takes effect only at creation; a reused window is moved and shown instead, and
    // its password character is set by message below.
    DWORD style = WS_CHILD | ES_AUTOHSCROLL;
    if (pOwner->IsPasswordMode())
        style |= ES_PASSWORD;
    if (::IsWindow(m_hWnd))
    {
        ::SetWindowPos(m_hWnd, nullptr, rcPos.left, rcPos.top, rcPos.right - rcPos.left, rcPos.bottom - rcPos.top,
                       SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
    }
    else if (!Create(manager->GetPaintWindow(), nullptr, style, 0, CHighDpi::ToLogic(rcPos)))
    {
        return false;
    }
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(OwnerFont()), TRUE);
    ::SendMessageW(m_hWnd, EM_LIMITTEXT, pOwner->GetMaxChar(), 0);
    // Also cleared, so that an edit taken out of password mode shows its text again.
    ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, pOwner->IsPasswordMode() ? pOwner->GetPasswordChar() : 0, 0);
    // The text and the focus are reported ("textchanged", "win_edit_start"): a handler may take the
    // edit away, and this window (which then ends at once) with it.
    const CAliveToken self = AliveToken();
    const CAliveToken owner = pOwner->AliveToken();
    ::SetWindowTextW(m_hWnd, pOwner->GetText());
    if (!self.IsAlive() || !owner.IsAlive())
        return false;
    ::SendMessageW(m_hWnd, EM_SETMODIFY, FALSE, 0);
    ::SendMessageW(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
    ::EnableWindow(m_hWnd, pOwner->IsEnabled());
    ::SendMessageW(m_hWnd, EM_SETREADONLY, pOwner->IsReadOnly(), 0);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, ::GetWindowLongW(m_hWnd, GWL_STYLE) | pOwner->GetWindowStyls());
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    ::SetFocus(m_hWnd);
    // SetFocus may run focus notifications, so both objects are checked again before the open
    // counts as done.
    if (!self.IsAlive() || !owner.IsAlive())
        return false;
    // m_bInit is false only while the first open sets its text, so that text is not reported
    // through EN_CHANGE; it stays true afterwards, so later opens report the text they set.
    m_bInit = true;
    return true;
}

LRESULT CNativeEditWnd::PassOn(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CNativeEditWnd::Notify(LPCWSTR type)
{
    if (m_pOwner && m_pOwner->GetManager())
        m_pOwner->GetManager()->SendNotify(m_pOwner, type);
}

bool CNativeEditWnd::HandleReturnKey(WPARAM key)
{
    if (key != VK_RETURN)
        return false;
    // True means Return was reported as the "return" notification.
    Notify(UiNotify::kReturn);
    return true;
}

LRESULT CNativeEditWnd::PaintPrompt(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Lets the system edit paint first. It then fills the client area with the reflected colour
    // brush if one exists, else the class brush, else the system window colour, and draws the
    // prompt on top.
    const LRESULT lRes = PassOn(uMsg, wParam, lParam);
    CPaintManagerUI* manager = m_pOwner->GetManager();
    if (!manager)
        return lRes;
    HDC hDC = ::GetDC(m_hWnd);
    if (!hDC)
        return lRes;
    RECT rc = {};
    ::GetClientRect(m_hWnd, &rc);
    HBRUSH brush = reinterpret_cast<HBRUSH>(::GetClassLongPtrW(m_hWnd, GCLP_HBRBACKGROUND));
    if (m_brush)
        brush = m_brush.Get();
    ::FillRect(hDC, &rc, brush ? brush : ::GetSysColorBrush(COLOR_WINDOW));
    CRenderEngine::DrawTextW(hDC, manager, rc, m_pOwner->GetPromptText(), kPromptColor, m_pOwner->GetFont(),
                             m_pOwner->GetTextStyle() | DT_SINGLELINE, true);
    ::ReleaseDC(m_hWnd, hDC);
    return lRes;
}

LRESULT CNativeEditWnd::OnReflectedCommand(WPARAM wParam)
{
    // EN_CHANGE copies the window text into the owner and reports it, but only once initialised.
    // EN_UPDATE invalidates the whole client area without erasing, so the prompt check in WM_PAINT
    // runs again as the text empties or fills.
    const WORD code = HIWORD(wParam);
    if (code == EN_CHANGE)
    {
        if (m_bInit && m_pOwner)
        {
            m_pOwner->TakeNativeText(ReadWindowText(m_hWnd));
            Notify(UiNotify::kTextChanged);
        }
    }
    else if (code == EN_UPDATE)
    {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT CNativeEditWnd::OnReflectedColor(HDC hDC)
{
    // With the system-colour value no brush is returned and the colours are left alone.
    if (m_pOwner->GetNativeEditBkColor() == kSystemColors)
        return 0;
    ::SetBkMode(hDC, TRANSPARENT);
    ::SetTextColor(hDC, ToColorRef(m_pOwner->GetTextColor()));
    // A new brush is made for each colour message; Reset replaces the one held before, so only one
    // is kept at a time.
    m_brush.Reset(::CreateSolidBrush(ToColorRef(m_pOwner->GetNativeEditBkColor())));
    return reinterpret_cast<LRESULT>(m_brush.Get());
}

LRESULT CNativeEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Once the owner is detached, every message goes straight to the system edit.
    if (!m_pOwner)
        return PassOn(uMsg, wParam, lParam);
    switch (uMsg)
    {
    case WM_PAINT:
        // The native window paints the prompt only when the concrete class asks for it, the window
        // is empty and a prompt is set.
        if (m_pOwner->ShowsPromptInNativeWindow() && ::GetWindowTextLengthW(m_hWnd) == 0 &&
            !m_pOwner->GetPromptText().IsEmpty())
            return PaintPrompt(uMsg, wParam, lParam);
        break;
    case WM_CHAR:
        // A typed character that the gate rejects for the remaining room is dropped before the
        // system edit sees it.
        if (m_typedGate.Drops(static_cast<wchar_t>(wParam), RoomForInput()))
            return 0;
        break;
    case WM_PASTE:
        if (PasteWholeCharacters())
            return 0;
        break;
    case UI_REFLECT_BASE + WM_COMMAND:
        return OnReflectedCommand(wParam);
    case UI_REFLECT_BASE + WM_CTLCOLOREDIT:
    case UI_REFLECT_BASE + WM_CTLCOLORSTATIC:
        return OnReflectedColor(reinterpret_cast<HDC>(wParam));
    default:
        break;
    }
    return PassOn(uMsg, wParam, lParam);
}

size_t CNativeEditWnd::RoomForInput() const
{
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const long limit = static_cast<long>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0));
    // The selection will be replaced, so its length is passed as well: limit 10, text length 8 and
    // 3 selected give RoomLeft(10, 8, 3).
    return RoomLeft(limit, ::GetWindowTextLengthW(m_hWnd), static_cast<long>(end - start));
}

bool CNativeEditWnd::PasteWholeCharacters()
{
    // Returning false lets the system edit paste normally: when read-only, when there is no
    // Unicode text, when the clipboard cannot be read, or when the text fits.
    if ((::GetWindowLongW(m_hWnd, GWL_STYLE) & ES_READONLY) || !::IsClipboardFormatAvailable(CF_UNICODETEXT))
        return false;
    std::wstring pasted;
    if (!CClipboardText::Read(pasted))
        return false;
    // A single-line edit takes the first line, as its own paste does.
    if ((::GetWindowLongW(m_hWnd, GWL_STYLE) & ES_MULTILINE) == 0)
        pasted = pasted.substr(0, pasted.find_first_of(L"\r\n"));
    const size_t room = RoomForInput();
    if (pasted.size() <= room)
        return false;
    ::SendMessageW(m_hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WholeCharactersOf(pasted, room).c_str()));
    return true;
}

void CNativeEditWnd::OnFinalMessage(HWND)
{
    // Releases the brush and detaches from the owner, which repaints and clears m_pWindow; after
    // delete nothing may touch the object.
    m_brush.Reset();
    if (m_pOwner)
        m_pOwner->ForgetNativeWindow();
    delete this;
}

} // namespace UiKit
