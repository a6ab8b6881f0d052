// The product's own objects, or the ones a test supplies.
#include "addin/core/ProductObjects.h"

#include <utility>

namespace
{
// Process-wide and unguarded; null selects the product's own classes.
ProductObjectFactory g_factory = nullptr;
} // namespace

ProductObjectFactory SetProductObjectFactory(ProductObjectFactory factory) noexcept
{
    // Returning the previous factory lets a test put it back afterwards.
    return std::exchange(g_factory, factory);
}

ProductObjectFactory GetProductObjectFactory() noexcept
{
    return g_factory;
}

HRESULT CallProductControl(IUnknown* product, const wchar_t* controlId, VARIANT_BOOL* visible) noexcept
{
    CComQIPtr<ICustCtrl> control(product);
    if (!control)
        return S_FALSE;
    CComBSTR id(controlId);
    // A null controlId passes a null BSTR on; a non-null one that yields no BSTR means the copy
    // could not be allocated.
    if (controlId && !id)
        return E_OUTOFMEMORY;
    return visible ? control->OnGetVisible(id, visible) : control->OnDefaultAction(id);
}
