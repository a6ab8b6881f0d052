/*
 * Implements the base control that every element builds on. It stores geometry, sizes and border
 * widths in pixels, converting logical units through CHighDpi whenever a caller passes bPixels
 * false. Repaints go through Invalidate, which clips the control's rectangle against each ancestor
 * before handing it to the manager. Layout changes go through NeedUpdate or NeedParentUpdate,
 * depending on whether the control floats. Rarely used strings live in a record that is allocated
 * only when first needed. Liveness tokens let SetPos, SetVisible and Event stop safely when a
 * callback destroys the control.
 */
#include "uitoolkit/core/ControlUI.h"

#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/RenderEngine.h"

#include <oleacc.h>

namespace UiKit
{

namespace
{

// Fields hold pixels. With bPixels true the caller's value is already in pixels; otherwise it is
// logical and gets scaled. Setters use PixelsOf and getters use UnitsOf.
long PixelsOf(long value, bool bPixels)
{
    return bPixels ? value : CHighDpi::ToPixel(value);
}

long UnitsOf(long value, bool bPixels)
{
    return bPixels ? value : CHighDpi::ToLogic(value);
}

RECT PixelsOf(const RECT& rc, bool bPixels)
{
    return bPixels ? rc : CHighDpi::ToPixel(rc);
}

RECT UnitsOf(const RECT& rc, bool bPixels)
{
    return bPixels ? rc : CHighDpi::ToLogic(rc);
}

SIZE PixelsOf(SIZE sz, bool bPixels)
{
    return bPixels ? sz : CHighDpi::ToPixel(sz);
}

SIZE UnitsOf(SIZE sz, bool bPixels)
{
    return bPixels ? sz : CHighDpi::ToLogic(sz);
}

// Lets a border-width setter skip the repaint when all four edges are unchanged.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

// A manager or parent is watched only if it existed at construction. Holds therefore ignores any
// that were absent.
CControlWatch::CControlWatch(const CControlUI* pControl)
{
    if (!pControl)
        return;
    m_control = pControl->AliveToken();
    if (CPaintManagerUI* pManager = pControl->GetManager())
    {
        m_manager = pManager->AliveToken();
        m_hadManager = true;
    }
    if (CControlUI* pParent = pControl->GetParent())
    {
        m_parent = pParent->AliveToken();
        m_hadParent = true;
    }
}

// True only while the control lives and, if a manager or parent was recorded, while they live too.
bool CControlWatch::Holds() const
{
    return m_control.IsAlive() && (!m_hadManager || m_manager.IsAlive()) &&
           (!m_hadParent || m_parent.IsAlive());
}

CControlUI::CControlUI() = default;

CControlUI::~CControlUI()
{
    // Marks the control gone before any teardown callback runs, so tokens taken earlier already
    // report it dead.
    m_liveness.MarkGone();
    m_accProxy.Reset(); // clients that still hold the proxy are told it is gone
    OnDestroy(this);
    if (m_pManager)
        m_pManager->ReapObjects(this);
}

CUiString CControlUI::GetName() const
{
    // With no optional-text record, returns the shared empty string without allocating.
    return OptionalText(&TOptionalTexts::name);
}

void CControlUI::SetName(LPCWSTR pstrName)
{
    SetOptionalText(&TOptionalTexts::name, pstrName);
}

LPCWSTR CControlUI::GetClass() const
{
    return L"ControlUI";
}

// Only the base control interface name matches here; a null name gives null.
LPVOID CControlUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kControl) == 0)
        return this;
    return nullptr;
}

UINT CControlUI::GetControlFlags() const
{
    return IsSupportTabStop() ? static_cast<UINT>(CTRLFLAG_TABSTOP) : 0u;
}

bool CControlUI::Activate()
{
    return IsVisible() && IsEnabled();
}

CPaintManagerUI* CControlUI::GetManager() const
{
    return m_pManager;
}

void CControlUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    m_pManager = pManager;
    m_pParent = pParent;
    // Init runs only when asked and a parent is given, so attaching a root control never
    // initialises it here.
    if (bInit && m_pParent)
        Init();
}

CControlUI* CControlUI::GetParent() const
{
    return m_pParent;
}

CUiString CControlUI::GetText() const
{
    return m_sText;
}

void CControlUI::SetText(LPCWSTR pstrText)
{
    // A null text is stored as empty, and unchanged text causes no repaint.
    if (!pstrText)
        pstrText = L"";
    if (m_sText == pstrText)
        return;
    m_sText = pstrText;
    Invalidate();
}

const RECT& CControlUI::GetPos() const
{
    return m_rcItem;
}

void CControlUI::SetPos(RECT rc, bool bPixels)
{
    rc = PixelsOf(rc, bPixels);
    // An inverted rectangle is clamped to zero width or height rather than rejected.
    if (rc.right < rc.left)
        rc.right = rc.left;
    if (rc.bottom < rc.top)
        rc.bottom = rc.top;

    // Both the old and the new area are repainted. An empty old rectangle is replaced by the new
    // one so the join does not start from nothing.
    CUiRect invalidateRc = m_rcItem;
    if (::IsRectEmpty(&invalidateRc))
        invalidateRc = rc;

    m_rcItem = rc;
    // Without a manager the rectangle is only stored: no size callback and no repaint.
    if (!m_pManager)
        return;

    // m_bSetPos stops re-entry, so a size handler that calls SetPos does not fire OnSize again.
    if (!m_bSetPos && OnSize)
    {
        // A size handler may take the control away.
        const CAliveToken alive = AliveToken();
        m_bSetPos = true;
        OnSize(this);
        // If the control is gone, return before touching any member.
        if (!alive.IsAlive())
            return;
        m_bSetPos = false;
    }

    // A floating control keeps the side it is anchored to. Example: parent left 100 and right 500,
    // item left 120 and right 220. A non-negative offset becomes 20; a negative one becomes 220 -
    // 500 = -280. The fixed width becomes 100.
    if (m_bFloat && m_pParent)
    {
        const RECT& rcParent = m_pParent->GetPos();
        m_cXY.cx = m_cXY.cx >= 0 ? m_rcItem.left - rcParent.left : m_rcItem.right - rcParent.right;
        m_cXY.cy = m_cXY.cy >= 0 ? m_rcItem.top - rcParent.top : m_rcItem.bottom - rcParent.bottom;
        m_cxyFixed.cx = m_rcItem.right - m_rcItem.left;
        m_cxyFixed.cy = m_rcItem.bottom - m_rcItem.top;
    }

    m_bUpdateNeeded = false;
    invalidateRc.Join(m_rcItem);

    // If the area falls wholly outside any ancestor, nothing is invalidated.
    for (CControlUI* pParent = m_pParent; pParent; pParent = pParent->GetParent())
    {
        RECT rcTemp = invalidateRc;
        const RECT& rcParent = pParent->GetPos();
        if (!::IntersectRect(&invalidateRc, &rcTemp, &rcParent))
            return;
    }
    m_pManager->Invalidate(invalidateRc);
}

void CControlUI::AfterSetPos()
{
    OnAfterSetPos(this);
}

// Measured from the current item rectangle, not from the fixed size.
int CControlUI::GetWidth(bool bPixels) const
{
    return UnitsOf(m_rcItem.right - m_rcItem.left, bPixels);
}

int CControlUI::GetHeight(bool bPixels) const
{
    return UnitsOf(m_rcItem.bottom - m_rcItem.top, bPixels);
}

int CControlUI::GetX(bool bPixels) const
{
    return UnitsOf(m_rcItem.left, bPixels);
}

int CControlUI::GetY(bool bPixels) const
{
    return UnitsOf(m_rcItem.top, bPixels);
}

RECT CControlUI::GetPadding(bool bPixels) const
{
    return UnitsOf(m_rcPadding, bPixels);
}

void CControlUI::SetPadding(RECT rcPadding, bool bPixels)
{
    // No equality check here: every call requests a parent layout.
    m_rcPadding = PixelsOf(rcPadding, bPixels);
    NeedParentUpdate();
}

SIZE CControlUI::GetFixedXY(bool bPixels) const
{
    return UnitsOf(m_cXY, bPixels);
}

void CControlUI::SetFixedXY(SIZE szXY, bool bPixels)
{
    szXY = PixelsOf(szXY, bPixels);
    if (szXY.cx == m_cXY.cx && szXY.cy == m_cXY.cy)
        return;
    m_cXY = szXY;
    // A floating control lays itself out, while a docked one needs its parent's layout.
    if (m_bFloat)
        NeedUpdate();
    else
        NeedParentUpdate();
}

int CControlUI::GetFixedWidth(bool bPixels) const
{
    return UnitsOf(m_cxyFixed.cx, bPixels);
}

// Expects bPixels in the enclosing setter and returns from that setter. Negative values are
// dropped silently, and equal values cause no layout request.
#define UIKIT_SIZE_SETTER(field, value)                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        const long converted = PixelsOf(value, bPixels);                                                     \
        if (converted < 0 || field == converted)                                                             \
            return;                                                                                          \
        field = converted;                                                                                   \
        if (m_bFloat)                                                                                        \
            NeedUpdate();                                                                                    \
        else                                                                                                 \
            NeedParentUpdate();                                                                              \
    } while (false)

void CControlUI::SetFixedWidth(int cx, bool bPixels)
{
    UIKIT_SIZE_SETTER(m_cxyFixed.cx, cx);
}

int CControlUI::GetFixedHeight(bool bPixels) const
{
    return UnitsOf(m_cxyFixed.cy, bPixels);
}

void CControlUI::SetFixedHeight(int cy, bool bPixels)
{
    UIKIT_SIZE_SETTER(m_cxyFixed.cy, cy);
}

int CControlUI::GetMinWidth(bool bPixels) const
{
    return UnitsOf(m_cxyMin.cx, bPixels);
}

void CControlUI::SetMinWidth(int cx, bool bPixels)
{
    UIKIT_SIZE_SETTER(m_cxyMin.cx, cx);
}

int CControlUI::GetMaxWidth(bool bPixels) const
{
    return UnitsOf(m_cxyMax.cx, bPixels);
}

void CControlUI::SetMaxWidth(int cx, bool bPixels)
{
    UIKIT_SIZE_SETTER(m_cxyMax.cx, cx);
}

int CControlUI::GetMinHeight(bool bPixels) const
{
    return UnitsOf(m_cxyMin.cy, bPixels);
}

void CControlUI::SetMinHeight(int cy, bool bPixels)
{
    UIKIT_SIZE_SETTER(m_cxyMin.cy, cy);
}

int CControlUI::GetMaxHeight(bool bPixels) const
{
    return UnitsOf(m_cxyMax.cy, bPixels);
}

void CControlUI::SetMaxHeight(int cy, bool bPixels)
{
    UIKIT_SIZE_SETTER(m_cxyMax.cy, cy);
}

#undef UIKIT_SIZE_SETTER

// Sets the relative flag on every call.
void CControlUI::SetRelativePos(SIZE szMove, SIZE szZoom, bool)
{
    // Percentages: never scaled.
    m_tRelativePos.bRelative = true;
    m_tRelativePos.nMoveXPercent = szMove.cx;
    m_tRelativePos.nMoveYPercent = szMove.cy;
    m_tRelativePos.nZoomXPercent = szZoom.cx;
    m_tRelativePos.nZoomYPercent = szZoom.cy;
}

void CControlUI::SetRelativeParentSize(SIZE sz, bool bPixels)
{
    // Kept in pixels; GetRelativePos converts only this size back, since the percentages carry no
    // unit.
    m_tRelativePos.szParent = PixelsOf(sz, bPixels);
}

TRelativePosUI CControlUI::GetRelativePos(bool bPixels) const
{
    TRelativePosUI result = m_tRelativePos;
    result.szParent = UnitsOf(m_tRelativePos.szParent, bPixels);
    return result;
}

bool CControlUI::IsRelativePos() const
{
    return m_tRelativePos.bRelative;
}

CUiString CControlUI::GetToolTip() const
{
    return OptionalText(&TOptionalTexts::toolTip);
}

void CControlUI::SetToolTip(LPCWSTR pstrText)
{
    CUiString text(pstrText);
    // Turns each "<n>" into a line break, so "a<n>b" becomes "a", CRLF, "b".
    text.Replace(L"<n>", L"\r\n");
    SetOptionalText(&TOptionalTexts::toolTip, text);
}

void CControlUI::SetToolTipWidth(int nWidth, bool bPixels)
{
    m_nTooltipWidth = PixelsOf(nWidth, bPixels);
}

int CControlUI::GetToolTipWidth(bool bPixels) const
{
    return UnitsOf(m_nTooltipWidth, bPixels);
}

wchar_t CControlUI::GetShortcut() const
{
    return m_chShortcut;
}

void CControlUI::SetShortcut(wchar_t ch)
{
    m_chShortcut = ch;
}

bool CControlUI::IsContextMenuUsed() const
{
    return m_bMenuUsed;
}

void CControlUI::SetContextMenuUsed(bool bMenuUsed)
{
    m_bMenuUsed = bMenuUsed;
}

// Not const because it allocates the optional-text record on first use, so that a reference can be
// returned.
const CUiString& CControlUI::GetUserData()
{
    return OptionalTexts().userData;
}

void CControlUI::SetUserData(LPCWSTR pstrText)
{
    SetOptionalText(&TOptionalTexts::userData, pstrText);
}

UINT_PTR CControlUI::GetTag() const
{
    return m_pTag;
}

void CControlUI::SetTag(UINT_PTR pTag)
{
    m_pTag = pTag;
}

bool CControlUI::IsVisible() const
{
    // Both the control's own flag and the internal flag must be true.
    return m_bVisible && m_bInternVisible;
}

void CControlUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    // Parent layout is requested only when the effective visibility changes. A control hidden
    // through the internal flag can toggle its own flag without any relayout.
    const bool wasVisible = IsVisible();
    m_bVisible = bVisible;
    // The focused flag drops on any change, including becoming visible.
    if (m_bFocused)
        m_bFocused = false;
    // Manager focus is cleared only when hiding the control that holds it.
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this)
    {
        // The focus change is reported: its handlers may take the control away.
        const CControlWatch watch(this);
        m_pManager->SetFocus(nullptr);
        if (!watch.Holds())
            return;
    }
    if (IsVisible() != wasVisible)
        NeedParentUpdate();
}

void CControlUI::SetInternVisible(bool bVisible)
{
    // Unlike SetVisible, this requests no layout and stores the flag even if it is unchanged.
    m_bInternVisible = bVisible;
    if (!bVisible && m_pManager && m_pManager->GetFocus() == this)
        m_pManager->SetFocus(nullptr);
}

bool CControlUI::IsEnabled() const
{
    return m_bEnabled;
}

void CControlUI::SetEnabled(bool bEnabled)
{
    if (m_bEnabled == bEnabled)
        return;
    m_bEnabled = bEnabled;
    Invalidate();
}

bool CControlUI::IsMouseEnabled() const
{
    return m_bMouseEnabled;
}

void CControlUI::SetMouseEnabled(bool bEnabled)
{
    m_bMouseEnabled = bEnabled;
}

bool CControlUI::IsKeyboardEnabled() const
{
    return m_bKeyboardEnabled;
}

void CControlUI::SetKeyboardEnabled(bool bEnabled)
{
    m_bKeyboardEnabled = bEnabled;
}

bool CControlUI::IsSupportTabStop() const
{
    return m_bTabStop;
}

void CControlUI::SetSupportTabStop(bool bSupport)
{
    m_bTabStop = bSupport;
}

bool CControlUI::IsFocused() const
{
    return m_bFocused;
}

void CControlUI::SetFocus()
{
    // m_bFocused is not set here; DoEvent sets it when the manager delivers UIEVT_SETFOCUS.
    if (m_pManager)
        m_pManager->SetFocus(this);
}

bool CControlUI::IsFloat() const
{
    return m_bFloat;
}

void CControlUI::SetFloat(bool bFloat)
{
    if (m_bFloat == bFloat)
        return;
    m_bFloat = bFloat;
    NeedParentUpdate();
}

void CControlUI::SetShowVirtualKeyboard(bool bShow)
{
    m_bShowVirtualKeyboard = bShow;
}

void CControlUI::SetTransparent(bool bTransparent)
{
    m_bTransparent = bTransparent;
}

bool CControlUI::IsTransparent() const
{
    return m_bTransparent;
}

bool CControlUI::IsMsgFocusControlWant(UINT, WPARAM, LPARAM)
{
    return false;
}

CControlUI* CControlUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & FINDFLAG_VISIBLE) != 0 && !IsVisible())
        return nullptr;
    if ((uFlags & FINDFLAG_ENABLED) != 0 && !IsEnabled())
        return nullptr;
    // For a hit test, pData must point to a POINT. Proc alone decides the final result.
    if ((uFlags & FINDFLAG_HITTEST) != 0 &&
        (!m_bMouseEnabled || !::PtInRect(&m_rcItem, *static_cast<LPPOINT>(pData))))
        return nullptr;
    return Proc(this, pData);
}

void CControlUI::Init()
{
    // The overridable DoInit runs before the OnInit delegates.
    DoInit();
    OnInit(this);
}

void CControlUI::DoInit()
{
}

void CControlUI::Event(TEventUI& event)
{
    // A delegate may destroy the control: its own handling then never runs.
    const CAliveToken alive = AliveToken();
    // A delegate returning false also suppresses the control's own handling.
    if (OnEvent(&event) && alive.IsAlive())
        DoEvent(event);
}

// Each event type handled here stops at this control; any other type bubbles to the parent. A
// context menu is reported only when the menu is enabled; otherwise it bubbles up as well.
void CControlUI::DoEvent(TEventUI& event)
{
    if (event.Type == UIEVT_CONTEXTMENU && IsContextMenuUsed())
    {
        if (m_pManager)
            m_pManager->SendNotify(this, UiNotify::kMenu, event.wParam, event.lParam);
        return;
    }
    if (event.Type == UIEVT_SETFOCUS)
    {
        m_bFocused = true;
        Invalidate();
        return;
    }
    if (event.Type == UIEVT_KILLFOCUS)
    {
        m_bFocused = false;
        Invalidate();
        return;
    }
    if (event.Type == UIEVT_SETCURSOR)
    {
        ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        return;
    }
    if (event.Type == UIEVT_TIMER)
    {
        if (m_pManager)
            m_pManager->SendNotify(this, UiNotify::kTimer, event.wParam, event.lParam);
        return;
    }
    if (m_pParent)
        m_pParent->Event(event);
}

SIZE CControlUI::EstimateSize(SIZE)
{
    // Ignores the available size and returns the fixed size in pixels.
    return m_cxyFixed;
}

void CControlUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    // m_rcPaint keeps the clipped area for the painting helpers and for GetPaintRect.
    if (!::IntersectRect(&m_rcPaint, &rcPaint, &m_rcItem))
        return;

    // Selection swaps in a highlight colour for this paint only. The originals are restored
    // afterwards, so getters and later paints see the configured colours.
    const DWORD savedColors[3] = {m_dwBackColor, m_dwBackColor2, m_dwBackColor3};
    if (m_bSelected)
    {
        m_dwBackColor = 0xFF88C3FF;
        m_dwBackColor2 = 0;
        m_dwBackColor3 = 0;
    }

    // The clip object lives to the end of the function, so every paint step below runs inside the
    // rounded corners.
    CRenderClip roundClip;
    if (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0)
        CRenderClip::GenerateRoundClip(hDC, m_rcPaint, m_rcItem, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                       roundClip);
    // Fixed order: background, image, status image, text, then border last so it sits on top.
    PaintBkColor(hDC);
    PaintBkImage(hDC);
    PaintStatusImage(hDC);
    PaintText(hDC);
    PaintBorder(hDC);

    if (m_bSelected)
    {
        m_dwBackColor = savedColors[0];
        m_dwBackColor2 = savedColors[1];
        m_dwBackColor3 = savedColors[2];
    }
}

void CControlUI::PaintBkColor(HDC hDC)
{
    // A zero first colour means no background, even if the other colours are set.
    if (m_dwBackColor == 0)
        return;
    if (m_dwBackColor2 == 0)
    {
        const DWORD color = GetAdjustColor(m_dwBackColor);
        // A colour whose alpha byte is FF fills only the damaged area. A translucent colour fills
        // the whole item rectangle.
        CRenderEngine::DrawColor(hDC, color >= 0xFF000000 ? m_rcPaint : m_rcItem, color);
        return;
    }
    if (m_dwBackColor3 == 0)
    {
        CRenderEngine::DrawGradient(hDC, m_rcItem, GetAdjustColor(m_dwBackColor), GetAdjustColor(m_dwBackColor2),
                                    true, 16);
        return;
    }
    // Three colours split the item at its vertical midpoint. With top 0 and bottom 100, the first
    // gradient covers 0 to 50 and the second covers 50 to 100.
    RECT rc = m_rcItem;
    rc.bottom = (m_rcItem.bottom + m_rcItem.top) / 2;
    CRenderEngine::DrawGradient(hDC, rc, GetAdjustColor(m_dwBackColor), GetAdjustColor(m_dwBackColor2), true, 8);
    rc.top = rc.bottom;
    rc.bottom = m_rcItem.bottom;
    CRenderEngine::DrawGradient(hDC, rc, GetAdjustColor(m_dwBackColor2), GetAdjustColor(m_dwBackColor3), true, 8);
}

void CControlUI::PaintBkImage(HDC hDC)
{
    if (!m_pTexts || m_pTexts->bkImage.IsEmpty())
        return;
    // A failed draw clears the image string, so it is not retried on every paint.
    if (!DrawImage(hDC, m_pTexts->bkImage))
        m_pTexts->bkImage.Empty();
}

void CControlUI::PaintStatusImage(HDC)
{
}

void CControlUI::PaintText(HDC)
{
}

// Picks one border style in precedence order: rounded, focused rectangle, per-side lines, then
// uniform rectangle. The per-side lines never use the focus colour.
void CControlUI::PaintBorder(HDC hDC)
{
    if (m_dwBorderColor == 0 && m_dwFocusBorderColor == 0)
        return;
    const bool focusColor = IsFocused() && m_dwFocusBorderColor != 0;
    if (m_nBorderSize > 0 && (m_cxyBorderRound.cx > 0 || m_cxyBorderRound.cy > 0))
    {
        CRenderEngine::DrawRoundRect(hDC, m_rcItem, m_nBorderSize, m_cxyBorderRound.cx, m_cxyBorderRound.cy,
                                     GetAdjustColor(focusColor ? m_dwFocusBorderColor : m_dwBorderColor));
        return;
    }
    if (focusColor && m_nBorderSize > 0)
    {
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, GetAdjustColor(m_dwFocusBorderColor));
        return;
    }
    if (m_rcBorderSize.left > 0 || m_rcBorderSize.top > 0 || m_rcBorderSize.right > 0 || m_rcBorderSize.bottom > 0)
    {
        const DWORD color = GetAdjustColor(m_dwBorderColor);
        if (m_rcBorderSize.left > 0)
        {
            // Each line is centred inside the item. A left width of 3 draws at left + 1, and a
            // right width of 3 at right - 2.
            RECT rc = {m_rcItem.left + m_rcBorderSize.left / 2, m_rcItem.top, m_rcItem.left + m_rcBorderSize.left / 2,
                       m_rcItem.bottom};
            CRenderEngine::DrawLine(hDC, rc, m_rcBorderSize.left, color, m_nBorderStyle);
        }
        if (m_rcBorderSize.top > 0)
        {
            RECT rc = {m_rcItem.left, m_rcItem.top + m_rcBorderSize.top / 2, m_rcItem.right,
                       m_rcItem.top + m_rcBorderSize.top / 2};
            CRenderEngine::DrawLine(hDC, rc, m_rcBorderSize.top, color, m_nBorderStyle);
        }
        if (m_rcBorderSize.right > 0)
        {
            RECT rc = {m_rcItem.right - (m_rcBorderSize.right + 1) / 2, m_rcItem.top,
                       m_rcItem.right - (m_rcBorderSize.right + 1) / 2, m_rcItem.bottom};
            CRenderEngine::DrawLine(hDC, rc, m_rcBorderSize.right, color, m_nBorderStyle);
        }
        if (m_rcBorderSize.bottom > 0)
        {
            RECT rc = {m_rcItem.left, m_rcItem.bottom - (m_rcBorderSize.bottom + 1) / 2, m_rcItem.right,
                       m_rcItem.bottom - (m_rcBorderSize.bottom + 1) / 2};
            CRenderEngine::DrawLine(hDC, rc, m_rcBorderSize.bottom, color, m_nBorderStyle);
        }
        return;
    }
    if (m_nBorderSize > 0)
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, GetAdjustColor(m_dwBorderColor));
}

void CControlUI::DoPostPaint(HDC, const RECT&)
{
}

CAccProxyObject* CControlUI::GetAccProxyObject()
{
    // Created on first request. The destructor resets it.
    return m_accProxy.Provide<CAccProxyObject>(this);
}

void CControlUI::NotifyGotAccFocus()
{
    AccNotifyControlEvent(EVENT_OBJECT_FOCUS, this);
}

void CControlUI::SetSel(bool bSel)
{
    m_bSelected = bSel;
    Invalidate();
}

bool CControlUI::GetSel() const
{
    return m_bSelected;
}

void CControlUI::Invalidate()
{
    // Hidden controls are never invalidated. The area is clipped through each ancestor, and
    // nothing is sent if it leaves any of them or there is no manager.
    if (!IsVisible())
        return;
    RECT invalidateRc = m_rcItem;
    for (CControlUI* pParent = m_pParent; pParent; pParent = pParent->GetParent())
    {
        RECT rcTemp = invalidateRc;
        const RECT& rcParent = pParent->GetPos();
        if (!::IntersectRect(&invalidateRc, &rcTemp, &rcParent))
            return;
    }
    if (m_pManager)
        m_pManager->Invalidate(invalidateRc);
}

bool CControlUI::IsUpdateNeeded() const
{
    return m_bUpdateNeeded;
}

void CControlUI::NeedUpdate()
{
    // A hidden control is not marked, so it gets no layout until it is shown.
    if (!IsVisible())
        return;
    m_bUpdateNeeded = true;
    Invalidate();
    if (m_pManager)
        m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate()
{
    // A root control has no parent to lay it out, so it marks itself.
    if (m_pParent)
    {
        m_pParent->NeedUpdate();
        m_pParent->Invalidate();
    }
    else
    {
        NeedUpdate();
    }
    if (m_pManager)
        m_pManager->NeedUpdate();
}

DWORD CControlUI::GetAdjustColor(DWORD dwColor) const
{
    // Uses the manager's global hue, saturation and lightness only when this control opted in.
    if (!m_bColorHSL)
        return dwColor;
    short H, S, L;
    CPaintManagerUI::GetHSL(&H, &S, &L);
    return CRenderEngine::AdjustColor(dwColor, H, S, L);
}

bool CControlUI::DrawImage(HDC hDC, LPCWSTR pStrImage, LPCWSTR pStrModify)
{
    return CRenderEngine::DrawImageString(hDC, m_pManager, m_rcItem, m_rcPaint, pStrImage, pStrModify);
}

bool CControlUI::PaintDefaultFocusFrame(HDC hDC, const RECT* prc)
{
    // Drawn only when the manager wants focus indicators and its window is both active and the
    // focus owner.
    if (!m_pManager || !m_pManager->IsNeedFocusIndicator() || !m_pManager->IsPaintWindowActive() ||
        !m_pManager->IsPaintWindowFocusOwner())
        return false;
    if (prc)
    {
        // A caller-supplied rectangle is drawn without rounding.
        CRenderEngine::DrawFocusIndicator(hDC, *prc, 0, 0, m_dwFocusFrameColor);
        return true;
    }
    // The item rectangle shrunk by the focus padding. Item 0,0,100,30 with padding 2 on each side
    // gives 2,2,98,28.
    RECT rc = {m_rcItem.left + m_rcFocusPadding.left, m_rcItem.top + m_rcFocusPadding.top,
               m_rcItem.right - m_rcFocusPadding.right, m_rcItem.bottom - m_rcFocusPadding.bottom};
    CRenderEngine::DrawFocusIndicator(hDC, rc, m_szFocusRound.cx, m_szFocusRound.cy, m_dwFocusFrameColor);
    return true;
}

void CControlUI::SetVirtualWnd(LPCWSTR pstrValue)
{
    SetOptionalText(&TOptionalTexts::virtualWnd, pstrValue);
    // The manager is told virtual windows are in use on every call, even for an empty name.
    if (m_pManager)
        m_pManager->UsedVirtualWnd(true);
}

CUiString CControlUI::GetVirtualWnd() const
{
    // An empty name inherits the nearest ancestor's name.
    const CUiString& own = OptionalText(&TOptionalTexts::virtualWnd);
    if (!own.IsEmpty())
        return own;
    if (m_pParent)
        return m_pParent->GetVirtualWnd();
    return CUiString();
}

DWORD CControlUI::GetBkColor() const
{
    return m_dwBackColor;
}

// Compares before storing, so only a real change triggers a repaint.
#define UIKIT_INVALIDATING_SETTER(field, value)                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (field == (value))                                                                                \
            return;                                                                                          \
        field = (value);                                                                                     \
        Invalidate();                                                                                        \
    } while (false)

void CControlUI::SetBkColor(DWORD dwBackColor)
{
    UIKIT_INVALIDATING_SETTER(m_dwBackColor, dwBackColor);
}

DWORD CControlUI::GetBkColor2() const
{
    return m_dwBackColor2;
}

void CControlUI::SetBkColor2(DWORD dwBackColor)
{
    UIKIT_INVALIDATING_SETTER(m_dwBackColor2, dwBackColor);
}

DWORD CControlUI::GetBkColor3() const
{
    return m_dwBackColor3;
}

void CControlUI::SetBkColor3(DWORD dwBackColor)
{
    UIKIT_INVALIDATING_SETTER(m_dwBackColor3, dwBackColor);
}

LPCWSTR CControlUI::GetBkImage() const
{
    return OptionalText(&TOptionalTexts::bkImage);
}

void CControlUI::SetBkImage(LPCWSTR pStrImage)
{
    SetImageText(&TOptionalTexts::bkImage, pStrImage);
}

LPCWSTR CControlUI::GetForeImage() const
{
    return OptionalText(&TOptionalTexts::foreImage);
}

void CControlUI::SetForeImage(LPCWSTR pStrImage)
{
    SetImageText(&TOptionalTexts::foreImage, pStrImage);
}

CUiString* CControlUI::ForeImageIfSet()
{
    // Returns null rather than creating the record.
    return m_pTexts ? &m_pTexts->foreImage : nullptr;
}

const CUiString& CControlUI::OptionalText(CUiString TOptionalTexts::*field) const
{
    // The shared static empty string keeps the returned reference valid even when no record
    // exists.
    static const CUiString none;
    return m_pTexts ? (*m_pTexts).*field : none;
}

void CControlUI::SetOptionalText(CUiString TOptionalTexts::*field, LPCWSTR text)
{
    // An empty text needs no record: without one every getter answers empty.
    if (m_pTexts || (text && *text))
        OptionalTexts().*field = text;
}

void CControlUI::SetImageText(CUiString TOptionalTexts::*field, LPCWSTR image)
{
    // Unlike SetOptionalText, this always creates the record, and it repaints only on a change.
    if (OptionalText(field) == image)
        return;
    OptionalTexts().*field = image;
    Invalidate();
}

CControlUI::TOptionalTexts& CControlUI::OptionalTexts()
{
    // Allocated lazily and owned by the control through the unique pointer.
    if (!m_pTexts)
        m_pTexts = std::make_unique<TOptionalTexts>();
    return *m_pTexts;
}

DWORD CControlUI::GetBorderColor() const
{
    return m_dwBorderColor;
}

void CControlUI::SetBorderColor(DWORD dwBorderColor)
{
    UIKIT_INVALIDATING_SETTER(m_dwBorderColor, dwBorderColor);
}

DWORD CControlUI::GetFocusBorderColor() const
{
    return m_dwFocusBorderColor;
}

void CControlUI::SetFocusBorderColor(DWORD dwBorderColor)
{
    UIKIT_INVALIDATING_SETTER(m_dwFocusBorderColor, dwBorderColor);
}

bool CControlUI::IsColorHSL() const
{
    return m_bColorHSL;
}

void CControlUI::SetColorHSL(bool bColorHSL)
{
    UIKIT_INVALIDATING_SETTER(m_bColorHSL, bColorHSL);
}

int CControlUI::GetBorderSize(bool bPixels) const
{
    return UnitsOf(m_nBorderSize, bPixels);
}

void CControlUI::SetBorderSize(int nSize, bool bPixels)
{
    UIKIT_INVALIDATING_SETTER(m_nBorderSize, static_cast<int>(PixelsOf(nSize, bPixels)));
}

RECT CControlUI::GetBorderSizes(bool bPixels) const
{
    return UnitsOf(m_rcBorderSize, bPixels);
}

void CControlUI::SetBorderSize(RECT rc, bool bPixels)
{
    rc = PixelsOf(rc, bPixels);
    // Per-side widths are used by PaintBorder only when neither the rounded case nor the
    // focused-rectangle case applies.
    if (SameRect(rc, m_rcBorderSize))
        return;
    m_rcBorderSize = rc;
    Invalidate();
}

void CControlUI::SetLeftBorderSize(int nSize, bool bPixels)
{
    UIKIT_INVALIDATING_SETTER(m_rcBorderSize.left, PixelsOf(nSize, bPixels));
}

void CControlUI::SetTopBorderSize(int nSize, bool bPixels)
{
    UIKIT_INVALIDATING_SETTER(m_rcBorderSize.top, PixelsOf(nSize, bPixels));
}

void CControlUI::SetRightBorderSize(int nSize, bool bPixels)
{
    UIKIT_INVALIDATING_SETTER(m_rcBorderSize.right, PixelsOf(nSize, bPixels));
}

void CControlUI::SetBottomBorderSize(int nSize, bool bPixels)
{
    UIKIT_INVALIDATING_SETTER(m_rcBorderSize.bottom, PixelsOf(nSize, bPixels));
}

#undef UIKIT_INVALIDATING_SETTER

int CControlUI::GetBorderStyle() const
{
    return m_nBorderStyle;
}

void CControlUI::SetBorderStyle(int nStyle)
{
    // No change check: every call repaints. The style reaches only the per-side lines.
    m_nBorderStyle = nStyle;
    Invalidate();
}

SIZE CControlUI::GetBorderRound(bool bPixels) const
{
    return UnitsOf(m_cxyBorderRound, bPixels);
}

void CControlUI::SetBorderRound(SIZE cxyRound, bool bPixels)
{
    cxyRound = PixelsOf(cxyRound, bPixels);
    if (cxyRound.cx == m_cxyBorderRound.cx && cxyRound.cy == m_cxyBorderRound.cy)
        return;
    m_cxyBorderRound = cxyRound;
    Invalidate();
}

RECT CControlUI::GetFocusPadding(bool bPixels) const
{
    return UnitsOf(m_rcFocusPadding, bPixels);
}

void CControlUI::SetFocusPadding(RECT rc, bool bPixels)
{
    // No repaint; the value takes effect the next time the focus frame is painted.
    m_rcFocusPadding = PixelsOf(rc, bPixels);
}

SIZE CControlUI::GetFocusRound(bool bPixels) const
{
    return UnitsOf(m_szFocusRound, bPixels);
}

void CControlUI::SetFocusRound(SIZE sz, bool bPixels)
{
    m_szFocusRound = PixelsOf(sz, bPixels);
}

DWORD CControlUI::GetFocusFrameColor() const
{
    return m_dwFocusFrameColor;
}

void CControlUI::SetFocusFrameColor(DWORD dwColor)
{
    m_dwFocusFrameColor = dwColor;
}

const RECT& CControlUI::GetPaintRect() const
{
    // Holds the area clipped by the last DoPaint that overlapped the item. It is not updated when
    // a paint misses the control.
    return m_rcPaint;
}

} // namespace UiKit
