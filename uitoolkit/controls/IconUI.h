#pragma once

// Draws a Windows icon inside the control: at the icon's own size scaled for the screen's DPI and
// aligned by "align" and "valign", or stretched over the whole control. The icon is handed over in
// code and stays the caller's.

#include "uitoolkit/core/ControlUI.h"

namespace UiKit
{

class CIconUI : public CControlUI
{
public:
    enum class Align
    {
        Start,
        Centre,
        End
    };

    ~CIconUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;

    // Takes the handle without owning it; nothing is repainted until the control is invalidated.
    void SetIcon(HICON hIcon);
    HICON GetIcon() const;
    Align GetHorizontalAlign() const;
    Align GetVerticalAlign() const;
    bool IsStretch() const;

    // Where the icon is drawn for the control's rectangle; false without a usable icon.
    bool IconRect(RECT& rc) const;

private:
    HICON m_hIcon = nullptr;
    Align m_vAlign = Align::Start;
    Align m_hAlign = Align::Start;
    bool m_bStretch = false;
};

} // namespace UiKit
