// The product objects that the services create: the application's (ribbon XML and pictures), one
// per explorer window and one per open appointment. The services reach them through the
// customization interfaces only, so a test may put objects of its own in their place.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include "MernowLib.h"
#include "platform/atl/Atl.h"
#include "support/Result.h"

enum class EProductObject
{
    Application,
    Explorer,
    Appointment,
};

using ProductObjectFactory = HRESULT (*)(EProductObject kind, IUnknown** object);

// Replaces the factory (null: the product's own classes); returns the one in use before.
ProductObjectFactory SetProductObjectFactory(ProductObjectFactory factory) noexcept;
// The factory a test set; null while the product's own classes serve.
ProductObjectFactory GetProductObjectFactory() noexcept;

// What a product object of the own class is handed before it is advised: nothing, by default.
struct CNoPreparation
{
    template <class T> void operator()(T&) const noexcept {}
};

// A new object of the product class T, with one reference for the caller (the own classes' creation),
// handed to `prepare` (called with T&, must not throw) before it is handed out.
template <class T, class TPrepare = CNoPreparation>
HRESULT CreateProductAs(IUnknown** object, TPrepare prepare = TPrepare()) noexcept
{
    CComObject<T>* created = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&created);
    if (FAILED(hr))
        return hr;
    created->AddRef();
    prepare(static_cast<T&>(*created));
    hr = created->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    created->Release();
    return hr;
}

// A new product object of that kind, with one reference for the caller: the factory's when a test
// set one, else a new object of TOwn, the product's own class of that kind, which the service that
// asks names (the core does not know the appointment side's class), prepared by `prepare`.
template <class TOwn, class TPrepare = CNoPreparation>
HRESULT CreateProductObject(EProductObject kind, IUnknown** object, TPrepare prepare = TPrepare()) noexcept
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const ProductObjectFactory factory = GetProductObjectFactory();
    return factory ? factory(kind, object) : CreateProductAs<TOwn>(object, prepare);
}

// The product object a service creates and advises with itself (the explorer's and an
// appointment's), held as TProduct while the service serves.
template <class TProduct> class CAdvisedProduct
{
public:
    // Creates the product object of that kind (TOwn, prepared by `prepare`, or the test factory's),
    // advises it with the service when it takes advice (a failure is logged as `adviseFailure`), and
    // holds it; E_FAIL when it cannot be created.
    template <class TOwn, class TPrepare = CNoPreparation>
    HRESULT Create(EProductObject kind, IDispatch* service, const wchar_t* adviseFailure,
                   TPrepare prepare = TPrepare())
    {
        CComPtr<IUnknown> product;
        if (FAILED(CreateProductObject<TOwn>(kind, &product, prepare)))
            return E_FAIL;
        product->QueryInterface(IID_ICustAdviser, reinterpret_cast<void**>(&m_adviser));
        if (m_adviser)
            LOG_IF_FAILED(m_adviser->Advise(service), adviseFailure);
        product->QueryInterface(__uuidof(TProduct), reinterpret_cast<void**>(&m_product));
        return S_OK;
    }
    // Un-advises the product object and lets go of it.
    void UnadviseAndRelease()
    {
        if (m_adviser)
            m_adviser->UnAdvise();
        m_product.Release();
    }
    // Null before Create and after UnadviseAndRelease.
    TProduct* Get() const noexcept { return m_product; }

private:
    CComPtr<TProduct> m_product;
    CComPtr<ICustAdviser> m_adviser;
};

// Hands a ribbon callback to a product object: a visibility question when `visible` is given,
// otherwise a click. S_FALSE when the object takes no ribbon calls; else what it answered.
HRESULT CallProductControl(IUnknown* product, const wchar_t* controlId, VARIANT_BOOL* visible) noexcept;
