#include "uitoolkit/core/ContainerUI.h"

#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/RenderEngine.h"

namespace UiKit
{

namespace
{

bool Meets(const RECT& a, const RECT& b)
{
    RECT ignored;
    return ::IntersectRect(&ignored, &a, &b) != FALSE;
}

} // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI()
{
    m_bDelayedDestroy = false;
    RemoveAll();
}

LPCWSTR CContainerUI::GetClass() const
{
    return L"ContainerUI";
}

LPVOID CContainerUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, L"IContainer") == 0)
        return static_cast<IContainerUI*>(this);
    if (pstrName && wcscmp(pstrName, L"Container") == 0)
        return static_cast<CContainerUI*>(this);
    return CControlUI::GetInterface(pstrName);
}

CControlUI* CContainerUI::GetItemAt(int iIndex) const
{
    return static_cast<CControlUI*>(m_items.GetAt(iIndex));
}

int CContainerUI::GetItemIndex(CControlUI* pControl) const
{
    return m_items.Find(pControl);
}

bool CContainerUI::SetItemIndex(CControlUI* pControl, int iIndex)
{
    const int current = m_items.Find(pControl);
    if (current < 0)
        return false;
    NeedUpdate();
    m_items.Remove(current);
    return m_items.InsertAt(iIndex, pControl);
}

int CContainerUI::GetCount() const
{
    return m_items.GetSize();
}

bool CContainerUI::Add(CControlUI* pControl)
{
    return AddAt(pControl, m_items.GetSize());
}

bool CContainerUI::AddAt(CControlUI* pControl, int iIndex)
{
    if (!pControl)
        return false;
    if (iIndex < 0 || iIndex > m_items.GetSize())
        return false;
    if (m_pManager)
        m_pManager->InitControls(pControl, this);
    else
        pControl->SetManager(nullptr, this, false);
    if (IsVisible())
        NeedUpdate();
    else
        pControl->SetInternVisible(false);
    return m_items.InsertAt(iIndex, pControl);
}

void CContainerUI::DestroyChild(CControlUI* pControl)
{
    if (!m_bAutoDestroy)
        return;
    if (m_bDelayedDestroy && m_pManager)
        m_pManager->AddDelayedCleanup(pControl);
    else
        delete pControl;
}

bool CContainerUI::Remove(CControlUI* pControl)
{
    if (!pControl)
        return false;
    const int index = m_items.Find(pControl);
    if (index < 0)
        return false;
    NeedUpdate();
    // Unlinked before it is destroyed, so that its destructor never finds itself among the children.
    m_items.Remove(index);
    DestroyChild(pControl);
    return true;
}

bool CContainerUI::RemoveAt(int iIndex)
{
    CControlUI* pControl = GetItemAt(iIndex);
    return pControl ? Remove(pControl) : false;
}

void CContainerUI::RemoveAll()
{
    // The list is swapped out first: destructors may reach back into the container.
    CStdPtrArray items(m_items);
    m_items.Empty();
    for (int i = 0; i < items.GetSize(); ++i)
        DestroyChild(static_cast<CControlUI*>(items[i]));
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit)
{
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetManager(pManager, this, bInit);
    CControlUI::SetManager(pManager, pParent, bInit);
}

void CContainerUI::SetPos(RECT rc, bool bPixels)
{
    CControlUI::SetPos(rc, bPixels);
    if (m_items.IsEmpty())
        return;
    RECT rcClient = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                     m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible())
            continue;
        if (pControl->IsFloat())
        {
            SetFloatPos(i);
            continue;
        }
        const RECT padding = pControl->GetPadding(true);
        RECT rcChild = {rcClient.left + padding.left, rcClient.top + padding.top, rcClient.right - padding.right,
                        rcClient.bottom - padding.bottom};
        pControl->SetPos(rcChild, true);
    }
}

void CContainerUI::SetFloatPos(int iIndex)
{
    CControlUI* pControl = GetItemAt(iIndex);
    if (!pControl || !pControl->IsVisible() || !pControl->IsFloat())
        return;
    const SIZE xy = pControl->GetFixedXY(true);
    const long w = pControl->GetFixedWidth(true);
    const long h = pControl->GetFixedHeight(true);
    const RECT& R = m_rcItem;
    RECT rc;
    if (xy.cx < 0)
    {
        rc.left = R.right + xy.cx - w;
        rc.right = R.right + xy.cx;
    }
    else
    {
        rc.left = R.left + xy.cx;
        rc.right = rc.left + w;
    }
    if (xy.cy < 0)
    {
        rc.top = R.bottom + xy.cy - h;
        rc.bottom = R.bottom + xy.cy;
    }
    else
    {
        rc.top = R.top + xy.cy;
        rc.bottom = rc.top + h;
    }
    const TRelativePosUI rel = pControl->GetRelativePos(true);
    if (rel.bRelative)
    {
        if (rel.szParent.cx != 0)
        {
            const long dx = (R.right - R.left) - rel.szParent.cx;
            const long dy = (R.bottom - R.top) - rel.szParent.cy;
            rc.left += dx * rel.nMoveXPercent / 100;
            rc.top += dy * rel.nMoveYPercent / 100;
            rc.right = rc.left + w + dx * rel.nZoomXPercent / 100;
            rc.bottom = rc.top + h + dy * rel.nZoomYPercent / 100;
        }
        pControl->SetRelativeParentSize(SIZE{R.right - R.left, R.bottom - R.top}, true);
    }
    pControl->SetPos(rc, true);
}

void CContainerUI::SetVisible(bool bVisible)
{
    if (m_bVisible == bVisible)
        return;
    CControlUI::SetVisible(bVisible);
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool bVisible)
{
    CControlUI::SetInternVisible(bVisible);
    for (int i = 0; i < m_items.GetSize(); ++i)
        static_cast<CControlUI*>(m_items[i])->SetInternVisible(IsVisible());
}

void CContainerUI::SetMouseEnabled(bool bEnable)
{
    CControlUI::SetMouseEnabled(bEnable);
}

CControlUI* CContainerUI::FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags)
{
    if ((uFlags & FINDFLAG_VISIBLE) != 0 && !IsVisible())
        return nullptr;
    if ((uFlags & FINDFLAG_ENABLED) != 0 && !IsEnabled())
        return nullptr;
    if ((uFlags & FINDFLAG_HITTEST) != 0)
    {
        if (!::PtInRect(&m_rcItem, *static_cast<LPPOINT>(pData)))
            return nullptr;
        if (!m_bMouseChildEnabled)
            return CControlUI::FindControl(Proc, pData, uFlags);
    }
    if ((uFlags & FINDFLAG_ME_FIRST) != 0)
    {
        if (CControlUI* pResult = CControlUI::FindControl(Proc, pData, uFlags))
            return pResult;
    }
    const RECT rcInner = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                          m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    const int count = m_items.GetSize();
    for (int n = 0; n < count; ++n)
    {
        const int i = (uFlags & FINDFLAG_TOP_FIRST) != 0 ? count - 1 - n : n;
        auto* pChild = static_cast<CControlUI*>(m_items[i]);
        CControlUI* pResult = pChild->FindControl(Proc, pData, uFlags);
        if (!pResult)
            continue;
        if ((uFlags & FINDFLAG_HITTEST) == 0 || pResult->IsFloat() ||
            ::PtInRect(&rcInner, *static_cast<LPPOINT>(pData)))
            return pResult;
    }
    if ((uFlags & FINDFLAG_ME_FIRST) == 0)
        return CControlUI::FindControl(Proc, pData, uFlags);
    return nullptr;
}

void CContainerUI::DoEvent(TEventUI& event)
{
    CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    if (!pstrName || !pstrValue)
        return;
    if (wcscmp(pstrName, L"inset") == 0)
        SetInset(ParseRect(pstrValue));
    else if (wcscmp(pstrName, L"outline") == 0)
        EnableOutlineFocus(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"mousechild") == 0)
        SetMouseChildEnabled(ParseBool(pstrValue));
    else if (wcscmp(pstrName, L"childpadding") == 0)
        SetChildPadding(_wtoi(pstrValue));
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

void CContainerUI::DoPaint(HDC hDC, const RECT& rcPaint)
{
    RECT rcTemp = {};
    if (!::IntersectRect(&rcTemp, &rcPaint, &m_rcItem))
        return;
    CRenderClip clip;
    CRenderClip::GenerateClip(hDC, rcTemp, clip);
    CControlUI::DoPaint(hDC, rcPaint);
    if (m_items.IsEmpty())
        return;

    const RECT rcChildArea = {m_rcItem.left + m_rcInset.left, m_rcItem.top + m_rcInset.top,
                              m_rcItem.right - m_rcInset.right, m_rcItem.bottom - m_rcInset.bottom};
    RECT rcInside = {};
    if (!::IntersectRect(&rcInside, &rcPaint, &rcChildArea))
    {
        for (int i = 0; i < m_items.GetSize(); ++i)
        {
            auto* pControl = static_cast<CControlUI*>(m_items[i]);
            if (!pControl->IsVisible() || !pControl->IsFloat())
                continue;
            if (Meets(rcPaint, pControl->GetPos()) && Meets(m_rcItem, pControl->GetPos()))
                pControl->DoPaint(hDC, rcPaint);
        }
        return;
    }
    CRenderClip childClip;
    CRenderClip::GenerateClip(hDC, rcInside, childClip);
    for (int i = 0; i < m_items.GetSize(); ++i)
    {
        auto* pControl = static_cast<CControlUI*>(m_items[i]);
        if (!pControl->IsVisible() || !Meets(rcPaint, pControl->GetPos()))
            continue;
        if (pControl->IsFloat())
        {
            if (!Meets(m_rcItem, pControl->GetPos()))
                continue;
            CRenderClip::UseOldClipBegin(hDC, childClip);
            pControl->DoPaint(hDC, rcPaint);
            CRenderClip::UseOldClipEnd(hDC, childClip);
        }
        else if (Meets(rcChildArea, pControl->GetPos()))
        {
            pControl->DoPaint(hDC, rcPaint);
        }
    }
}

RECT CContainerUI::GetInset(bool bPixels) const
{
    return bPixels ? m_rcInset : CHighDpi::ToLogic(m_rcInset);
}

void CContainerUI::SetInset(RECT rcInset, bool bPixels)
{
    if (!bPixels)
        rcInset = CHighDpi::ToPixel(rcInset);
    if (::EqualRect(&rcInset, &m_rcInset))
        return;
    m_rcInset = rcInset;
    NeedUpdate();
}

int CContainerUI::GetChildPadding(bool bPixels) const
{
    return bPixels ? m_iChildPadding : CHighDpi::ToLogic(m_iChildPadding);
}

void CContainerUI::SetChildPadding(int iPadding, bool bPixels)
{
    if (!bPixels)
        iPadding = CHighDpi::ToPixel(iPadding);
    if (iPadding == m_iChildPadding)
        return;
    m_iChildPadding = iPadding;
    NeedUpdate();
}

bool CContainerUI::IsAutoDestroy() const
{
    return m_bAutoDestroy;
}

void CContainerUI::SetAutoDestroy(bool bAuto)
{
    m_bAutoDestroy = bAuto;
}

bool CContainerUI::IsDelayedDestroy() const
{
    return m_bDelayedDestroy;
}

void CContainerUI::SetDelayedDestroy(bool bDelayed)
{
    m_bDelayedDestroy = bDelayed;
}

bool CContainerUI::IsMouseChildEnabled() const
{
    return m_bMouseChildEnabled;
}

void CContainerUI::SetMouseChildEnabled(bool bEnable)
{
    m_bMouseChildEnabled = bEnable;
}

CControlUI* CContainerUI::FindSubControl(LPCWSTR pstrSubControlName)
{
    return m_pManager ? m_pManager->FindSubControlByName(this, pstrSubControlName) : nullptr;
}

bool CContainerUI::IsOutlineFocusEnabled() const
{
    return m_bOutlineFocus;
}

void CContainerUI::EnableOutlineFocus(bool bEnable)
{
    m_bOutlineFocus = bEnable;
}

} // namespace UiKit
