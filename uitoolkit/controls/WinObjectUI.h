#pragma once

// Holds an ordinary Windows child window in a layout as if it were a toolkit control: the window follows
// the control's position, visibility and enabled state, takes the keyboard focus when the control gets
// the toolkit focus, and its text is the control's text. Like a toolkit control, the window shows only
// the part its containers show: scrolled out of a container that scrolls within the window, it is cut
// off there (hidden when nothing of it shows), never painted over the controls around that container. The window stays its creator's: the control
// never creates or destroys it. While attached, the window's property "UI_WinObjectPtr_Prop" holds the
// control, for code that has only the window handle.

#include "uitoolkit/core/ControlUI.h"

namespace UiKit
{

class CWinObjectUI : public CControlUI
{
public:
    static constexpr const wchar_t* kControlProperty = L"UI_WinObjectPtr_Prop";

    ~CWinObjectUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    CUiString GetText() const override;
    // Sets the hosted window's text; the control keeps none of its own.
    void SetText(LPCWSTR pstrText) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    // Shows or hides the hosted window with the control itself; hiding a container that holds the
    // control leaves the window as it is.
    void SetVisible(bool bVisible = true) override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    void SetWinObject(HWND hWnd);
    HWND GetWinObject() const;

private:
    // The hosted window when it still exists, else null.
    HWND LiveWindow() const;
    // Cuts the window to the part of the control its containers show.
    void ClipToShownPart(HWND hWnd);

    // Whether the window was hidden because nothing of it shows, and whether it was cut.
    bool m_bClippedAway = false;
    bool m_bCut = false;

    HWND m_hWinObject = nullptr;
};

} // namespace UiKit
