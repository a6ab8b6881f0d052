#pragma once

// A button and an option that carry a count bubble: a small badge with a short text (a number of
// unread items) drawn over the control's top-right area after the control itself, as a red pill or a
// skin image with the text centred in it. The button can also show the bubble text alone.

#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/core/HighDpi.h"

namespace UiKit
{

// The bubble's settings and drawing, shared by the bubble button and option.
class CBubbleBadge
{
public:
    CBubbleBadge();

    // Draws the bubble of `owner`; minWidth is the lower bound of its width in pixels.
    void Draw(CControlUI& owner, HDC hDC, const RECT& rcPaint, int minWidth);
    // The bubble's box in the window for `owner`'s rectangle and a measured text width.
    RECT BubbleBox(const RECT& rcItem, int width) const;
    // Width of the bubble in pixels for `owner` (its text measured as that many eights).
    int BubbleWidth(CControlUI& owner, HDC hDC, int minWidth) const;
    // Takes a rectangle in pixels; false when it is the one held.
    bool SetRect(const RECT& pixels);

    int font = -1;
    DWORD textColor = 0xFF000000;
    CUiString bkImage;
    CUiString text;
    bool onlyText = false;
    UINT textStyle = DT_SINGLELINE | DT_NOPREFIX;
    RECT rect = {0, 0, 0, 0}; // pixels, relative to the control's top-left corner

private:
    void DrawPill(HDC hDC, const RECT& box) const;
    void DrawImageBubble(CControlUI& owner, HDC hDC, const RECT& box);
};

// What the bubble button and option share: the bubble's setters, its markup attributes and painting it
// after the control.
template <class TBase> class TBubbleControl : public TBase
{
public:
    // The bubble's markup attributes, which both controls know.
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override
    {
        CControlUI::DoPaint(hDC, rcPaint);
        DrawBubble(hDC, rcPaint);
    }
    void DrawBubble(HDC hDC, const RECT& rcPaint) { m_badge.Draw(*this, hDC, rcPaint, BubbleMinWidth()); }

    void SetBubbleText(LPCWSTR pstrText) { Store(m_badge.text, CUiString(pstrText)); }
    LPCWSTR GetBubbleText() const { return m_badge.text; }
    void SetBubbleFont(int index) { Store(m_badge.font, index); }
    int GetBubbleFont() const { return m_badge.font; }
    void SetBubbleTextColor(DWORD dwColor) { Store(m_badge.textColor, dwColor); }
    DWORD GetBubbleTextColor() const { return m_badge.textColor; }
    void SetBubbleBkImage(LPCWSTR pStrImage) { Store(m_badge.bkImage, CUiString(pStrImage)); }
    LPCWSTR GetBubbleBkImage() const { return m_badge.bkImage; }
    // Logical units unless bPixels; an unchanged rectangle does not repaint.
    void SetBubbleRect(RECT rc, bool bPixels = false)
    {
        if (m_badge.SetRect(bPixels ? rc : CHighDpi::ToPixel(rc)))
            this->Invalidate();
    }
    RECT GetBubbleRect() const { return m_badge.rect; }

protected:
    virtual int BubbleMinWidth() const = 0;

    CBubbleBadge m_badge;

private:
    template <class T> void Store(T& field, const T& value)
    {
        field = value;
        this->Invalidate();
    }
};

extern template void TBubbleControl<CButtonUI>::SetAttribute(LPCWSTR, LPCWSTR);
extern template void TBubbleControl<COptionUI>::SetAttribute(LPCWSTR, LPCWSTR);

class CBubbleButtonUI : public TBubbleControl<CButtonUI>
{
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    // Draws the bubble text alone in the bubble rectangle, without background.
    void SetOnlyDisplayBubbleText(bool bOnly);
    UINT GetBubbleTextStyle() const;

protected:
    int BubbleMinWidth() const override;
};

class CBubbleOptionUI : public TBubbleControl<COptionUI>
{
public:
    CBubbleOptionUI();

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;

    void SetBubbleMinWidth(int width, bool bPixels = false);
    int GetBubbleMinWidth() const;

protected:
    int BubbleMinWidth() const override;

private:
    int m_nBubbleMinWidth;
};

} // namespace UiKit
