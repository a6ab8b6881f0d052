// The service of one explorer window.
#include "addin/core/ExplorerService.h"

#include "addin/core/ExplorerSystemCalls.h"
#include "addin/core/KivoExp.h"
#include "addin/core/ProductObjects.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

#include <algorithm>
#include <iterator>

using namespace hostmodel;

HRESULT CExplorerService::Init(IDispatch* explorer, IAppointmentSide* appointments, CLoadedRibbons* ribbons)
{
    CAutoFunTrace trace(L"CExplorerService::Init");
    m_appointments = appointments;
    m_ribbons = ribbons;
    m_explorer = explorer;
    // The service advises the product object with itself as IExplorerService, so the product
    // object's requests come back to NewMeetingWindow and Refresh. Create's result is Init's
    // result.
    return m_product.Create<CKivoExp>(EProductObject::Explorer, static_cast<IExplorerService*>(this),
                                      L"explorer product advise");
}

HRESULT CExplorerService::Uninit()
{
    CAutoFunTrace trace(L"CExplorerService::Uninit");
    // The product object is un-advised before the explorer is released.
    m_product.UnadviseAndRelease();
    m_explorer.Release();
    return S_OK;
}

HRESULT CExplorerService::GetCustObj(IUnknown** out)
{
    CAutoFunTrace trace(L"CExplorerService::GetCustObj");
    // *out is always written. When there is no product object, it is null and the result is still
    // S_OK.
    if (!out)
        return E_POINTER;
    *out = m_product.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
}

bool CExplorerService::IsServing(IDispatch* explorer) const
{
    // IsEqualObject compares COM identity, so two different interface pointers to the same window
    // match.
    return m_explorer && m_explorer.IsEqualObject(explorer);
}

HRESULT CExplorerService::NewMeetingWindow(AUTO_SCHEDULE_MEETING_TYPE asmType)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CExplorerService::NewMeetingWindow");
        // The keyboard path runs first. The new-item path runs when that path is not allowed or
        // the key combination is taken.
        if (!IsKeyboardPathAllowed() || !OpenByKeyboard(asmType))
            OpenByNewItem(asmType);
        return S_OK;
    });
}

bool CExplorerService::IsKeyboardPathAllowed() const
{
    CComPtr<IDispatch> application;
    CComPtr<IDispatch> languageSettings;
    CComVariant language;
    // Any failed lookup or conversion answers false, which sends the caller to the new-item path.
    if (!m_explorer || FAILED(DispGetDispatch(m_explorer, L"Application", &application)) || !application ||
        FAILED(DispGetDispatch(application, L"LanguageSettings", &languageSettings)) || !languageSettings ||
        FAILED(DispGetIndexedProperty(languageSettings, L"LanguageID", CComVariant(msoLanguageIDUI),
                                      &language)) ||
        FAILED(language.ChangeType(VT_I4)))
        return false;
    // The host's French user interfaces do not open a meeting window with Ctrl+Shift+Q.
    static const LONG kFrench[] = {0x100C, 0x0C0C, 0x080C, 0x040C, 0x1C0C, 0x240C, 0x280C,
                                   0x2C0C, 0x300C, 0x340C, 0x380C, 0x180C, 0x140C};
    // The answer is true only when the user-interface language is absent from the table.
    return std::find(std::begin(kFrench), std::end(kFrench), V_I4(&language)) == std::end(kFrench);
}

bool CExplorerService::OpenByKeyboard(AUTO_SCHEDULE_MEETING_TYPE asmType) const
{
    const ExplorerSystemCalls calls = GetExplorerSystemCalls();
    constexpr int kHotKeyId = 100;
    constexpr UINT kQ = 0x51;
    // A free global hot key means no other program answers Ctrl+Shift+Q before the host does.
    if (!calls.registerHotKey(::GetActiveWindow(), kHotKeyId, MOD_CONTROL | MOD_SHIFT, kQ))
        return false;
    calls.unregisterHotKey(::GetActiveWindow(), kHotKeyId);
    // The auto-schedule type is set before the keys are sent, so it is in place when the window
    // opens.
    if (m_appointments)
        m_appointments->SetAutoScheduleType(asmType);
    // VkKeyScanW maps 'Q' to a key on the current layout. LOBYTE keeps the key code and drops the
    // shift-state byte.
    const BYTE q = LOBYTE(::VkKeyScanW(L'Q'));
    // The keys go down Ctrl, Shift, Q and come up in reverse order.
    calls.keyEvent(VK_CONTROL, 0x9D, 0, 0);
    calls.keyEvent(VK_LSHIFT, 0x9E, 0, 0);
    calls.keyEvent(q, 0x9F, 0, 0);
    calls.keyEvent(q, 0x9F, KEYEVENTF_KEYUP, 0);
    calls.keyEvent(VK_LSHIFT, 0x9E, KEYEVENTF_KEYUP, 0);
    calls.keyEvent(VK_CONTROL, 0x9D, KEYEVENTF_KEYUP, 0);
    // True means the keys were sent. It does not confirm that a window opened.
    return true;
}

void CExplorerService::OpenByNewItem(AUTO_SCHEDULE_MEETING_TYPE asmType)
{
    CComPtr<IDispatch> application;
    CComVariant created;
    if (!m_explorer || FAILED(DispGetDispatch(m_explorer, L"Application", &application)) || !application ||
        FAILED(DispCallMethod(application, L"CreateItem", {CComVariant(static_cast<long>(olAppointmentItem))},
                              &created)) ||
        V_VT(&created) != VT_DISPATCH || !V_DISPATCH(&created))
        return;
    CComPtr<IDispatch> item;
    // An item that does not answer IID_AppointmentItem is dropped without being shown.
    if (FAILED(V_DISPATCH(&created)->QueryInterface(IID_AppointmentItem, reinterpret_cast<void**>(&item))) ||
        !item)
        return;
    DispPutProperty(item, L"MeetingStatus", CComVariant(static_cast<long>(olMeeting)));
    SetSelectedTimeSlot(item);
    if (m_appointments)
        m_appointments->SetAutoScheduleType(asmType);
    // A VT_ERROR variant holding DISP_E_PARAMNOTFOUND is the Automation form of an omitted
    // optional argument, so Display takes its default.
    CComVariant omitted;
    V_VT(&omitted) = VT_ERROR;
    V_ERROR(&omitted) = DISP_E_PARAMNOTFOUND;
    DispCallMethod(item, L"Display", {omitted});
}

HRESULT CExplorerService::SetSelectedTimeSlot(IDispatch* item)
{
    CAutoFunTrace trace(L"CExplorerService::SetSelectedTimeSlot");
    CComPtr<IDispatch> folder;
    CComPtr<IDispatch> view;
    CComPtr<IUnknown> calendarView;
    // Outside a calendar view, the item keeps the host's default times.
    if (!m_explorer || !item || FAILED(DispGetDispatch(m_explorer, L"CurrentFolder", &folder)) || !folder ||
        FAILED(DispGetDispatch(folder, L"CurrentView", &view)) || !view ||
        FAILED(view->QueryInterface(IID_CalendarView, reinterpret_cast<void**>(&calendarView))))
        return S_OK;
    CComVariant start;
    CComVariant end;
    // A slot that cannot be read leaves the host's default times.
    if (FAILED(DispGetProperty(view, L"SelectedStartTime", &start)) || FAILED(start.ChangeType(VT_DATE)) ||
        FAILED(DispGetProperty(view, L"SelectedEndTime", &end)) || FAILED(end.ChangeType(VT_DATE)))
        return S_OK;
    // Start is written before End, each from its own converted selection bound.
    DispPutProperty(item, L"Start", start);
    DispPutProperty(item, L"End", end);
    return S_OK;
}

HRESULT CExplorerService::Refresh()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CExplorerService::Refresh");
        // Every loaded ribbon is invalidated, not only this window's.
        if (m_ribbons)
            m_ribbons->InvalidateAll();
        return S_OK;
    });
}
