#include "scheduler/KivoUserProfile.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "records/JsonText.h"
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

// Characters of the host's name and of its version.
constexpr int kMaxHostDescriptionText = 64;

// A member of the host description: absent, or a string of at most kMaxHostDescriptionText characters.
bool ReadDescriptionText(const Json::Value& info, const char* name, bool& present, CMyString& text)
{
    const Json::Value* value = FindMember(info, name);
    present = value != nullptr;
    return !value || (ReadString(*value, text) && text.GetLength() <= kMaxHostDescriptionText);
}

// The host description {"customer", "version"}: one JSON object whose members, when present, are short
// strings. False, changing nothing, for any other text. Without "customer" nothing is taken.
bool ApplyCustomInfo(const CMyString& text)
{
    Json::Value info;
    bool hasCustomer = false;
    bool hasVersion = false;
    CMyString customer;
    CMyString version;
    if (!ParseJsonDocument(text, info) || !info.isObject() ||
        !ReadDescriptionText(info, "customer", hasCustomer, customer) ||
        !ReadDescriptionText(info, "version", hasVersion, version))
        return false;
    if (!hasCustomer)
        return true;
    SetProductType(customer.CompareNoCase(L"notes") == 0 ? ProductNotes : ProductOutlook);
    if (hasVersion)
        SetHostVersion(version.GetString());
    return true;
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
        GetGlobalInfo().FetchUserProfile(reinterpret_cast<HWND>(static_cast<INT_PTR>(hWndParent)), true);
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
    return AtlGuardedCall([&] {
        // A null or empty text describes nothing; anything else must be a host description.
        if (customInfo && *customInfo && !ApplyCustomInfo(CMyString(customInfo)))
        {
            LOG_ERROR << L"a host description that is no JSON object of short texts is refused";
            return E_INVALIDARG;
        }
        StopOwnGdiplus();
        if (NeedsOwnGdiplus())
        {
            Gdiplus::GdiplusStartupInput input;
            if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr) != Gdiplus::Ok)
                m_gdiplusToken = 0;
        }
        return S_OK;
    });
}
