// Recording stand-ins for the explorer and appointment product objects, made through the product
// object factory seam: which ribbon calls and item events reach which product object, and which
// service advised it. The application's product object stays the product's own.
//
//     CProductSeam seam;                                   // for the life of a test
//     ... start the add-in, open windows, press buttons ...
//     auto explorers = Products(EProductObject::Explorer);
#pragma once

#include <string>
#include <vector>

#include "MernowLib.h"
#include "addin/core/KivoApp.h"
#include "addin/core/ProductObjects.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"

namespace addin_tests
{

// Stands in for the explorer and appointment product objects: records the ribbon calls and item
// events it gets, shows every control, and keeps the service it was advised with.
class CRecordingProduct : public CComObjectRootEx<CComSingleThreadModel>,
                          public IDispatchVtableOnly<ICustAdviser>,
                          public IDispatchVtableOnly<ICustCtrl>,
                          public IDispatchVtableOnly<ICustExp>,
                          public IDispatchVtableOnly<ICustAppt>
{
public:
    BEGIN_COM_MAP(CRecordingProduct)
    COM_INTERFACE_ENTRY(ICustAdviser)
    COM_INTERFACE_ENTRY(ICustCtrl)
    COM_INTERFACE_ENTRY(ICustExp)
    COM_INTERFACE_ENTRY(ICustAppt)
    END_COM_MAP()

    STDMETHOD(UnAdvise)() override
    {
        service.Release();
        ++unadvised;
        return S_OK;
    }
    STDMETHOD(Advise)(IDispatch* advised) override
    {
        service = advised;
        return S_OK;
    }
    STDMETHOD(OnDefaultAction)(BSTR controlId) override
    {
        calls.push_back(L"click " + std::wstring(controlId ? controlId : L""));
        return S_OK;
    }
    STDMETHOD(OnGetVisible)(BSTR controlId, VARIANT_BOOL* visible) override
    {
        calls.push_back(L"visible " + std::wstring(controlId ? controlId : L""));
        *visible = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(OnCommit)() override { return S_OK; }
    STDMETHOD(OnDelete)() override
    {
        calls.push_back(L"delete");
        return S_OK;
    }
    STDMETHOD(ExecutePreCommand)(BSTR) override { return S_OK; }

    // The subject of the advised appointment service's item.
    std::wstring Subject() const
    {
        CComQIPtr<IAppointmentService> appointment(service);
        CComBSTR subject;
        if (appointment)
            appointment->get_Subject(&subject);
        return subject.m_str ? std::wstring(subject.m_str) : std::wstring();
    }

    EProductObject kind = EProductObject::Explorer;
    CComPtr<IDispatch> service;
    int unadvised = 0;
    std::vector<std::wstring> calls;
};

inline std::vector<CComPtr<CComObject<CRecordingProduct>>> g_products;

inline HRESULT CreateRecordingProduct(EProductObject kind, IUnknown** object)
{
    if (kind == EProductObject::Application)
    {
        CComObject<CKivoApp>* application = nullptr;
        HRESULT hr = CComObject<CKivoApp>::CreateInstance(&application);
        return FAILED(hr) ? hr : application->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
    }
    CComObject<CRecordingProduct>* product = nullptr;
    HRESULT hr = CComObject<CRecordingProduct>::CreateInstance(&product);
    if (FAILED(hr))
        return hr;
    product->kind = kind;
    g_products.push_back(product);
    return product->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(object));
}

inline std::vector<CComObject<CRecordingProduct>*> Products(EProductObject kind)
{
    std::vector<CComObject<CRecordingProduct>*> found;
    for (const auto& product : g_products)
    {
        if (product->kind == kind)
            found.push_back(product);
    }
    return found;
}

// The recording products in place of the product's own for the life of the object.
class CProductSeam
{
public:
    CProductSeam() : m_previous(SetProductObjectFactory(&CreateRecordingProduct)) {}
    ~CProductSeam()
    {
        g_products.clear();
        SetProductObjectFactory(m_previous);
    }
    CProductSeam(const CProductSeam&) = delete;
    CProductSeam& operator=(const CProductSeam&) = delete;

private:
    ProductObjectFactory m_previous;
};

} // namespace addin_tests
