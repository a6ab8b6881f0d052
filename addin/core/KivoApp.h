// The application's product object: the ribbon XML for each ribbon the host shows, taken from the
// resource library (XML 202 for "Microsoft.Outlook.Explorer", 204 for
// "Microsoft.Outlook.Appointment"), and the pictures that XML names.
#pragma once

#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "addin/core/VtableDispatch.h"
#include "platform/atl/Atl.h"

class CKivoApp : public CComObjectRootEx<CComSingleThreadModel>,
                 public CComCoClass<CKivoApp, &CLSID_KivoApp>,
                 public IDispatchImpl<IKivoApp, &IID_IKivoApp, &LIBID_MernowLib>,
                 public IDispatchVtableOnly<ICustApp>,
                 public IDispatchVtableOnly<ICustAdviser>
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoApp>)
    BEGIN_COM_MAP(CKivoApp)
    COM_INTERFACE_ENTRY(IKivoApp)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoApp)
    COM_INTERFACE_ENTRY(ICustApp)
    COM_INTERFACE_ENTRY(ICustAdviser)
    END_COM_MAP()

    // ICustApp: an empty text for a ribbon the product does not customize; always S_OK.
    STDMETHOD(GetCustomUI)(BSTR ribbonId, BSTR* xml) override;
    // The picture of the bitmap resource whose number the name is; always S_OK, and nothing is
    // stored through `picture` when there is no such picture.
    STDMETHOD(LoadImage)(BSTR imageName, IDispatch** picture) override;

    // The picture of bitmap resource `resourceId` of the resource library; always S_OK.
    HRESULT GetPictureObject(UINT resourceId, IDispatch** picture);

    // ICustAdviser: the application's product object keeps no service.
    STDMETHOD(UnAdvise)() override;
    STDMETHOD(Advise)(IDispatch* service) override;
};
