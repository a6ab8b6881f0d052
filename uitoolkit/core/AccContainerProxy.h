#pragma once

// The proxies of containers: their items are their accessible children (child n is item n - 1,
// invisible items included), and the tile layout is a list.

#include "uitoolkit/core/AccProxyObject.h"

namespace UiKit
{

class CContainerUI;

class CAccContainerProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accChildCount(long* pcountChildren) override;
    STDMETHODIMP get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;

protected:
    // The bound control's container, looked up on first use and kept (not owned); null when the control
    // is gone or is no container.
    CContainerUI* GetContainer();

private:
    CContainerUI* m_pContainer = nullptr;
};

class CAccTileLayoutProxy : public CAccContainerProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
};

} // namespace UiKit
