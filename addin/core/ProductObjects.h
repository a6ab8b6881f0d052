// The product objects that the services create: the application's (ribbon XML and pictures), one
// per explorer window and one per open appointment. The services reach them through the
// customization interfaces only, so a test may put objects of its own in their place.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include "platform/atl/Atl.h"

enum class EProductObject
{
    Application,
    Explorer,
    Appointment,
};

using ProductObjectFactory = HRESULT (*)(EProductObject kind, IUnknown** object);

// A new product object of that kind, with one reference for the caller.
HRESULT CreateProductObject(EProductObject kind, IUnknown** object) noexcept;
// Replaces the factory (null: the product's own classes); returns the one in use before.
ProductObjectFactory SetProductObjectFactory(ProductObjectFactory factory) noexcept;

// A new object of the product class T, with one reference for the caller (the own classes' creation).
template <class T> HRESULT CreateProductAs(IUnknown** object) noexcept
{
    CComObject<T>* created = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&created);
    if (FAILED(hr))
        return hr;
    created->AddRef();
    hr = created->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    created->Release();
    return hr;
}

// Hands a ribbon callback to a product object: a visibility question when `visible` is given,
// otherwise a click. S_FALSE when the object takes no ribbon calls; else what it answered.
HRESULT CallProductControl(IUnknown* product, const wchar_t* controlId, VARIANT_BOOL* visible) noexcept;
