/*
 * Shared row state and behaviour for list and combo rows, acting on the row control m_row. The
 * owner is found by interface lookup; selection and hover changes are reported back to it. With a
 * touch-scrolling parent, a click waits for a tap (button-up within 200 ms of button-down) instead
 * of firing on button-down. Background and text colours come from the owner's TListInfoUI; later
 * checks override earlier ones, so disabled beats selected, which beats hot, which beats plain.
 * Calls that reach notification handlers are guarded by a CControlWatch, because a handler may
 * destroy the row.
 */
#include "uitoolkit/controls/ListRowState.h"

#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderEngine.h"
#include "uitoolkit/core/ScrollBarUI.h"
#include "uitoolkit/core/UiClock.h"

namespace UiKit
{

namespace
{

const DWORD kTapMilliseconds = 200;

} // namespace

void CListRowState::SetOwner(CControlUI* pOwner)
{
    // The owner is null when the control lacks the owner interface; later code checks for null
    // before each use.
    m_pOwner = pOwner ? static_cast<IListOwnerUI*>(pOwner->GetInterface(UiInterface::kIListOwner)) : nullptr;
}

TListInfoUI* CListRowState::GetInfo() const
{
    return m_pOwner ? m_pOwner->GetListInfo() : nullptr;
}

bool CListRowState::IsUseInComboBox() const
{
    const TListInfoUI* info = GetInfo();
    return info && info->nUsage == UILIST_USAGE_COMBO;
}

bool CListRowState::IsUseInNormalList() const
{
    const TListInfoUI* info = GetInfo();
    return info && info->nUsage == UILIST_USAGE_LIST;
}

bool CListRowState::Select(bool bSelect)
{
    // A disabled row refuses both selecting and deselecting, and returns false.
    if (!m_row.IsEnabled())
        return false;
    m_bSelected = bSelect;
    if (bSelect && m_pOwner)
    {
        // The owner reports the selection: its handlers may take the row (this state with it) away.
        const CControlWatch watch(&m_row);
        m_pOwner->SelectItem(m_iIndex, false, false);
        // If the owner's handlers destroyed the row, it returns without touching any member.
        if (!watch.Holds())
            return true;
    }
    Invalidate();
    return true;
}

bool CListRowState::Hover(bool bHover)
{
    // A repeated state is a no-op that returns true; the owner hears only of entering hover.
    if (IsHovered() == bHover)
        return true;
    if (bHover)
    {
        m_uButtonState |= CTRLSTATE_HOT;
        if (m_pOwner)
            m_pOwner->OnHoverItemChanged(m_iIndex);
    }
    else
    {
        m_uButtonState &= ~CTRLSTATE_HOT;
    }
    Invalidate();
    return true;
}

void CListRowState::AfterVisibilityChange()
{
    // Hiding a selected row drops its selection and tells the owner that nothing is selected (-1).
    if (m_row.IsVisible() || !m_bSelected)
        return;
    m_bSelected = false;
    if (m_pOwner)
        m_pOwner->SelectItem(-1, false, false);
}

void CListRowState::AfterEnabledChange()
{
    if (!m_row.IsEnabled())
        m_uButtonState = 0;
}

void CListRowState::NotifyActivated()
{
    if (CPaintManagerUI* manager = m_row.GetManager())
        manager->SendNotify(&m_row, UiNotify::kItemActivate);
}

void CListRowState::SetItemBkColor(DWORD dwColor)
{
    if (m_dwItemBkColor == dwColor)
        return;
    m_dwItemBkColor = dwColor;
    Invalidate();
}

// Invalidates only the part of the row that can be seen. Example: a container at 0,0,200,100 with
// inset 1 and a visible 10-pixel vertical bar clips to 1,1,189,99, so a row at 0,90,200,120
// invalidates 1,90,189,99. Each ancestor then narrows that region further; an empty result
// invalidates nothing.
void CListRowState::Invalidate()
{
    if (!m_row.IsVisible())
        return;
    CControlUI* parent = m_row.GetParent();
    auto* container =
        parent ? static_cast<CContainerUI*>(parent->GetInterface(UiInterface::kContainer)) : nullptr;
    CPaintManagerUI* manager = m_row.GetManager();
    if (!container)
    {
        m_row.Invalidate();
        return;
    }
    RECT clip = container->GetPos();
    const RECT inset = container->GetInset(true);
    clip.left += inset.left;
    clip.top += inset.top;
    clip.right -= inset.right;
    clip.bottom -= inset.bottom;
    if (CScrollBarUI* bar = container->GetVerticalScrollBar(); bar && bar->IsVisible())
        clip.right -= bar->GetFixedWidth(true);
    if (CScrollBarUI* bar = container->GetHorizontalScrollBar(); bar && bar->IsVisible())
        clip.bottom -= bar->GetFixedHeight(true);
    RECT region = {};
    const RECT item = m_row.GetPos();
    if (!::IntersectRect(&region, &item, &clip))
        return;
    for (CControlUI* ancestor = parent->GetParent(); ancestor; ancestor = ancestor->GetParent())
    {
        const RECT part = region;
        const RECT bounds = ancestor->GetPos();
        if (!::IntersectRect(&region, &part, &bounds))
            return;
    }
    if (manager)
        manager->Invalidate(region);
}

void CListRowState::DrawItemBk(HDC hDC, const RECT& rcItem, int lineInset)
{
    TListInfoUI* info = GetInfo();
    if (!info)
        return;
    // With alternating backgrounds, odd rows get no plain colour. Example: index 3, not hovered,
    // gets colour 0 and no fill.
    const bool evenOrPlain = !info->bAlternateBk || m_iIndex % 2 == 0;
    const bool selectedInList = m_bSelected && info->nUsage == UILIST_USAGE_LIST;
    DWORD color = 0;
    if (evenOrPlain)
        color = m_dwItemBkColor != 0 ? m_dwItemBkColor : info->dwBkColor;
    if (IsHovered())
        color = info->dwHotBkColor;
    if (selectedInList)
        color = info->dwSelectedBkColor;
    if (!m_row.IsEnabled())
        color = info->dwDisabledBkColor;
    if (color != 0)
        CRenderEngine::DrawColor(hDC, rcItem, m_row.GetAdjustColor(color));

    // The first state image that draws ends painting, which skips the background images and the
    // line.
    if (!m_row.IsEnabled() && DrawStateImage(m_row, hDC, info->sDisabledImage))
        return;
    if (selectedInList && DrawStateImage(m_row, hDC, info->sSelectedImage))
        return;
    if (IsHovered() && DrawStateImage(m_row, hDC, info->sHotImage))
        return;

    const CUiString ownImage = m_row.GetBkImage();
    // A row's own background image that fails to draw is cleared, so the list's background image
    // is used from then on.
    if (!ownImage.IsEmpty() && evenOrPlain && !m_row.DrawImage(hDC, ownImage))
        m_row.SetBkImage(L"");
    if (CUiString(m_row.GetBkImage()).IsEmpty() && DrawStateImage(m_row, hDC, info->sBkImage))
        return;

    // The separator line is drawn lineInset pixels above the bottom edge, 1 logical pixel wide.
    if (info->dwLineColor != 0)
    {
        const RECT line = {rcItem.left, rcItem.bottom - lineInset, rcItem.right, rcItem.bottom - lineInset};
        CRenderEngine::DrawLine(hDC, line, CHighDpi::ToPixel(1), m_row.GetAdjustColor(info->dwLineColor));
    }
}

DWORD CListRowState::TextColor(bool bPlain) const
{
    // Without an owner the colour is 0. bPlain skips the hot and selected colours, but the
    // disabled colour still applies.
    const TListInfoUI* info = GetInfo();
    if (!info)
        return 0;
    DWORD color = info->dwTextColor;
    if (IsHovered() && !bPlain)
        color = info->dwHotTextColor;
    if (m_bSelected && !bPlain && info->nUsage == UILIST_USAGE_LIST)
        color = info->dwSelectedTextColor;
    if (!m_row.IsEnabled())
        color = info->dwDisabledTextColor;
    return color;
}

bool CListRowState::IsParentTouchScrolling() const
{
    CControlUI* parent = m_row.GetParent();
    auto* container =
        parent ? static_cast<CContainerUI*>(parent->GetInterface(UiInterface::kContainer)) : nullptr;
    return container && container->IsTouchScrollEnabled();
}

void CListRowState::Click()
{
    // Each step is reported; a handler may take the row, its list or the window away.
    const CControlWatch watch(&m_row);
    // The notification goes first, then the selection; each step is abandoned if the row is gone.
    if (CPaintManagerUI* manager = m_row.GetManager())
        manager->SendNotify(&m_row, UiNotify::kItemClick);
    if (!watch.Holds())
        return;
    Select(true);
    if (!watch.Holds())
        return;
    Invalidate();
}

bool CListRowState::DoPointerEvent(TEventUI& event)
{
    switch (event.Type)
    {
    case UIEVT_MOUSEMOVE:
        return true;
    case UIEVT_MOUSELEAVE:
        // Combo rows keep their hover on mouse leave.
        if (IsHovered() && !IsUseInComboBox())
            Hover(false);
        return true;
    case UIEVT_MOUSEENTER:
        if (m_row.IsEnabled() && !IsParentTouchScrolling())
            Hover(true);
        return true;
    case UIEVT_BUTTONDOWN:
    case UIEVT_RBUTTONDOWN:
        if (IsParentTouchScrolling())
        {
            m_dwButtonDownTick = CUiClock::Now();
            m_bPressRecorded = true;
        }
        else if (m_row.IsEnabled())
            Click();
        return true;
    case UIEVT_BUTTONUP:
    {
        const DWORD now = CUiClock::Now();
        // Example: a press at tick 1000 and a release at 1150 is a tap; a release at 1250 is not.
        // The now > down test rejects a release on the same tick as the press.
        const bool tap = m_bPressRecorded && now > m_dwButtonDownTick && now - m_dwButtonDownTick < kTapMilliseconds;
        m_dwButtonDownTick = 0;
        m_bPressRecorded = false;
        if (m_row.IsEnabled() && IsParentTouchScrolling() && tap)
            Click();
        return true;
    }
    default:
        return false;
    }
}

bool CListRowState::DoActivationEvent(TEventUI& event)
{
    const bool activation =
        event.Type == UIEVT_DBLCLICK || (event.Type == UIEVT_KEYDOWN && event.chKey == VK_RETURN);
    // Only a double-click or Return activates the row.
    if (!activation)
        return false;
    if (m_row.IsEnabled())
    {
        const CControlWatch watch(&m_row);
        m_row.Activate();
        if (watch.Holds())
            Invalidate();
        return true;
    }
    // A disabled row drops a double click; Return goes on to the owner.
    return event.Type == UIEVT_DBLCLICK;
}

bool CListRowState::ForwardToOwner(TEventUI& event)
{
    // Returns true whenever an owner exists, whatever the owner does with the event.
    if (!m_pOwner)
        return false;
    m_pOwner->DoEvent(event);
    return true;
}

} // namespace UiKit
