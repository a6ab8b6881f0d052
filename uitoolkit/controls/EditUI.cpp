/*
 * Implements the Edit control's character filter and its native window. CEditUI keeps the list of
 * allowed characters and the prompt option, and creates a CEditWnd when a native edit is needed.
 * That window checks each typed character and each paste against the owner's list before the base
 * edit sees them, and reports the start and end of editing through notifications.
 */
#include "uitoolkit/controls/EditUI.h"

#include "support/Clipboard.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"

#include <cwchar>
#include <string>

namespace UiKit
{

namespace
{
// Copy, Backspace and Paste always reach the native edit.
bool IsEditingControlCharacter(wchar_t ch)
{
    return ch == 3 || ch == 8 || ch == 22;
}
} // namespace

LPCWSTR CEditUI::GetClass() const
{
    return L"EditUI";
}

LPVOID CEditUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kEdit) == 0)
        return this;
    return CLabelUI::GetInterface(pstrName);
}

void CEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CEditUI;
    // Names not in this table fall through to the native edit's attributes.
    static const TAttributeRule<C> kRules[] = {
        {L"showprompttextwhenfocus", [](C& c, LPCWSTR v) { c.SetShowPromptTextWhenFocus(ParseBool(v)); }},
        {L"validchars", [](C& c, LPCWSTR v) { c.SetValidChars(v); }},
    };
    if (!ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        CNativeEditUI::SetAttribute(pstrName, pstrValue);
}

void CEditUI::SetValidChars(LPCWSTR pstrValidChars)
{
    m_sValidChars = pstrValidChars;
}

CUiString CEditUI::GetValidChars() const
{
    return m_sValidChars;
}

void CEditUI::SetShowPromptTextWhenFocus(bool bShow)
{
    m_bShowPromptWhenFocus = bShow;
}

bool CEditUI::IsShowPromptTextWhenFocus() const
{
    return m_bShowPromptWhenFocus;
}

bool CEditUI::AreAllValid(LPCWSTR text) const
{
    if (m_sValidChars.IsEmpty())
        return true;
    // Each character is looked up in the list, so a text that is not null but empty always passes.
    for (LPCWSTR p = text; *p; ++p)
    {
        if (!wcschr(m_sValidChars.GetData(), *p))
            return false;
    }
    return true;
}

CNativeEditWnd* CEditUI::MakeNativeWindow()
{
    return new CEditWnd;
}

bool CEditUI::ShowsPromptInNativeWindow() const
{
    return m_bShowPromptWhenFocus;
}

LPCWSTR CEditWnd::GetWndClassName() const
{
    return L"EditWnd";
}

CEditUI* CEditWnd::Owner() const
{
    return static_cast<CEditUI*>(m_pOwner);
}

bool CEditWnd::DropsCharacter(wchar_t ch) const
{
    if (IsEditingControlCharacter(ch))
        return false;
    // The character is wrapped as a one-character string so that it gets the same check as pasted
    // text.
    const wchar_t text[2] = {ch, L'\0'};
    return !Owner()->AreAllValid(text);
}

bool CEditWnd::DropsPaste() const
{
    // Without a list every paste passes; the clipboard is read only when it offers Unicode text,
    // and a failed read lets the paste go through.
    if (Owner()->GetValidChars().IsEmpty() || !::IsClipboardFormatAvailable(CF_UNICODETEXT))
        return false;
    std::wstring pasted;
    if (!CClipboardText::Read(pasted))
        return false;
    return !Owner()->AreAllValid(pasted.c_str());
}

LRESULT CEditWnd::OnKillFocus(WPARAM wParam, LPARAM lParam)
{
    // The base edit handles the focus loss first, and the window may be gone afterwards, which is
    // why IsWindow is checked before hiding it.
    const LRESULT lRes = PassOn(WM_KILLFOCUS, wParam, lParam);
    if (::IsWindow(m_hWnd))
    {
        ::ShowWindow(m_hWnd, SW_HIDE);
        HWND parent = ::GetParent(m_hWnd);
        // Focus returns to the parent unless the parent is the window receiving focus, which
        // wParam names.
        if (parent && reinterpret_cast<HWND>(wParam) != parent)
            ::SetFocus(parent);
    }
    Notify(UiNotify::kWindowEditEnd);
    return lRes;
}

LRESULT CEditWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Without an owner there is nothing to filter or notify, so every message goes straight to the
    // base.
    if (!m_pOwner)
        return CNativeEditWnd::HandleMessage(uMsg, wParam, lParam);
    switch (uMsg)
    {
    case WM_SETFOCUS:
        Notify(UiNotify::kWindowEditStart);
        break;
    case WM_KILLFOCUS:
        return OnKillFocus(wParam, lParam);
    case WM_KEYDOWN:
        if (HandleReturnKey(wParam))
            return 0;
        break;
    case WM_CHAR:
        // Returning 0 swallows the message, so the native edit never inserts the refused character
        // or paste.
        if (DropsCharacter(static_cast<wchar_t>(wParam)))
            return 0;
        break;
    case WM_PASTE:
        if (DropsPaste())
            return 0;
        break;
    default:
        break;
    }
    return CNativeEditWnd::HandleMessage(uMsg, wParam, lParam);
}

} // namespace UiKit
