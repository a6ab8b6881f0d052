/*
 * Implements three list rows that share list-wide drawing settings through the row state's list
 * info. The plain element handles activation and forwarding; the label element adds pointer
 * handling, a height from the list font and a width from measured text. The text element keeps one
 * string per column, draws each inside the header's column rectangle and, for marked-up text,
 * collects link rectangles and texts during painting. Link hit testing, the hand cursor and link
 * notifications use those collected links, so they follow the most recent paint.
 */
#include "uitoolkit/controls/ListElementUI.h"

#include "uitoolkit/controls/AccListProxies.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"

#include <algorithm>
#include <cwchar>

namespace UiKit
{

// --- CListElementUI ------------------------------------------------------------------------------------

LPCWSTR CListElementUI::GetClass() const
{
    return L"ListElementUI";
}

CAccProxyObject* CListElementUI::GetAccProxyObject()
{
    // Drop-list rows get a different proxy type than rows of an ordinary list.
    if (m_row.IsUseInComboBox())
        return m_accProxy.Provide<CAccDropListItemProxy>(this);
    return m_accProxy.Provide<CAccListItemProxy>(this);
}

LPVOID CListElementUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kListElement) == 0)
        return static_cast<CListElementUI*>(this);
    return CListRowUI<CControlUI>::GetInterface(pstrName);
}

void CListElementUI::DoEvent(TEventUI& event)
{
    // Activation is skipped only for mouse events while the mouse is disabled; other events still
    // reach it.
    if ((IsMouseEnabled() || !IsMouseEvent(event)) && m_row.DoActivationEvent(event))
        return;
    if (!m_row.ForwardToOwner(event))
        CControlUI::DoEvent(event);
}

void CListElementUI::DrawItemBk(HDC hDC, const RECT& rcItem)
{
    m_row.DrawItemBk(hDC, rcItem, 1);
}

// --- CListLabelElementUI -------------------------------------------------------------------------------

LPCWSTR CListLabelElementUI::GetClass() const
{
    return L"ListLabelElementUI";
}

LPVOID CListLabelElementUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kListLabelElement) == 0)
        return static_cast<CListLabelElementUI*>(this);
    return CListElementUI::GetInterface(pstrName);
}

void CListLabelElementUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabledTo<CListElementUI>(m_row.GetOwner(), event))
        return;
    if (m_row.DoPointerEvent(event))
        return;
    CListElementUI::DoEvent(event);
}

int CListLabelElementUI::EstimateRowHeight()
{
    const TListInfoUI* info = m_row.GetInfo();
    if (!m_pManager || !info)
        return 0;
    const TFontInfo* font = m_pManager->GetFontInfo(info->nFont);
    // For example, tmHeight 16 with ToPixel(8) giving 8 and padding 2 and 2 gives a 28-pixel row.
    return font->tm.tmHeight + CHighDpi::ToPixel(8) + info->rcTextPadding.top + info->rcTextPadding.bottom;
}

SIZE CListLabelElementUI::EstimateSize(SIZE)
{
    const TListInfoUI* info = m_row.GetInfo();
    if (!info)
        return SIZE{0, 0};
    SIZE size = m_cxyFixed;
    if (size.cy == 0)
        size.cy = EstimateRowHeight();
    if (size.cx == 0 && m_pManager)
    {
        // Alignment bits are cleared and single line forced for measuring only; the 9999 bound
        // keeps the text on one line.
        const UINT style = (info->uTextStyle & ~(DT_CENTER | DT_RIGHT)) | DT_CALCRECT | DT_SINGLELINE;
        RECT rcText = {0, 0, 9999, size.cy};
        if (info->bShowHtml)
        {
            int links = 0;
            CRenderEngine::DrawHtmlText(m_pManager->GetPaintDC(), m_pManager, rcText, m_sText, 0, nullptr, nullptr,
                                        links, style);
        }
        else
        {
            CRenderEngine::DrawTextW(m_pManager->GetPaintDC(), m_pManager, rcText, m_sText, 0, info->nFont, style,
                                     true);
        }
        // The measured width plus the list's horizontal text padding, only when no fixed width is
        // set.
        size.cx = (rcText.right - rcText.left) + info->rcTextPadding.left + info->rcTextPadding.right;
    }
    return size;
}

void CListLabelElementUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;
    DrawItemBk(hDC, m_rcItem);
    DrawItemText(hDC, m_rcItem, false);
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT& rcItem, bool bPlain)
{
    const TListInfoUI* info = m_row.GetInfo();
    if (m_sText.IsEmpty() || !info)
        return;
    // The colour comes from the row state; bPlain is passed through to it.
    const DWORD color = m_row.TextColor(bPlain);
    RECT rcText = {rcItem.left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
                   rcItem.right - info->rcTextPadding.right, rcItem.bottom - info->rcTextPadding.bottom};
    if (info->bShowHtml)
    {
        int links = 0;
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rcText, m_sText, color, nullptr, nullptr, links,
                                    info->uTextStyle | DT_SINGLELINE);
        return;
    }
    CRenderEngine::DrawTextW(hDC, m_pManager, rcText, m_sText, color, info->nFont, info->uTextStyle | DT_SINGLELINE,
                             true);
}

// --- CListTextElementUI --------------------------------------------------------------------------------

CListTextElementUI::CListTextElementUI() = default;

LPCWSTR CListTextElementUI::GetClass() const
{
    return L"ListTextElementUI";
}

LPVOID CListTextElementUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kListTextElement) == 0)
        return static_cast<CListTextElementUI*>(this);
    return CListLabelElementUI::GetInterface(pstrName);
}

UINT CListTextElementUI::GetControlFlags() const
{
    // The cursor flag is asked for only while links from the last paint exist and the row is
    // enabled.
    if (IsEnabled() && m_nLinks > 0)
        return CTRLFLAG_SETCURSOR | CTRLFLAG_WANTRETURN;
    return CTRLFLAG_WANTRETURN;
}

void CListTextElementUI::SetOwner(CControlUI* pOwner)
{
    CListLabelElementUI::SetOwner(pOwner);
    // A null owner or one that is not a list leaves no cached list, used for disabled-mouse
    // forwarding.
    m_pOwnerList = pOwner ? static_cast<IListUI*>(pOwner->GetInterface(UiInterface::kIList)) : nullptr;
}

LPCWSTR CListTextElementUI::GetText(int iColumn) const
{
    // Columns past the stored ones or never set return null, which DrawItemText skips.
    if (iColumn < 0 || iColumn >= static_cast<int>(m_aTexts.size()) || !m_aTexts[iColumn])
        return nullptr;
    return m_aTexts[iColumn].get();
}

void CListTextElementUI::SetText(int iColumn, LPCWSTR pstrText)
{
    // Columns beyond the list's maximum are ignored silently.
    if (iColumn < 0 || iColumn >= UILIST_MAX_COLUMNS)
        return;
    if (static_cast<int>(m_aTexts.size()) <= iColumn)
    {
        // Room for a few columns at once: rows are usually filled column by column.
        m_aTexts.reserve(std::max<size_t>(iColumn + 1, kFirstColumnSlots));
        m_aTexts.resize(iColumn + 1);
    }
    // The text is copied, so the caller's buffer need not outlive the call; null is stored as an
    // empty string.
    const size_t length = pstrText ? wcslen(pstrText) : 0;
    auto text = std::make_unique<wchar_t[]>(length + 1);
    if (length > 0)
        wmemcpy(text.get(), pstrText, length);
    m_aTexts[iColumn] = std::move(text);
    m_row.Invalidate();
}

int CListTextElementUI::GetLinkCount() const
{
    return m_nLinks;
}

RECT CListTextElementUI::GetLinkRect(int iLink) const
{
    // m_nLinks is above 0 only after a marked-up paint has allocated m_pLinks, so the slots exist
    // whenever the index passes.
    return iLink >= 0 && iLink < m_nLinks ? m_pLinks->rects[iLink] : RECT{0, 0, 0, 0};
}

CUiString CListTextElementUI::GetLinkText(int iLink) const
{
    return iLink >= 0 && iLink < m_nLinks ? m_pLinks->texts[iLink] : CUiString();
}

int CListTextElementUI::LinkAt(POINT pt) const
{
    // The first link containing the point wins; -1 means none.
    for (int i = 0; i < m_nLinks; ++i)
        if (::PtInRect(&m_pLinks->rects[i], pt))
            return i;
    return -1;
}

void CListTextElementUI::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabledTo<CListLabelElementUI>(m_pOwnerList, event))
        return;
    const int link = LinkAt(event.ptMouse);
    switch (event.Type)
    {
    case UIEVT_SETCURSOR:
        if (link >= 0)
        {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return;
        }
        break;
    case UIEVT_BUTTONUP:
        if (link >= 0 && IsEnabled())
        {
            // A click on a link sends kLink with its index in place of the normal button-up
            // handling.
            if (m_pManager)
                m_pManager->SendNotify(this, UiNotify::kLink, static_cast<WPARAM>(link));
            return;
        }
        break;
    case UIEVT_MOUSEMOVE:
        // Repaints only when the hovered link changes, not on every move.
        if (m_nLinks > 0 && link != m_nHoverLink)
        {
            m_nHoverLink = link;
            m_row.Invalidate();
        }
        break;
    case UIEVT_MOUSELEAVE:
        if (m_nHoverLink >= 0)
        {
            m_nHoverLink = -1;
            m_row.Invalidate();
        }
        break;
    default:
        break;
    }
    CListLabelElementUI::DoEvent(event);
}

SIZE CListTextElementUI::EstimateSize(SIZE)
{
    // Unlike the label element, no text is measured: the width stays the fixed width, 0 when
    // unset.
    SIZE size = {m_cxyFixed.cx, m_cxyFixed.cy};
    if (size.cy == 0)
        size.cy = EstimateRowHeight();
    return size;
}

void CListTextElementUI::DrawItemText(HDC hDC, const RECT& rcItem, bool bPlain)
{
    const TListInfoUI* info = m_row.GetInfo();
    if (!info)
        return;
    const DWORD color = m_row.TextColor(bPlain);
    // Links are rebuilt from scratch on every paint.
    m_nLinks = 0;
    const int columns = std::min(info->nColumns, UILIST_MAX_COLUMNS);
    for (int i = 0; i < columns; ++i)
    {
        LPCWSTR text = GetText(i);
        if (!text)
            continue;
        // Left and right come from the header column, top and bottom from this row, both inset by
        // the list's text padding.
        RECT rcText = {info->rcColumn[i].left + info->rcTextPadding.left, rcItem.top + info->rcTextPadding.top,
                       info->rcColumn[i].right - info->rcTextPadding.right,
                       rcItem.bottom - info->rcTextPadding.bottom};
        if (info->bShowHtml)
        {
            if (!m_pLinks)
                m_pLinks = std::make_unique<LinkSlots>();
            // found goes in as the free slots and comes back as the number the renderer reports.
            // For example, 3 free slots and 5 reported adds only 3, so the count never passes
            // kMaxLinks.
            int found = kMaxLinks - m_nLinks;
            CRenderEngine::DrawHtmlText(hDC, m_pManager, rcText, text, color, &m_pLinks->rects[m_nLinks],
                                        &m_pLinks->texts[m_nLinks], found, info->uTextStyle | DT_SINGLELINE);
            m_nLinks += std::max(0, std::min(found, kMaxLinks - m_nLinks));
        }
        else
        {
            CRenderEngine::DrawTextW(hDC, m_pManager, rcText, text, color, info->nFont,
                                     info->uTextStyle | DT_SINGLELINE, true);
        }
    }
    // Slots past the current count are cleared, so links from an earlier paint cannot linger.
    for (int i = m_nLinks; m_pLinks && i < kMaxLinks; ++i)
    {
        m_pLinks->rects[i] = RECT{0, 0, 0, 0};
        m_pLinks->texts[i].Empty();
    }
}

} // namespace UiKit
