/*
 * Exposes a container control's items as its accessible children and gives tile layouts the list
 * role. Without a bound control, or when the control is no container, each call falls back to the
 * plain control proxy. The container pointer is looked up once and cached, but it is only handed
 * out while a control is still bound.
 */
#include "uitoolkit/core/AccContainerProxy.h"

#include "support/Log.h"
#include "uitoolkit/core/ContainerUI.h"

namespace UiKit
{

// The cache is not cleared when the control goes, so the GetControl check comes first and stops a
// detached proxy from returning it.
CContainerUI* CAccContainerProxy::GetContainer()
{
    if (!GetControl())
        return nullptr;
    if (!m_pContainer)
        m_pContainer = ControlInterface<CContainerUI>(UiInterface::kContainer);
    return m_pContainer;
}

STDMETHODIMP CAccContainerProxy::get_accChildCount(long* pcountChildren)
{
    CAutoFunTrace trace(L"CAccContainerProxy::get_accChildCount");
    CContainerUI* container = GetContainer();
    if (!container)
        return CAccProxyObject::get_accChildCount(pcountChildren);
    const HRESULT hr = CheckCall(pcountChildren);
    if (hr != S_OK)
        return hr;
    *pcountChildren = container->GetCount();
    return S_OK;
}

STDMETHODIMP CAccContainerProxy::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    CAutoFunTrace trace(L"CAccContainerProxy::get_accChild");
    CContainerUI* container = GetContainer();
    if (!container)
        return CAccProxyObject::get_accChild(varChild, ppdispChild);
    const HRESULT hr = CheckCall(ppdispChild);
    if (hr != S_OK)
        return hr;
    // Child n maps to item n − 1, so an lVal equal to the count is allowed. With 3 items, child 3
    // gives item 2 and child 4 gives E_INVALIDARG. Negative ids find no item and end in E_FAIL.
    if (varChild.vt != VT_I4 || varChild.lVal > container->GetCount())
        return E_INVALIDARG;
    *ppdispChild = nullptr;
    if (varChild.lVal == CHILDID_SELF)
        return AnswerSelf(ppdispChild);
    CControlUI* item = varChild.lVal > 0 ? container->GetItemAt(varChild.lVal - 1) : nullptr;
    CAccProxyObject* proxy = item ? item->GetAccProxyObject() : nullptr;
    if (!proxy)
        return E_FAIL;
    proxy->AddRef();
    *ppdispChild = proxy;
    return S_OK;
}

STDMETHODIMP CAccTileLayoutProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccTileLayoutProxy::get_accRole");
    // Only a control that answers the tile-layout interface reports the list role; any other falls
    // back to the base role.
    if (!ControlInterface<void>(UiInterface::kTileLayout))
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_LIST);
}

} // namespace UiKit
