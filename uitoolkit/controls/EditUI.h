#pragma once

// The toolkit's single-line text box (markup element "Edit"): a painted label while unfocused and a
// native edit window over it while focused (see NativeEditUI.h). It can limit typing and pasting to a
// set of characters, show its prompt inside the focused native edit, and reports "win_edit_start",
// "win_edit_end", "textchanged" and "return".

#include "uitoolkit/controls/NativeEditUI.h"

namespace UiKit
{

class CEditUI : public CNativeEditUI
{
public:
    CEditUI() = default;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // When not empty, the only characters that typing and pasting may enter.
    void SetValidChars(LPCWSTR pstrValidChars);
    CUiString GetValidChars() const;
    void SetShowPromptTextWhenFocus(bool bShow);
    bool IsShowPromptTextWhenFocus() const;
    // True when every character of the text is allowed (always, without a list).
    bool AreAllValid(LPCWSTR text) const;

protected:
    CNativeEditWnd* MakeNativeWindow() override;
    bool ShowsPromptInNativeWindow() const override;

private:
    bool m_bShowPromptWhenFocus = false;
    CUiString m_sValidChars;
};

// The native window of CEditUI: class "EditWnd", a superclass of "Edit".
class CEditWnd : public CNativeEditWnd
{
protected:
    LPCWSTR GetWndClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    CEditUI* Owner() const;
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam);
    bool DropsCharacter(wchar_t ch) const;
    bool DropsPaste() const;
};

} // namespace UiKit
