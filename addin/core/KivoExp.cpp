// The product object of one explorer window.
#include "addin/core/KivoExp.h"

#include "addin/core/GlobalInfo.h"
#include "addin/core/RibbonControls.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/ProcessUser.h"

namespace
{
bool HasPACEntry(int index)
{
    CGlobalInfo* globalInfo = CGlobalInfo::Instance();
    return globalInfo && globalInfo->HasPACEntry(index);
}

bool CanShareScreen()
{
    int flags = 0;
    return PluginGetCapabilities(&flags) == PluginResultOk && (flags & PluginCapabilityInstallFolder) != 0;
}
} // namespace

HRESULT CKivoExp::UnAdvise()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::UnAdvise");
        m_service.Release();
        return S_OK;
    });
}

HRESULT CKivoExp::Advise(IDispatch* service)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::Advise");
        m_service.Release();
        if (service)
            service->QueryInterface(IID_IExplorerService, reinterpret_cast<void**>(&m_service));
        return S_OK;
    });
}

HRESULT CKivoExp::OnDefaultAction(BSTR controlId)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::OnDefaultAction");
        const CMyString id(controlId);
        LOG_INFO << L"Click on [" << id.Mid(kRibbonIdPrefixLength).GetString() << L"]";
        return S_OK;
    });
}

HRESULT CKivoExp::OnGetVisible(BSTR controlId, VARIANT_BOOL* visible)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::OnGetVisible");
        if (visible)
            *visible = IsVisible(GetControlId(controlId)) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

CMyString CKivoExp::GetControlId(BSTR controlId)
{
    CAutoFunTrace trace(L"CKivoExp::GetControlId");
    return RibbonControlName(controlId);
}

bool CKivoExp::IsVisible(const CMyString& button)
{
    if (button.CompareNoCase(L"OpenLogFolder") == 0)
        return false;
    if (button.CompareNoCase(L"StartGroupSharing") == 0)
        return CanShareScreen();
    if (button.CompareNoCase(L"CheckForUpdate") == 0)
        return IsInteractiveUser();
    if (button.CompareNoCase(L"SchedulePAC") == 0)
        return HasPACEntry(0) && !HasPACEntry(1);
    if (button.CompareNoCase(L"SchedulePAC1") == 0 || button.CompareNoCase(L"SchedulePAC2") == 0)
        return HasPACEntry(0) && HasPACEntry(1);
    return true;
}
