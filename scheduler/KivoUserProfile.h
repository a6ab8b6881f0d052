#pragma once

// The COM object behind IKivoUserProfile: the add-in's handle on the component's state. While at least
// one exists, the link to the meeting client exists and the state is started (settings read, GDI+
// running); the last one to go saves the state and deletes the link.

#include "KivoSchedulerLib.h"
#include "platform/atl/Atl.h"
#include "scheduler/SchedulerSink.h"

class CKivoUserProfile : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CKivoUserProfile, &CLSID_KivoUserProfile>,
                         public CSchedulerSinkSource<IKivoUserProfile>
{
public:
    DECLARE_REGISTRY_CLASS(&CLSID_KivoUserProfile, L"Ostrel.KivoUserProfile", L"Ostrel.KivoUserProfile.1",
                           L"KivoUserProfile Class", L"Apartment", &LIBID_KivoSchedulerLib, false)

    BEGIN_COM_MAP(CKivoUserProfile)
    COM_INTERFACE_ENTRY(IKivoUserProfile)
    END_COM_MAP()

    CKivoUserProfile();
    virtual ~CKivoUserProfile();

    STDMETHOD(StartGet)(__int64 hWndParent, VARIANT_BOOL bSilent) override;
    STDMETHOD(GetUserConfig)(BSTR* lpbstrUserProfile) override;
    STDMETHOD(Init)(BSTR customInfo) override;


private:
    void StopOwnGdiplus();

    ULONG_PTR m_gdiplusToken = 0;
};
