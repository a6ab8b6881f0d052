// The product object of one open appointment.
#include "addin/appointment/KivoAppt.h"

#include <utility>

#include "addin/core/AddinState.h"
#include "addin/core/RibbonControls.h"
#include "support/Log.h"

namespace
{
// Status values kept in m_status and returned by GetStatus; UpdateStatus picks the visibility
// rules by them.
constexpr int kStatusNoButtons = 0;
constexpr int kStatusNoMeeting = 1;
constexpr int kStatusMeeting = 2;

// Handed to the scheduler in exactly this spelling, whatever case the host used.
constexpr wchar_t kToKivoMeeting[] = L"toKivoMeeting";
constexpr wchar_t kUpdateKivoMeeting[] = L"updateKivoMeeting";

// Gives focus to the first descendant whose class name is AfxWndA, ignoring case; returning FALSE
// ends the enumeration, so at most one window gets focus.
BOOL CALLBACK FocusFirstEditorChild(HWND window, LPARAM)
{
    // GetClassNameW cuts a longer name to fit the buffer, and a cut name cannot match.
    wchar_t className[260] = {};
    ::GetClassNameW(window, className, 260);
    if (_wcsicmp(className, L"AfxWndA") != 0)
        return TRUE;
    ::SetFocus(window);
    return FALSE;
}
} // namespace

CKivoAppt::CKivoAppt()
{
    CAutoFunTrace trace(L"CKivoAppt::CKivoAppt");
}

// Runs when the last reference goes, so the schedulers and the service are let go even when the
// host never called UnAdvise.
void CKivoAppt::FinalRelease() noexcept
{
    UnAdvise();
}

// Must come before Advise: Advise creates the online-meeting scheduler with the state stored here,
// while the conference scheduler gets it right away.
void CKivoAppt::SetAddinState(CAddinStateRef addinState) noexcept
{
    m_addinState = addinState;
    m_pac.SetAddinState(addinState);
}

HRESULT CKivoAppt::Advise(IDispatch* service)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::Advise");
        // A second Advise first lets go of the earlier service and schedulers, so the object never
        // holds two sets.
        UnAdvise();
        if (service)
            service->QueryInterface(IID_IAppointmentService, reinterpret_cast<void**>(&m_service));
        // On failure m_proxy stays empty, because CreateOnlineMeetingScheduler resets it first.
        const HRESULT created = CreateOnlineMeetingScheduler(m_proxy, m_addinState);
        if (FAILED(created))
            LOG_WARNING << L"no online meeting scheduler, error " << created;
        if (m_proxy)
            m_proxy->Attach(m_service);
        m_pac.Attach(m_service);
        // The scheduler read the owner as it attached: the host is not asked twice in one opening.
        m_delegate = m_proxy ? IsBossOwner(m_proxy->GetOwner()) : IsDelegateOrganizer();
        // The series check comes first: an occurrence whose master carries the meeting gets 0, an
        // item with its own key gets 2, and anything else, including having no scheduler, gets 1.
        int status = kStatusNoMeeting;
        if (m_proxy && m_proxy->IsSeriesMeetingOccurrence())
            status = kStatusNoButtons;
        else if (m_proxy && m_proxy->HasMeetingKey())
            status = kStatusMeeting;
        UpdateStatus(status);
        return S_OK;
    });
}

HRESULT CKivoAppt::UnAdvise()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::UnAdvise");
        // Whoever is still calling the scheduler holds a copy of it; this object lets go.
        const COnlineMeetingSchedulerRef proxy = m_proxy;
        m_proxy.Reset();
        if (proxy)
            proxy->Detach();
        m_pac.Detach();
        m_service.Release();
        return S_OK;
    });
}

HRESULT CKivoAppt::OnDefaultAction(BSTR controlId)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::OnDefaultAction");
        LOG_INFO << L"Click on [" << (controlId ? controlId : L"") << L"]";
        // A click before Advise or after UnAdvise is only logged.
        if (m_service)
            RunButton(GetControlId(controlId));
        return S_OK;
    });
}

void CKivoAppt::RunButton(const CMyString& button)
{
    // Names compare ignoring case, so a control named "Add" runs the "add" branch.
    const auto is = [&](const wchar_t* name) { return button.CompareNoCase(name) == 0; };
    // Kept for the length of the click: a modal window of the scheduler may outlast this object's
    // hold on it.
    const COnlineMeetingSchedulerRef proxy = m_proxy;
    const CComPtr<IAppointmentService> service = m_service;
    if (is(L"add"))
    {
        FocusEditorChild();
        // The status turns to meeting only when the scheduler reports success; E_ABORT or any
        // failure keeps the buttons as they were.
        if (proxy && SUCCEEDED(proxy->OnAttach(0)))
            UpdateStatus(kStatusMeeting);
    }
    else if (is(L"pac1") || is(L"pacDefault"))
        m_pac.OnAttach(0);
    else if (is(L"pac2"))
        m_pac.OnAttach(1);
    else if (is(L"cancel"))
    {
        // Cancel and setting act only while the status says a meeting is attached, so a late click
        // after cancelling does nothing.
        if (m_status == kStatusMeeting && proxy && SUCCEEDED(proxy->OnDetach()))
            UpdateStatus(kStatusNoMeeting);
    }
    else if (is(L"setting"))
    {
        if (m_status == kStatusMeeting && proxy)
        {
            FocusEditorChild();
            proxy->OnChangeSetting();
        }
    }
}

HRESULT CKivoAppt::OnGetVisible(BSTR controlId, VARIANT_BOOL* visible)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::OnGetVisible");
        if (!visible)
            return E_INVALIDARG;
        // Controls that UpdateStatus never set, and names that differ in case from the map's keys,
        // are reported hidden.
        const auto found = m_visibility.find(GetControlId(controlId).GetString());
        *visible = found != m_visibility.end() && found->second ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CKivoAppt::OnCommit()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::OnCommit");
        const COnlineMeetingSchedulerRef proxy = m_proxy;
        // Without an attached meeting the scheduler's OnCommit is not called.
        if (!m_service || m_status != kStatusMeeting || !proxy)
            return S_OK;
        return proxy->OnCommit();
    });
}

HRESULT CKivoAppt::OnDelete()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::OnDelete");
        const COnlineMeetingSchedulerRef proxy = m_proxy;
        const CComPtr<IAppointmentService> service = m_service;
        if (!service || m_status != kStatusMeeting || !proxy)
            return S_OK;
        // A failed cancel keeps status 2, and the scheduler's error goes back to the host.
        const HRESULT hr = proxy->OnDetach();
        if (SUCCEEDED(hr))
            UpdateStatus(kStatusNoMeeting);
        return hr;
    });
}

HRESULT CKivoAppt::ExecutePreCommand(BSTR command)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CKivoAppt::ExecutePreCommand");
        const CMyString text(command);
        // An empty or unknown command gives S_OK.
        if (!m_service || text.IsEmpty())
            return S_OK;
        const COnlineMeetingSchedulerRef proxy = m_proxy;
        const CComPtr<IAppointmentService> service = m_service;
        // The scheduler knows the commands by their exact spelling.
        if (text.CompareNoCase(kToKivoMeeting) == 0)
        {
            // Only an exact S_OK turns the status to meeting; S_FALSE and failures leave it as it
            // was.
            const HRESULT hr = proxy ? proxy->ExecutePreCommand(kToKivoMeeting) : E_NOTIMPL;
            if (hr == S_OK)
                UpdateStatus(kStatusMeeting);
            return hr;
        }
        if (text.CompareNoCase(kUpdateKivoMeeting) == 0)
            return proxy ? proxy->ExecutePreCommand(kUpdateKivoMeeting) : E_NOTIMPL;
        if (text.CompareNoCase(L"SchedulePAC1") == 0)
            m_pac.OnAttach(0);
        else if (text.CompareNoCase(L"SchedulePAC2") == 0)
            m_pac.OnAttach(1);
        return S_OK;
    });
}

CMyString CKivoAppt::GetControlId(BSTR controlId)
{
    CAutoFunTrace trace(L"CKivoAppt::GetControlId");
    return RibbonControlName(controlId);
}

bool CKivoAppt::IsDelegateOrganizer() const
{
    CAutoFunTrace trace(L"CKivoAppt::IsDelegateOrganizer");
    if (!m_service)
        return false;
    CComBSTR owner;
    if (FAILED(m_service->get_Owner(&owner)))
        return false;
    // A null owner is read as empty, which IsBossOwner answers with false.
    return IsBossOwner(CMyString(owner.m_str ? owner.m_str : L""));
}

bool CKivoAppt::IsBossOwner(const CMyString& owner) const
{
    if (owner.IsEmpty())
        return false;
    CAddinState* addinState = m_addinState.Get();
    if (!addinState)
        return false;
    BossInfo boss;
    // The found entry is not used; only whether the owner matches one counts.
    return addinState->GetUserOptions().FindBossByOwner(owner, boss);
}

std::pair<bool, bool> CKivoAppt::PACEntries() const
{
    CAddinState* addinState = m_addinState.Get();
    if (!addinState)
        return {false, false};
    const bool first = addinState->HasPACEntry(0);
    return {first, addinState->HasReadPACEntry(1)};
}

void CKivoAppt::FocusEditorChild()
{
    // Without an active window there is nothing of the host's to look in (a null parent would
    // mean every top-level window of the desktop).
    const HWND active = ::GetActiveWindow();
    if (active)
        ::EnumChildWindows(active, &FocusFirstEditorChild, 0);
}

void CKivoAppt::UpdateStatus(int status)
{
    CAutoFunTrace trace(L"CKivoAppt::UpdateStatus");
    m_status = status;
    switch (status)
    {
    case kStatusNoButtons: {
        // Status 0 hides the meeting buttons but still offers the conferences the user has.
        const auto [first, second] = PACEntries();
        m_visibility = {{L"Group", false}, {L"Add", false},   {L"Setting", false},      {L"Cancel", false},
                        {L"pac1", first},  {L"pac2", second}, {L"PAC", first || second}};
        break;
    }
    case kStatusNoMeeting: {
        const auto [first, second] = PACEntries();
        // Status 1 offers Add, and hides the conferences when the organizer is someone the user
        // schedules for; with only a first conference and no delegate, pac1 and PAC show and pac2
        // is hidden.
        m_visibility = {{L"Group", true},
                        {L"Add", true},
                        {L"Setting", false},
                        {L"Cancel", false},
                        {L"pac1", first && !m_delegate},
                        {L"pac2", second && !m_delegate},
                        {L"PAC", (first || second) && !m_delegate}};
        break;
    }
    case kStatusMeeting:
        // Status 2 changes only these five entries; pac1 and pac2 keep what an earlier status set,
        // while PAC is hidden.
        m_visibility[L"Group"] = true;
        m_visibility[L"Add"] = false;
        m_visibility[L"Setting"] = true;
        m_visibility[L"Cancel"] = true;
        m_visibility[L"PAC"] = false;
        break;
    default:
        break;
    }
    // Only a service that also offers IRibbonCtrlService is asked to refresh; otherwise the new
    // visibility takes effect when the host next calls OnGetVisible.
    CComQIPtr<IRibbonCtrlService> ribbon(m_service.p);
    if (ribbon)
        ribbon->Refresh();
}
