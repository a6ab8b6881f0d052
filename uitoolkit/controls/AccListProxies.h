#pragma once

// The accessible objects of lists, combo boxes and tab bars and of their items. A list's children are
// its rows (its body's items), a combo box's its items and a tab bar's its tabs; the selected row of a
// list reports itself selected and focused, the hovered item of an open drop list focused.

#include "uitoolkit/core/AccContainerProxy.h"

namespace UiKit
{

class CAccListProxy : public CAccContainerProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
};

// A row of a list.
class CAccListItemProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    LONG GetControlStatus(CControlUI* pControl) override;
};

// A row of a combo box's drop list.
class CAccDropListItemProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    LONG GetControlStatus(CControlUI* pControl) override;
};

// A list row that holds other controls: named by the row's own accessible name.
class CAccListItemContainerProxy : public CAccContainerProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    LONG GetControlStatus(CControlUI* pControl) override;
    CUiString GetControlText() override;
};

// A combo box; its default action opens the drop list once the call has returned.
class CAccComboBoxProxy : public CAccContainerProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP accDoDefaultAction(VARIANT varChild) override;
};

class CAccTabBarProxy : public CAccContainerProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
};

} // namespace UiKit
