/*
 * Implements the accessible objects of lists, list rows, drop-down rows, row containers, combo
 * boxes and tab bars. The row states are built here from visibility and enablement alone, without
 * calling the base class, so a row never reports its own focus. A list row or row container
 * reports selected and focused together while it is selected. A drop-down row reports focused
 * while the pointer hovers over it.
 */
#include "uitoolkit/controls/AccListProxies.h"

#include "support/Log.h"
#include "uitoolkit/controls/ListContainerElementUI.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/ListItemInterface.h"

namespace UiKit
{

namespace
{

IListItemUI* ListItemOf(CControlUI* pControl)
{
    // A null control has no list-item interface.
    return pControl ? static_cast<IListItemUI*>(pControl->GetInterface(UiInterface::kListItem)) : nullptr;
}

// Invisible and unavailable as the base reports them; a row's own focus is not reported.
LONG RowVisibility(CControlUI* pControl)
{
    LONG state = 0;
    if (!pControl->IsVisible())
        state |= STATE_SYSTEM_INVISIBLE;
    if (!pControl->IsEnabled())
        state |= STATE_SYSTEM_UNAVAILABLE;
    return state;
}

// A row of a list: selected and focused while selected.
LONG ListRowState(CControlUI* pControl)
{
    // A null control reports no state at all.
    if (!pControl)
        return 0;
    LONG state = RowVisibility(pControl);
    IListItemUI* item = ListItemOf(pControl);
    if (item && item->IsSelected())
        state |= STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED;
    return state;
}

} // namespace

STDMETHODIMP CAccListProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccListProxy::get_accRole");
    if (!ControlInterface<void>(UiInterface::kList))
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    // The list role is given only while the control has the list interface.
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_LIST);
}

STDMETHODIMP CAccListItemProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccListItemProxy::get_accRole");
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_LISTITEM);
}

LONG CAccListItemProxy::GetControlStatus(CControlUI* pControl)
{
    // A list row's state depends only on its visibility, enablement and selection.
    return ListRowState(pControl);
}

STDMETHODIMP CAccDropListItemProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccDropListItemProxy::get_accRole");
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_LISTITEM);
}

LONG CAccDropListItemProxy::GetControlStatus(CControlUI* pControl)
{
    if (!pControl)
        return 0;
    LONG state = RowVisibility(pControl);
    IListItemUI* item = ListItemOf(pControl);
    // A drop-down row reports focused from hovering and never reports selected.
    if (item && item->IsItemHovered())
        state |= STATE_SYSTEM_FOCUSED;
    return state;
}

STDMETHODIMP CAccListItemContainerProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccListItemContainerProxy::get_accRole");
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_LISTITEM);
}

LONG CAccListItemContainerProxy::GetControlStatus(CControlUI* pControl)
{
    // A row container reports the same state as a plain list row.
    return ListRowState(pControl);
}

CUiString CAccListItemContainerProxy::GetControlText()
{
    // The name comes from the row's accessible-container interface; without that interface, the
    // name is empty.
    auto* row = ControlInterface<IAccListItemContainerImpl>(UiInterface::kListContainerAccessible);
    return row ? row->GetAccDisplayName() : CUiString();
}

STDMETHODIMP CAccComboBoxProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccComboBoxProxy::get_accRole");
    // The combo-box role is given only while the control has the combo interface.
    if (!ControlInterface<void>(UiInterface::kCombo))
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_COMBOBOX);
}

STDMETHODIMP CAccComboBoxProxy::accDoDefaultAction(VARIANT varChild)
{
    CAutoFunTrace trace(L"CAccComboBoxProxy::accDoDefaultAction");
    // As with buttons, the combo box is activated only after this call returns.
    return ActivateLater(L"Combo", varChild);
}

STDMETHODIMP CAccTabBarProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccTabBarProxy::get_accRole");
    // The page-tab-list role is given without checking any interface.
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_PAGETABLIST);
}

} // namespace UiKit
