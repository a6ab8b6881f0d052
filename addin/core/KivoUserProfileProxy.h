// The add-in's link to the scheduling component's user-profile object: the signed-in user's
// profile, the personal audio conferences and the user configuration come from there. While the
// proxy holds the object, the component keeps its link to the meeting client.
//
//     CComPtr<IUserProfileProxy> proxy;
//     CreateUserProfileProxy(&proxy);      // makes one of these
//     proxy->Init();
//     proxy->StartGet(false);              // a silent fetch
//     proxy->Uninit();
#pragma once

#include "KivoSchedulerLib.h"
#include "MernowLib.h"
#include "addin/core/Registration.h"
#include "addin/core/UserProfileProxy.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CKivoUserProfileProxy
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CKivoUserProfileProxy, &CLSID_KivoUserProfileProxy>,
      public IDispatchImpl<IKivoUserProfileProxy, &IID_IKivoUserProfileProxy, &LIBID_MernowLib>,
      public IKivoSchedulerSink,
      public IUserProfileProxy
{
public:
    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptKivoUserProfileProxy>)
    BEGIN_COM_MAP(CKivoUserProfileProxy)
    COM_INTERFACE_ENTRY(IKivoUserProfileProxy)
    COM_INTERFACE_ENTRY2(IDispatch, IKivoUserProfileProxy)
    COM_INTERFACE_ENTRY(IKivoSchedulerSink)
    END_COM_MAP()

    ~CKivoUserProfileProxy();

    // IUserProfileProxy. Without the component's object (its module not loaded or without class
    // objects) nothing is called: StartGet reports false, GetUserConfig the empty text.
    void Init() override;
    void Uninit() override;
    bool StartGet(bool interactive) override;
    CMyString GetUserConfig() override;

    // IKivoSchedulerSink: the component never calls it.
    STDMETHOD(Notify)(SINK_TYPE sinkType, BSTR more) override;

    // The host description {"customer":"outlook","version": the host's version}.
    static CMyString BuildCustomInfo();
    // Test surface: only tests ask it.
    bool HasProfileObject() const noexcept { return m_profile != nullptr; }

private:
    CComPtr<IKivoUserProfile> m_profile;
};

// A new proxy with one reference for the caller, not yet initialised.
HRESULT CreateKivoUserProfileProxy(IUserProfileProxy** out) noexcept;
