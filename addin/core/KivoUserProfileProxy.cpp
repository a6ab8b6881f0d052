// The user-profile proxy.
#include "addin/core/KivoUserProfileProxy.h"

#include <json/value.h>

#include "addin/core/AddinState.h"
#include "addin/core/SchedulerObjects.h"
#include "records/JsonText.h"
#include "support/Log.h"
#include "support/Result.h"

CKivoUserProfileProxy::~CKivoUserProfileProxy()
{
    // Only releases the object; Advise is undone by Uninit alone.
    m_profile.Release();
}

void CKivoUserProfileProxy::Init()
{
    CAutoFunTrace trace(L"CKivoUserProfileProxy::Init");
    AtlGuardedCall([&] {
        // Once the object exists, a later Init does nothing, even if the component's Init failed
        // before.
        if (m_profile)
            return S_OK;
        const HRESULT hr = CreateSchedulerObject(CLSID_KivoUserProfile, &m_profile);
        if (FAILED(hr) || !m_profile)
        {
            LOG_ERROR << L"no user-profile object of the scheduling component: " << hr;
            return hr;
        }
        // An advise failure is only logged, and initialisation goes on.
        LOG_IF_FAILED(m_profile->Advise(GetUnknown()), L"profile object advise");
        // The HRESULT ends at AtlGuardedCall, because this method returns nothing.
        return m_profile->Init(CComBSTR(BuildCustomInfo()));
    });
}

void CKivoUserProfileProxy::Uninit()
{
    CAutoFunTrace trace(L"CKivoUserProfileProxy::Uninit");
    CComPtr<IKivoUserProfile> profile;
    // m_profile is emptied before UnAdvise, so a callback during UnAdvise already finds no object.
    // The local releases it on return.
    profile.Attach(m_profile.Detach());
    if (profile)
        profile->UnAdvise();
}

bool CKivoUserProfileProxy::StartGet(bool interactive)
{
    CAutoFunTrace trace(L"CKivoUserProfileProxy::StartGet");
    if (!m_profile)
        return false;
    // The active window's handle is widened to 64 bits as the component's parent argument.
    const __int64 parent = static_cast<__int64>(reinterpret_cast<INT_PTR>(::GetActiveWindow()));
    // The component's flag means silent, so an interactive fetch passes VARIANT_FALSE. Only
    // exactly S_OK counts as started.
    return m_profile->StartGet(parent, interactive ? VARIANT_FALSE : VARIANT_TRUE) == S_OK;
}

CMyString CKivoUserProfileProxy::GetUserConfig()
{
    CAutoFunTrace trace(L"CKivoUserProfileProxy::GetUserConfig");
    CComBSTR config;
    // A failed call and a null string both give the empty text.
    if (!m_profile || FAILED(m_profile->GetUserConfig(&config)) || !config.m_str)
        return CMyString();
    return CMyString(config.m_str);
}

STDMETHODIMP CKivoUserProfileProxy::Notify(SINK_TYPE, BSTR)
{
    return S_OK;
}

CMyString CKivoUserProfileProxy::BuildCustomInfo()
{
    const CAddinState* info = CAddinState::Instance();
    Json::Value root(Json::objectValue);
    root["customer"] = "outlook";
    // Without add-in state the version is still written, as an empty string.
    root["version"] = info ? info->GetOutlookVersion().ToUtf8() : std::string();
    return WriteCompactJsonText(root);
}

HRESULT CreateKivoUserProfileProxy(IUserProfileProxy** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return AtlGuardedCall([&] {
        CComObject<CKivoUserProfileProxy>* made = nullptr;
        const HRESULT hr = CComObject<CKivoUserProfileProxy>::CreateInstance(&made);
        if (FAILED(hr))
            return hr;
        // The caller's reference; *out stays null when creation fails.
        made->AddRef();
        *out = made;
        return S_OK;
    });
}
