/*
 * Turns a native edit into a meeting-number field. The toolkit control keeps the formatting rules,
 * set through attributes and setters, in m_rules. Its native window sends each typed character and
 * each paste, with the current text and selection, to those rules, then writes back the text and
 * caret they return. Text set from elsewhere through WM_SETTEXT lets the rules pick their mode;
 * m_bApplying keeps the window's own writes out of that path.
 */
#include "options/window/controls/MeetingNumberEditUI.h"

#include "support/Clipboard.h"
#include "support/Log.h"
#include "uitoolkit/core/AttributeValues.h"

#include <windowsx.h>

#include <cwchar>

namespace UiKit
{

CMeetingNumberEditUI::CMeetingNumberEditUI()
{
    m_bFocusedImageFallsBackToHot = false;
}

LPCWSTR CMeetingNumberEditUI::GetClass() const
{
    return L"MeetingNumberEditUI";
}

LPVOID CMeetingNumberEditUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kMeetingNumberEdit) == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

void CMeetingNumberEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (wcscmp(pstrName, L"align") == 0)
    {
        // Any value containing "center" centres the native edit's text. The label still gets the
        // attribute for its own alignment, and no value turns centring off here.
        if (wcsstr(pstrValue, L"center"))
            SetCenter(true);
        CLabelUI::SetAttribute(pstrName, pstrValue);
    }
    else if (wcscmp(pstrName, L"supportvanityurl") == 0)
    {
        SetSupportVanityUrl(ParseBool(pstrValue));
    }
    else
    {
        CNativeEditUI::SetAttribute(pstrName, pstrValue);
    }
}

void CMeetingNumberEditUI::SetCenter(bool bCenter)
{
    SetWindowStyle(ES_CENTER, bCenter);
}

void CMeetingNumberEditUI::SetMeetingNumberFormatString(LPCWSTR pstrFormat)
{
    // A null format is stored as an empty one.
    m_rules.format = pstrFormat ? pstrFormat : L"";
}

void CMeetingNumberEditUI::SetSupportVanityUrl(bool bSupport)
{
    m_rules.supportVanityUrl = bSupport;
}

bool CMeetingNumberEditUI::GetSupportVanityUrl() const
{
    return m_rules.supportVanityUrl;
}

void CMeetingNumberEditUI::SetSupportShareCode(bool bSupport)
{
    m_rules.supportShareCode = bSupport;
}

bool CMeetingNumberEditUI::GetSupportShareCode() const
{
    return m_rules.supportShareCode;
}

void CMeetingNumberEditUI::SetMaxNumberLength(int length)
{
    m_rules.maxNumberLength = length;
}

void CMeetingNumberEditUI::SetDefaultMaxNumberLength(int numberLength, int urlLength)
{
    m_rules.defaultMaxNumberLength = numberLength;
    m_rules.defaultMaxUrlLength = urlLength;
}

int CMeetingNumberEditUI::GetDefaultMaxNumLen() const
{
    return m_rules.defaultMaxNumberLength;
}

int CMeetingNumberEditUI::GetDefaultMaxUrlLen() const
{
    return m_rules.defaultMaxUrlLength;
}

bool CMeetingNumberEditUI::IsVanityUrl() const
{
    return m_rules.vanityUrl;
}

void CMeetingNumberEditUI::SetPersonalLinkMarker(LPCWSTR pstrMarker)
{
    m_rules.personalLinkMarker = pstrMarker ? pstrMarker : L"";
}

CMeetingNumberText& CMeetingNumberEditUI::Rules()
{
    // Number-only fields write no separators; the style may change between focuses.
    m_rules.numberOnly = IsNumberOnly();
    return m_rules;
}

CNativeEditWnd* CMeetingNumberEditUI::MakeNativeWindow()
{
    return new CMeetingNumberEditWnd;
}

bool CMeetingNumberEditUI::ShowsPromptInNativeWindow() const
{
    return true;
}

LPCWSTR CMeetingNumberEditWnd::GetWndClassName() const
{
    return L"MeetingNumberEditWnd";
}

CMeetingNumberEditUI* CMeetingNumberEditWnd::Owner() const
{
    return static_cast<CMeetingNumberEditUI*>(m_pOwner);
}

void CMeetingNumberEditWnd::Selection(int& start, int& end) const
{
    // EM_GETSEL fills in character positions; a start equal to the end is a bare caret.
    DWORD first = 0;
    DWORD last = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
    start = static_cast<int>(first);
    end = static_cast<int>(last);
}

void CMeetingNumberEditWnd::Apply(const CMeetingNumberText::Result& result)
{
    // An unchanged result leaves the text, caret and selection as they were.
    if (!result.changed)
        return;
    // The flag is raised around the write so that the WM_SETTEXT it sends does not make the rules
    // choose their mode again for text they produced.
    m_bApplying = true;
    ::SetWindowTextW(m_hWnd, result.text.c_str());
    m_bApplying = false;
    ::SendMessageW(m_hWnd, EM_SETSEL, result.caret, result.caret);
}

void CMeetingNumberEditWnd::OnChar(wchar_t ch)
{
    int start = 0;
    int end = 0;
    Selection(start, end);
    // The rules see the whole text and the selection, so a character typed over a selection
    // replaces it.
    Apply(Owner()->Rules().Type(ReadWindowText(m_hWnd), start, end, ch));
}

void CMeetingNumberEditWnd::OnPaste()
{
    // Only Unicode text is pasted. Without it, or when reading fails, nothing changes, and the
    // native paste never runs because WM_PASTE is answered here.
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT))
        return;
    std::wstring pasted;
    if (!CClipboardText::Read(pasted))
        return;
    int start = 0;
    int end = 0;
    Selection(start, end);
    Apply(Owner()->Rules().Paste(ReadWindowText(m_hWnd), start, end, pasted));
}

void CMeetingNumberEditWnd::OnButtonUp(LPARAM lParam)
{
    CPaintManagerUI* manager = Owner()->GetManager();
    if (!manager)
        return;
    // The release point is moved from the edit's coordinates into the paint window's to find the
    // control under it. The edit's own control shows the virtual keyboard unless it is read-only;
    // another control that takes no text input hides it.
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::MapWindowPoints(m_hWnd, manager->GetPaintWindow(), &pt, 1);
    CControlUI* under = manager->FindControl(pt);
    if (under == Owner())
    {
        if (!Owner()->IsReadOnly())
            Owner()->ShowVirtualKeyboard(true, false);
    }
    else if (under && (under->GetControlFlags() & CTRLFLAG_TEXTINPUT) == 0)
    {
        under->ShowVirtualKeyboard(false, false);
    }
}

LRESULT CMeetingNumberEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Without an owner control there are no rules, so the base handling applies.
    if (!m_pOwner)
        return CNativeEditWnd::HandleMessage(uMsg, wParam, lParam);
    switch (uMsg)
    {
    case WM_KILLFOCUS:
    {
        const LRESULT lRes = PassOn(uMsg, wParam, lParam);
        if (::IsWindow(m_hWnd))
            ::ShowWindow(m_hWnd, SW_HIDE);
        return lRes;
    }
    case WM_KEYDOWN:
        if (HandleReturnKey(wParam))
            return 0;
        // The down arrow goes to the toolkit as a notification and never reaches the edit.
        if (wParam == VK_DOWN)
        {
            Notify(UiNotify::kWindowDownArrowPressed);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_LBUTTONUP:
        OnButtonUp(lParam);
        break;
    case WM_CHAR:
    {
        const wchar_t ch = static_cast<wchar_t>(wParam);
        // These three control characters go to the base handler unchanged. Every other character
        // goes through the rules and is swallowed.
        if (ch == 3 || ch == 8 || ch == 22)
            break;
        OnChar(ch);
        return 0;
    }
    case WM_PASTE:
        OnPaste();
        return 0;
    case WM_SETTEXT:
        // Text the window did not write itself lets the rules choose a mode for it; the base
        // handler then sets the text either way.
        if (lParam && !m_bApplying)
            Owner()->Rules().ChooseModeForText(reinterpret_cast<LPCWSTR>(lParam));
        break;
    default:
        break;
    }
    return CNativeEditWnd::HandleMessage(uMsg, wParam, lParam);
}

} // namespace UiKit
