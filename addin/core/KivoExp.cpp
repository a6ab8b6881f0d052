// The product object of one explorer window.
#include "addin/core/KivoExp.h"

#include "addin/core/AddinState.h"
#include "addin/core/ExplorerSystemCalls.h"
#include "addin/core/RibbonControls.h"
#include "support/Log.h"
#include "support/MeetingClient.h"
#include "support/Paths.h"
#include "support/ProcessUser.h"

namespace
{
// Kinds of instant meetings the meeting client starts.
constexpr int kInstantVideoMeeting = 3;
constexpr int kGroupShare = 4;

bool HasPACEntry(int index)
{
    // False while there is no add-in state.
    CAddinState* addinState = CAddinState::Instance();
    return addinState && addinState->HasPACEntry(index);
}

bool CanShareScreen()
{
    int flags = 0;
    // Both a failed capability query and a missing install-folder flag hide screen sharing.
    return PluginGetCapabilities(&flags) == PluginResultOk && (flags & PluginCapabilityInstallFolder) != 0;
}
} // namespace

HRESULT CKivoExp::UnAdvise()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::UnAdvise");
        // Without a service, the clicks that need a new meeting window do nothing.
        m_service.Release();
        return S_OK;
    });
}

HRESULT CKivoExp::Advise(IDispatch* service)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::Advise");
        m_service.Release();
        // A service without IID_IExplorerService leaves m_service null. The query's result is
        // ignored, so S_OK is still returned.
        if (service)
            service->QueryInterface(IID_IExplorerService, reinterpret_cast<void**>(&m_service));
        return S_OK;
    });
}

HRESULT CKivoExp::OnDefaultAction(BSTR controlId)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::OnDefaultAction");
        // Unlike the visibility rules, an identifier of no more than the prefix names no button.
        const CMyString button = CMyString(controlId).Mid(kRibbonIdPrefixLength);
        LOG_INFO << L"Click on [" << button.GetString() << L"]";
        RunAction(button);
        return S_OK;
    });
}

void CKivoExp::RunAction(const CMyString& button)
{
    // Names compare without case; a name that matches none of them does nothing.
    const auto is = [&](const wchar_t* name) { return button.CompareNoCase(name) == 0; };
    if (is(L"ScheduleMeeting") || is(L"ScheduleOnlineMeeting"))
        NewMeetingWindow(AUTO_SCHEDULE_ONLINE_MEETING);
    else if (is(L"StartVideoMeeting") || is(L"StartInstantMeeting"))
        StartInstantMeeting(kInstantVideoMeeting);
    else if (is(L"StartGroupSharing"))
        StartInstantMeeting(kGroupShare);
    else if (is(L"CheckForUpdate"))
    {
        if (CAddinState* addinState = CAddinState::Instance())
            addinState->CheckForUpdate(true);
    }
    else if (is(L"OpenLogFolder"))
        OpenLogFolder();
    else if (is(L"SchedulePAC1") || is(L"SchedulePAC"))
        NewMeetingWindow(AUTO_SCHEDULE_PAC_1);
    else if (is(L"SchedulePAC2"))
        NewMeetingWindow(AUTO_SCHEDULE_PAC_2);
}

void CKivoExp::NewMeetingWindow(AUTO_SCHEDULE_MEETING_TYPE type)
{
    // With no advised service, the click is dropped without a message.
    if (m_service)
        m_service->NewMeetingWindow(type);
}

void CKivoExp::StartInstantMeeting(int kind)
{
    const int result = PluginStartInstantMeeting(kind);
    CAddinState* addinState = CAddinState::Instance();
    // The error is shown only while the add-in state exists.
    if (result != PluginResultOk && addinState)
        addinState->PopupError(result);
}

void CKivoExp::OpenLogFolder()
{
    CAutoFunTrace trace(L"CKivoExp::OpenLogFolder");
    SYSTEMTIME today = {};
    ::GetLocalTime(&today);
    CMyString logName;
    // Month and day are not zero-padded, so a single-digit month gives one digit in the name.
    logName.Format(L"QOP-%d-%d-%d.log", today.wYear, today.wMonth, today.wDay);
    wchar_t path[MAX_PATH] = {};
    // A result of 0 means no path was made, and nothing opens.
    if (GetAppDataProductPath(logName, path) == 0)
        return;
    CMyString folder(path);
    // The log's name only builds the path. Its folder is opened whether or not that log exists.
    RemoveFileSpec(folder);
    // The call goes through GetExplorerSystemCalls so a test's recorder can stand in for the
    // shell. Its result is ignored.
    GetExplorerSystemCalls().shellExecute(nullptr, L"open", folder, nullptr, nullptr, SW_SHOWDEFAULT);
}

HRESULT CKivoExp::OnGetVisible(BSTR controlId, VARIANT_BOOL* visible)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoExp::OnGetVisible");
        // A null out pointer still gives S_OK, with nothing written.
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
    // The rules are checked in order, and the first name that matches decides.
    if (button.CompareNoCase(L"OpenLogFolder") == 0)
        return false;
    if (button.CompareNoCase(L"StartGroupSharing") == 0)
        return CanShareScreen();
    if (button.CompareNoCase(L"CheckForUpdate") == 0)
        return IsInteractiveUser();
    // One conference shows the single button, two show the pair instead, and none shows neither.
    if (button.CompareNoCase(L"SchedulePAC") == 0)
        return HasPACEntry(0) && !HasPACEntry(1);
    if (button.CompareNoCase(L"SchedulePAC1") == 0 || button.CompareNoCase(L"SchedulePAC2") == 0)
        return HasPACEntry(0) && HasPACEntry(1);
    return true;
}
