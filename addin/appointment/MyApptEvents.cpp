// The event sink of one attached appointment item.
#include "addin/appointment/MyApptEvents.h"

#include "addin/appointment/ApptHelper.h"
#include "addin/core/AddinState.h"
#include "addin/core/ItemValues.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

using namespace hostmodel;

namespace
{
// The position of the Cancel argument among each event's arguments: first for Write and Send,
// second for BeforeDelete.
constexpr UINT kCancelOfWrite = 0;
constexpr UINT kCancelOfSend = 0;
constexpr UINT kCancelOfBeforeDelete = 1;
// A window narrower than 400 or lower than 500 is set to 800 by 600.
constexpr long kMinimumInspectorWidth = 400;
constexpr long kMinimumInspectorHeight = 500;
constexpr long kInspectorWidth = 800;
constexpr long kInspectorHeight = 600;

bool IsCancelledMeeting(IDispatch* item)
{
    // A missing status reads as no meeting, so the item counts as not cancelled.
    const LONG status = ReadItemLong(item, L"MeetingStatus", olNonMeeting);
    return status == olMeetingCanceled || status == olMeetingReceivedAndCanceled;
}

// The text of the item's user property (not the named property the service stores); empty when
// it is missing or holds no text.
CComBSTR ReadUserPropertyText(IDispatch* item, LPCOLESTR name)
{
    CComBSTR value;
    CApptHelper(item).GetNameValue_OOM(name, &value);
    return value;
}

// A failed commit or deletion cancels what the host was about to do. Success leaves the host's
// decision alone: another add-in may have cancelled already.
void CancelOnFailure(CDispEventArgs& args, UINT cancelIndex, HRESULT result)
{
    if (FAILED(result))
        args.SetBool(cancelIndex, VARIANT_TRUE);
}
} // namespace

// Both connections are built for this object and given their handlers here, but only start when
// Init advises the item and WatchWindow the inspector. Every handler returns S_OK whatever
// happens, and cancelling goes through the event's arguments.
CMyApptEvents::CMyApptEvents()
    : m_itemEvents(DIID_ItemEvents_10, GetUnknown()), m_inspectorEvents(DIID_InspectorEvents, GetUnknown())
{
    CAutoFunTrace trace(L"CMyApptEvents::CMyApptEvents");
    m_itemEvents.Bind(dispid::Open, [this](CDispEventArgs&) {
        OnItemOpen();
        return S_OK;
    });
    m_itemEvents.Bind(dispid::ItemClose, [this](CDispEventArgs&) {
        OnItemClose();
        return S_OK;
    });
    m_itemEvents.Bind(dispid::Send, [this](CDispEventArgs& args) {
        OnItemSend(args);
        return S_OK;
    });
    m_itemEvents.Bind(dispid::Write, [this](CDispEventArgs& args) {
        OnItemWrite(args);
        return S_OK;
    });
    m_itemEvents.Bind(dispid::PropertyChange, [this](CDispEventArgs&) {
        OnItemPropertyChange();
        return S_OK;
    });
    m_itemEvents.Bind(dispid::BeforeDelete, [this](CDispEventArgs& args) {
        OnBeforeDelete(args);
        return S_OK;
    });
    m_inspectorEvents.Bind(dispid::InspectorClose, [this](CDispEventArgs&) {
        OnInspectorClose();
        return S_OK;
    });
}

CMyApptEvents::~CMyApptEvents()
{
    CAutoFunTrace trace(L"CMyApptEvents::~CMyApptEvents");
}

void CMyApptEvents::FinalRelease() noexcept
{
    Uninit();
}

HRESULT CMyApptEvents::Init(IDispatch* item, IApptSinkOwner* manager, CAddinStateRef addinState)
{
    CAutoFunTrace trace(L"CMyApptEvents::Init");
    // Stored before advising, so events that arrive find the manager; a null item still stores
    // them and returns E_INVALIDARG.
    m_manager = manager;
    m_addinState = addinState;
    m_item = item;
    return m_item ? m_itemEvents.Advise(m_item) : E_INVALIDARG;
}

HRESULT CMyApptEvents::Uninit()
{
    CAutoFunTrace trace(L"CMyApptEvents::Uninit");
    // Connections end before the objects they were advised on are released; FinalRelease calls
    // this again when the object goes.
    m_itemEvents.Unadvise();
    m_inspectorEvents.Unadvise();
    m_inspectorOpen = false;
    m_inspector.Release();
    m_item.Release();
    return S_OK;
}

bool CMyApptEvents::IsKivoMeetingItem() const
{
    CAutoFunTrace trace(L"CMyApptEvents::IsKivoMeetingItem");
    // Both user properties must hold text; either missing makes the item an ordinary appointment.
    return m_item && ReadUserPropertyText(m_item, L"qSrc").Length() > 0 &&
           ReadUserPropertyText(m_item, L"ovMeetingKey").Length() > 0;
}

void CMyApptEvents::EnsureInspectorSize()
{
    CAutoFunTrace trace(L"CMyApptEvents::EnsureInspectorSize");
    if (!m_inspector)
        return;
    const LONG width = ReadItemLong(m_inspector, L"Width", 0);
    const LONG height = ReadItemLong(m_inspector, L"Height", 0);
    // Height is set before Width, and only when one of them is below its minimum.
    if (height >= kMinimumInspectorHeight && width >= kMinimumInspectorWidth)
        return;
    DispPutProperty(m_inspector, L"Height", CComVariant(kInspectorHeight));
    DispPutProperty(m_inspector, L"Width", CComVariant(kInspectorWidth));
}

void CMyApptEvents::OnItemOpen()
{
    CAutoFunTrace trace(L"CMyApptEvents::OnItemOpen");
    // The local reference keeps the item alive through the calls below even if m_item is released
    // meanwhile.
    CComPtr<IDispatch> item = m_item;
    if (!item)
        return;
    CComVariant inspector;
    const bool named =
        SUCCEEDED(DispCallMethod(item, L"GetInspector", {}, &inspector)) && V_VT(&inspector) == VT_DISPATCH;
    // A failed call or a non-object result watches no window: the old connection ends and the
    // window still counts as open.
    WatchWindow(named ? V_DISPATCH(&inspector) : nullptr);

    if (m_manager)
    {
        const wchar_t* command = nullptr;
        switch (m_manager->GetAutoScheduleType())
        {
        case AUTO_SCHEDULE_PAC_1:
            command = L"SchedulePAC1";
            break;
        case AUTO_SCHEDULE_PAC_2:
            command = L"SchedulePAC2";
            break;
        case AUTO_SCHEDULE_ONLINE_MEETING:
            command = L"toKivoMeeting";
            break;
        default:
            break;
        }
        if (command)
        {
            // The requested schedule is consumed before the command is posted, so the next open
            // does not repeat it.
            m_manager->SetAutoScheduleType(AUTO_SCHEDULE_NONE);
            m_manager->PostDispatchPreCommandToAppointment(item, command);
            EnsureInspectorSize();
        }
        else if (IsKivoMeetingItem())
        {
            m_manager->PostDispatchPreCommandToAppointment(item, L"updateKivoMeeting");
            EnsureInspectorSize();
        }
    }
}

void CMyApptEvents::WatchWindow(IDispatch* window)
{
    CAutoFunTrace trace(L"CMyApptEvents::WatchWindow");
    // Reopening the window already watched changes nothing; a failed advise is only logged and the
    // window still counts as open.
    if (m_inspectorOpen && m_inspector.IsEqualObject(window))
        return;
    m_inspectorEvents.Unadvise();
    m_inspector = window;
    if (m_inspector)
        LOG_IF_FAILED(m_inspectorEvents.Advise(m_inspector), L"inspector events advise");
    m_inspectorOpen = true;
}

void CMyApptEvents::OnItemClose()
{
    CAutoFunTrace trace(L"CMyApptEvents::OnItemClose");
}

void CMyApptEvents::OnItemWrite(CDispEventArgs& args)
{
    CAutoFunTrace trace(L"CMyApptEvents::OnItemWrite");
    CComPtr<IDispatch> item = m_item;
    if (!m_manager || !item)
        return;
    IApptSinkOwner::CEventScope scope(*m_manager);
    HRESULT result = S_OK;
    // A cancelled meeting is deleted; an item that already carries a meeting is not committed on
    // save and leaves the save alone.
    if (IsCancelledMeeting(item))
        result = m_manager->DispatchDeleteEventToAppointment(item);
    else if (!IsKivoMeetingItem())
        result = m_manager->DispatchCommitEventToAppointment(item);
    CancelOnFailure(args, kCancelOfWrite, result);
}

void CMyApptEvents::OnItemSend(CDispEventArgs& args)
{
    CAutoFunTrace trace(L"CMyApptEvents::OnItemSend");
    CComPtr<IDispatch> item = m_item;
    if (!m_manager || !item)
        return;
    IApptSinkOwner::CEventScope scope(*m_manager);
    // Unlike a save, sending commits every item that is not cancelled, meetings included.
    const HRESULT result = IsCancelledMeeting(item) ? m_manager->DispatchDeleteEventToAppointment(item)
                                                    : m_manager->DispatchCommitEventToAppointment(item);
    CancelOnFailure(args, kCancelOfSend, result);
    // The update check runs only after a successful send.
    if (SUCCEEDED(result))
    {
        if (CAddinState* addinState = m_addinState.Get())
            addinState->CheckForUpdateIfDue();
    }
}

void CMyApptEvents::OnItemPropertyChange() {}

void CMyApptEvents::OnBeforeDelete(CDispEventArgs& args)
{
    CAutoFunTrace trace(L"CMyApptEvents::OnBeforeDelete");
    CComPtr<IDispatch> item = m_item;
    if (!m_manager || !item)
        return;
    IApptSinkOwner::CEventScope scope(*m_manager);
    CComPtr<IDispatch> recipients;
    // Without a recipients collection nothing is dispatched and the deletion goes ahead.
    if (FAILED(DispGetDispatch(item, L"Recipients", &recipients)) || !recipients)
        return;
    const LONG count = ReadItemLong(recipients, L"Count", 0);
    LOG_INFO << L"recipients count [" << count << L"]";
    // With two or more recipients, or one who is not the organizer, the meeting is left alone;
    // none at all deletes it.
    if (count > 1)
        return;
    if (count == 1)
    {
        // The meeting stays when its only recipient is someone other than the organizer.
        CComVariant recipient;
        if (FAILED(DispGetIndexedProperty(recipients, L"Item", CComVariant(1L), &recipient)) ||
            V_VT(&recipient) != VT_DISPATCH || !V_DISPATCH(&recipient))
        {
            LOG_ERROR << L"index error";
            return;
        }
        CComVariant name;
        CComVariant organizer;
        DispGetProperty(V_DISPATCH(&recipient), L"Name", &name);
        DispGetProperty(item, L"Organizer", &organizer);
        // A name or organizer that is not text compares as a null string.
        const BSTR nameText = V_VT(&name) == VT_BSTR ? V_BSTR(&name) : nullptr;
        const BSTR organizerText = V_VT(&organizer) == VT_BSTR ? V_BSTR(&organizer) : nullptr;
        if (VarBstrCmp(nameText, organizerText, LOCALE_USER_DEFAULT, 0) != static_cast<HRESULT>(VARCMP_EQ))
            return;
    }
    // Only a failed deletion cancels the host's delete.
    CancelOnFailure(args, kCancelOfBeforeDelete, m_manager->DispatchDeleteEventToAppointment(item));
}

void CMyApptEvents::OnInspectorClose()
{
    CAutoFunTrace trace(L"CMyApptEvents::OnInspectorClose");
    // Only the window's connection ends here; the item stays advised.
    m_inspectorEvents.Unadvise();
    m_inspector.Release();
    m_inspectorOpen = false;
    // The closed window's item is let go a second later, unless an explorer still shows it.
    if (m_manager)
        m_manager->PostDetachClosedAppts();
}
