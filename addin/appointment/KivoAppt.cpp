// The product object of one open appointment.
#include "addin/appointment/KivoAppt.h"

#include "addin/core/GlobalInfo.h"
#include "addin/core/RibbonControls.h"
#include "support/Log.h"

CKivoAppt::CKivoAppt()
{
    CAutoFunTrace trace(L"CKivoAppt::CKivoAppt");
}

HRESULT CKivoAppt::Advise(IDispatch* service)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::Advise");
        m_service.Release();
        if (service)
            service->QueryInterface(IID_IAppointmentService, reinterpret_cast<void**>(&m_service));
        UpdateStatus(1);
        return S_OK;
    });
}

HRESULT CKivoAppt::UnAdvise()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::UnAdvise");
        m_service.Release();
        return S_OK;
    });
}

HRESULT CKivoAppt::OnDefaultAction(BSTR controlId)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::OnDefaultAction");
        LOG_INFO << L"Click on [" << (controlId ? controlId : L"") << L"]";
        return S_OK;
    });
}

HRESULT CKivoAppt::OnGetVisible(BSTR controlId, VARIANT_BOOL* visible)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::OnGetVisible");
        if (!visible)
            return E_INVALIDARG;
        const auto found = m_visibility.find(GetControlId(controlId).GetString());
        *visible = found != m_visibility.end() && found->second ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKivoAppt::OnCommit()
{
    return m_service && m_status == 2 ? E_NOTIMPL : S_OK;
}

HRESULT CKivoAppt::OnDelete()
{
    return m_service && m_status == 2 ? E_NOTIMPL : S_OK;
}

HRESULT CKivoAppt::ExecutePreCommand(BSTR command)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::ExecutePreCommand");
        return m_service && command && *command ? E_NOTIMPL : S_OK;
    });
}

CMyString CKivoAppt::GetControlId(BSTR controlId)
{
    CAutoFunTrace trace(L"CKivoAppt::GetControlId");
    return RibbonControlName(controlId);
}

bool CKivoAppt::HasPACEntry(int index)
{
    CGlobalInfo* globalInfo = CGlobalInfo::Instance();
    return globalInfo && globalInfo->HasPACEntry(index);
}

void CKivoAppt::UpdateStatus(int status)
{
    CAutoFunTrace trace(L"CKivoAppt::UpdateStatus");
    m_status = status;
    const bool first = HasPACEntry(0);
    const bool second = HasPACEntry(1);
    switch (status)
    {
    case 0:
        m_visibility = {{L"Group", false}, {L"Add", false},   {L"Setting", false},      {L"Cancel", false},
                        {L"pac1", first},  {L"pac2", second}, {L"PAC", first || second}};
        break;
    case 1:
        m_visibility = {{L"Group", true},
                        {L"Add", true},
                        {L"Setting", false},
                        {L"Cancel", false},
                        {L"pac1", first && !m_delegate},
                        {L"pac2", second && !m_delegate},
                        {L"PAC", (first || second) && !m_delegate}};
        break;
    case 2:
        m_visibility[L"Group"] = true;
        m_visibility[L"Add"] = false;
        m_visibility[L"Setting"] = true;
        m_visibility[L"Cancel"] = true;
        m_visibility[L"PAC"] = false;
        break;
    default:
        break;
    }
    CComQIPtr<IRibbonCtrlService> ribbon(m_service.p);
    if (ribbon)
        ribbon->Refresh();
}
