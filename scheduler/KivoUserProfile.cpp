#include "scheduler/KivoUserProfile.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "scheduler/records/JsonText.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/ProcessUser.h"

#include <gdiplus.h>

namespace
{

// Outlook versions whose own GDI+ start does not cover the component's windows (12 and 14).
bool NeedsOwnGdiplus()
{
    const int kind = GetOutlookVersionKind();
    return GetProductType() == ProductOutlook && kind >= 1 && kind <= 3;
}

void ApplyCustomInfo(const CMyString& text)
{
    Json::Value info;
    if (text.IsEmpty() || !ParseJson(text, info))
        return;
    const Json::Value* customer = FindMember(info, "customer");
    if (!customer)
        return;
    SetProductType(ReadText(*customer).CompareNoCase(L"notes") == 0 ? ProductNotes : ProductOutlook);
    if (const Json::Value* version = FindMember(info, "version"))
        SetHostVersion(ReadText(*version).GetString());
}

} // namespace

CKivoUserProfile::CKivoUserProfile()
{
    CAutoFunTrace trace(L"CKivoUserProfile::CKivoUserProfile");
    CKivoService::AddLinkReference();
    try
    {
        GetGlobalInfo().Init();
    }
    catch (...)
    {
        LOG_ERROR << L"the component state could not be started";
    }
}

CKivoUserProfile::~CKivoUserProfile()
{
    CAutoFunTrace trace(L"CKivoUserProfile::~CKivoUserProfile");
    StopOwnGdiplus();
    try
    {
        GetGlobalInfo().Uninit();
    }
    catch (...)
    {
        LOG_ERROR << L"the component state could not be saved";
    }
    CKivoService::ReleaseLinkReference();
}

void CKivoUserProfile::StopOwnGdiplus()
{
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
}

STDMETHODIMP CKivoUserProfile::StartGet(__int64 hWndParent, VARIANT_BOOL bSilent)
{
    CAutoFunTrace trace(L"CKivoUserProfile::StartGet");
    CComPtr<IKivoUserProfile> self(this);
    if (bSilent != VARIANT_TRUE)
        return S_OK;
    AtlGuardedCall([&] {
        CClientInstallHold installHold;
        GetGlobalInfo().FetchUserProfile(reinterpret_cast<HWND>(static_cast<INT_PTR>(hWndParent)));
        return S_OK;
    });
    return S_OK;
}

STDMETHODIMP CKivoUserProfile::GetUserConfig(BSTR* lpbstrUserProfile)
{
    CAutoFunTrace trace(L"CKivoUserProfile::GetUserConfig");
    CComPtr<IKivoUserProfile> self(this);
    if (!lpbstrUserProfile)
        return E_INVALIDARG;
    *lpbstrUserProfile = nullptr;
    AtlGuardedCall([&] {
        *lpbstrUserProfile = ::SysAllocString(GetGlobalInfo().GetUserSettingJson().GetString());
        return S_OK;
    });
    return S_OK;
}

STDMETHODIMP CKivoUserProfile::Init(BSTR customInfo)
{
    CAutoFunTrace trace(L"CKivoUserProfile::Init");
    CComPtr<IKivoUserProfile> self(this);
    AtlGuardedCall([&] {
        if (customInfo)
            ApplyCustomInfo(CMyString(customInfo));
        StopOwnGdiplus();
        if (NeedsOwnGdiplus())
        {
            Gdiplus::GdiplusStartupInput input;
            if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
                m_gdiplusToken = 0;
        }
        return S_OK;
    });
    return S_OK;
}
