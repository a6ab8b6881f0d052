// The product's own objects, or the ones a test supplies.
#include "addin/core/ProductObjects.h"

#include "addin/core/AppointmentSide.h"
#include "addin/core/KivoApp.h"
#include "addin/core/KivoExp.h"

#include <utility>

namespace
{
HRESULT CreateOwnProductObject(EProductObject kind, IUnknown** object) noexcept
{
    switch (kind)
    {
    case EProductObject::Application:
        return CreateProductAs<CKivoApp>(object);
    case EProductObject::Explorer:
        return CreateProductAs<CKivoExp>(object);
    case EProductObject::Appointment:
        return CreateOwnAppointmentProduct(object);
    }
    return E_INVALIDARG;
}

ProductObjectFactory g_factory = nullptr;
} // namespace

HRESULT CreateProductObject(EProductObject kind, IUnknown** object) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return g_factory ? g_factory(kind, object) : CreateOwnProductObject(kind, object);
}

ProductObjectFactory SetProductObjectFactory(ProductObjectFactory factory) noexcept
{
    return std::exchange(g_factory, factory);
}

HRESULT CallProductControl(IUnknown* product, const wchar_t* controlId, VARIANT_BOOL* visible) noexcept
{
    CComQIPtr<ICustCtrl> control(product);
    if (!control)
        return S_FALSE;
    CComBSTR id(controlId);
    if (controlId && !id)
        return E_OUTOFMEMORY;
    return visible ? control->OnGetVisible(id, visible) : control->OnDefaultAction(id);
}
