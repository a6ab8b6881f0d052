#pragma once

// The common part of the toolkit's single-line edits. While it does not have the focus such an edit is
// a painted label (its text, password characters or a grey prompt, and a state image); when it takes the
// focus a native "Edit" window is placed over its text area and does the editing. The native window is
// created at the first focus, re-initialised at every later one, hides itself when it loses the focus
// and is destroyed with the control. CEditUI (and, above the toolkit, the options window's
// CMeetingNumberEditUI) add their own character rules and notifications through their own native window
// classes.

#include "platform/atl/GdiHandles.h"
#include "uitoolkit/controls/EditLimit.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/core/WindowWnd.h"

#include <string>

namespace UiKit
{

class CNativeEditWnd;

class CNativeEditUI : public CLabelUI, public CStateImageSetters
{
public:
    CNativeEditUI();
    ~CNativeEditUI() override;

    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    void SetText(LPCWSTR pstrText) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetVisible(bool bVisible = true) override;
    void SetInternVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    void SetMaxChar(UINT uMax);
    UINT GetMaxChar() const;
    void SetReadOnly(bool bReadOnly);
    bool IsReadOnly() const;
    void SetNumberOnly(bool bNumberOnly);
    bool IsNumberOnly() const;
    // Extra styles for the native edit (ES_NUMBER, ES_CENTER), applied at its next initialisation.
    UINT GetWindowStyls() const;
    void SetPasswordMode(bool bPasswordMode);
    bool IsPasswordMode() const;
    wchar_t GetPasswordChar() const;
    // 0xFFFFFFFF keeps the system colours of the native edit.
    void SetNativeEditBkColor(DWORD dwColor);
    DWORD GetNativeEditBkColor() const;
    void SetPromptText(LPCWSTR pStrText);
    CUiString GetPromptText() const;
    // The native window while it is alive; null before the first focus.
    HWND GetEditWnd() const;
    // The native window's whole text (empty without one); for readers such as screen-reader support.
    std::wstring GetNativeText() const;
    UINT GetButtonState() const;

protected:
    friend class CNativeEditWnd;

    // A new native window object of the concrete edit's class (not yet created).
    virtual CNativeEditWnd* MakeNativeWindow() = 0;
    // The native window paints the prompt while it is empty.
    virtual bool ShowsPromptInNativeWindow() const = 0;
    void SetWindowStyle(UINT style, bool on);
    void OpenNativeWindow();
    void SelectAllInNativeWindow();
    void HideNativeWindowAndDropFocus();
    // Called by the native window: its text changed, or it is gone.
    void TakeNativeText(const std::wstring& text);
    void ForgetNativeWindow();

    CNativeEditWnd* m_pWindow = nullptr;
    UINT m_uMaxChar = 255;
    bool m_bReadOnly = false;
    bool m_bPasswordMode = false;
    wchar_t m_cPasswordChar = L'*';
    UINT m_uButtonState = 0;
    bool m_bFocusedImageFallsBackToHot = true;
    DWORD m_dwEditbkColor = 0xFFFFFFFF;
    UINT m_uWindowStyls = 0;
    CUiString m_sPromptText;
};

class CNativeEditWnd : public CWindowWnd
{
public:
    CNativeEditWnd() = default;

    // Creates (first time) or re-initialises the window over the owner's text area and gives it the
    // focus. False when the window could not be created.
    bool OpenForOwner(CNativeEditUI* pOwner);
    RECT ComputeEditRect() const;
    bool IsInitialised() const { return m_bInit; }

protected:
    friend class CNativeEditUI;

    LPCWSTR GetSuperClassName() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

    // The system edit's own handling.
    LRESULT PassOn(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void Notify(LPCWSTR type);
    // WM_KEYDOWN of Return: "return", kept from the native edit.
    bool HandleReturnKey(WPARAM key);

    CNativeEditUI* m_pOwner = nullptr;

private:
    LRESULT PaintPrompt(UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnReflectedCommand(WPARAM wParam);
    LRESULT OnReflectedColor(HDC hDC);
    HFONT OwnerFont() const;
    // The room typed or pasted text has left under the window's limit.
    size_t RoomForInput() const;
    // Pastes the clipboard's text cut between characters when it does not fit; false when the system
    // edit pastes it itself.
    bool PasteWholeCharacters();

    CBrushHandle m_brush;
    CTypedCharacterGate m_typedGate;
    bool m_bInit = false;
};

// The whole text of a window, read at its real length.
std::wstring ReadWindowText(HWND hWnd);
// 0xAARRGGBB to the Windows 0x00BBGGRR form.
COLORREF ToColorRef(DWORD argb);

} // namespace UiKit
