// Items of the simulated host and what the host does when they are shown, saved, sent,
// closed, deleted or moved.
#include "testing/host/SimHost.h"

#include <cmath>

#include "support/Log.h"

namespace simhost
{
namespace
{
// DATE values count whole days, so minutes convert through this factor; for example, 90 minutes is
// 90 / 1440 = 0.0625 of a day.
constexpr double kMinutesPerDay = 1440.0;

// Every path where an event sink set Cancel ends here, so the script sees E_ABORT raised with one
// fixed message.
HRESULT Cancelled(CSimObject& item)
{
    return item.Raise(E_ABORT, L"The operation was cancelled.");
}

// Local wall-clock time to UTC with the system's time-zone rules.
DATE LocalToUtc(DATE local)
{
    SYSTEMTIME localTime = {};
    SYSTEMTIME utcTime = {};
    // Starts as the input, so if either conversion fails the local time comes back unchanged; the
    // null zone argument selects the system's current time zone.
    DATE utc = local;
    if (::VariantTimeToSystemTime(local, &localTime) &&
        ::TzSpecificLocalTimeToSystemTime(nullptr, &localTime, &utcTime))
        ::SystemTimeToVariantTime(&utcTime, &utc);
    return utc;
}
} // namespace

void CSimItem::Setup()
{
    OfferEventPoint(m_events);
    // The message is made before the members are registered so that MAPIOBJECT has something to
    // hand out from the start.
    m_mapiMessage = CSimMapiMessage::Make(this);
    // Application and Session capture the host pointer itself; the other object getters capture
    // the item and read its part pointers only when called.
    CSimHost* host = m_host;
    const DATE now = host->Now();
    AddValue(L"Subject", CComVariant(L""));
    AddValue(L"Body", CComVariant(L""));
    AddValue(L"BillingInformation", CComVariant(L""));
    AddValue(L"Categories", CComVariant(L""));
    AddValue(L"EntryID", CComVariant(L""), false);
    AddValue(L"Class", CComVariant(0L), false);
    AddValue(L"MessageClass", CComVariant(L""), false);
    // CreationTime and LastModificationTime both start at the same host Now reading; only a save
    // updates the latter.
    AddValue(L"CreationTime", DateValue(now), false);
    AddValue(L"LastModificationTime", DateValue(now), false);
    AddValue(L"Saved", CComVariant(false), false);
    AddValue(L"Sent", CComVariant(false), false);
    AddObject(L"Application", [host] { return host->Application()->GetDispatch(); });
    AddObject(L"Session", [host] { return host->Session()->GetDispatch(); });
    AddObject(L"Parent", [this] { return ParentObject(); });
    AddObject(L"Recipients", [this] { return m_recipients->GetDispatch(); });
    AddObject(L"UserProperties", [this] { return m_userProperties->GetDispatch(); });
    AddObject(L"Attachments", [this] { return m_attachments->GetDispatch(); });
    AddProperty(L"MAPIOBJECT", [this](CDispCallArgs&, CComVariant& out) {
        // Once Shutdown has released the message, this getter hands out an empty interface.
        out = m_mapiMessage ? static_cast<IUnknown*>(static_cast<IMessage*>(m_mapiMessage)) : nullptr;
        return S_OK;
    });
    AddMethod(L"GetInspector", [this](CDispCallArgs&, CComVariant& out) {
        SetResult(out, GetInspector());
        return S_OK;
    });
    // Display(Modal): the modal flag means nothing here.
    AddMethod(
        L"Display", [this](CDispCallArgs&, CComVariant&) { return Display(); }, 0, 1);
    AddMethod(L"Save", [this](CDispCallArgs&, CComVariant&) { return Save(); });
    AddMethod(L"Send", [this](CDispCallArgs&, CComVariant&) { return Send(); });
    AddMethod(L"Delete", [this](CDispCallArgs&, CComVariant&) { return Delete(); });
    AddMethod(
        L"Close",
        [this](CDispCallArgs& args, CComVariant&) {
            LONG mode = olSave;
            // If the single argument fails to convert, that failure is returned before any Close
            // event fires.
            HRESULT hr = args.ToLong(0, mode);
            return FAILED(hr) ? hr : Close(mode);
        },
        1, 1);
    AddMethod(
        L"Move",
        [this](CDispCallArgs& args, CComVariant& out) {
            CComPtr<IDispatch> target;
            HRESULT hr = args.ToDispatch(0, target);
            if (FAILED(hr))
                return hr;
            // A dispatch that the host cannot map to a folder gives null here, which Move rejects
            // with E_INVALIDARG; on success the item itself is the call's result.
            CSimFolder* folder = m_host->FolderOf(target);
            hr = Move(folder);
            if (SUCCEEDED(hr))
                SetResult(out, this);
            return hr;
        },
        1, 1);

    // The parts are created with the item as their parent and also get a back pointer through
    // SetItem.
    m_recipients = host->Create<CSimRecipients>(L"Recipients", this);
    m_recipients->SetItem(this);
    m_userProperties = host->Create<CSimUserProperties>(L"UserProperties", this);
    m_userProperties->SetItem(this);
    m_attachments = host->Create<CSimAttachments>(L"Attachments", this);
    m_attachments->SetItem(this);
}

void CSimItem::Shutdown()
{
    m_folder = nullptr;
    m_inspector = nullptr;
    m_recipients = nullptr;
    m_userProperties = nullptr;
    m_attachments = nullptr;
    // The message is disconnected before its reference is released, and the base class shuts down
    // last.
    if (m_mapiMessage)
        m_mapiMessage->Disconnect();
    m_mapiMessage.Release();
    CSimObject::Shutdown();
}

CSimInspector* CSimItem::GetInspector()
{
    // Display checks m_deleted before calling this, which is why it may use the result without a
    // null check.
    if (m_deleted)
        return nullptr;
    if (!m_inspector)
    {
        m_inspector = m_host->Create<CSimInspector>(L"Inspector", this);
        m_inspector->SetItem(this);
    }
    return m_inspector;
}

CSimInspector* CSimItem::ShownInspector() const
{
    // An inspector that exists but is hidden counts as none, so CloseWindow and Send skip items
    // whose window is not open.
    return m_inspector && m_inspector->IsShown() ? m_inspector : nullptr;
}

void CSimItem::ForgetInspector(CSimInspector* inspector)
{
    // The pointer is cleared only when it matches, so notice from an older inspector cannot drop a
    // newer one.
    if (m_inspector == inspector)
        m_inspector = nullptr;
}

HRESULT CSimItem::Display()
{
    CAutoFunTrace trace(L"CSimItem::Display");
    if (m_deleted)
        return Raise(E_FAIL, L"The item has been deleted.");
    CSimInspector* inspector = GetInspector();
    // An item that is already shown fires nothing and is only brought to the front.
    if (inspector->IsShown())
    {
        m_host->Activate(inspector);
        return S_OK;
    }
    inspector->SetShown(true);
    m_host->Inspectors()->Append(inspector);
    m_host->Activate(inspector);
    m_host->Note(L"NewInspector " + inspector->Label() + L" (" + Label() + L")");
    m_host->Inspectors()->FireNewInspector(inspector);
    // A NewInspector sink may already have closed the window; in that case no Open fires and
    // Display still succeeds.
    if (!inspector->IsShown())
        return S_OK;
    bool cancelled = false;
    m_host->Note(L"Open " + Label());
    FireWithCancel(m_events, dispid::Open, {}, cancelled);
    if (cancelled)
    {
        m_host->Note(L"Open cancelled " + Label());
        // A cancelled Open fires the inspector's Close through CloseWindow before E_ABORT is
        // returned.
        CloseWindow();
        return Cancelled(*this);
    }
    // The host hears of the window only after Open has gone through.
    m_host->WindowShown(inspector);
    return S_OK;
}

HRESULT CSimItem::SaveInternal(bool& cancelled)
{
    m_host->Note(L"Write " + Label());
    // When a sink cancels, the flag stays set for the caller and nothing below runs, so Saved, the
    // times and EntryID keep their old values.
    FireWithCancel(m_events, dispid::Write, {}, cancelled);
    if (cancelled)
    {
        m_host->Note(L"Write cancelled " + Label());
        return E_ABORT;
    }
    // Read before m_everSaved is set; for example, on a new item's first save `first` is true and
    // the item joins its folder, while a second save only reports a modified row.
    const bool first = !m_everSaved;
    m_saved = m_everSaved = true;
    // Silently keeps this write from firing PropertyChange or marking the item unsaved again.
    Silently(L"Saved", CComVariant(true));
    Silently(L"LastModificationTime", DateValue(m_host->Now()));
    // An EntryID is assigned only while empty, so it stays stable across later saves and moves.
    if (ReadText(L"EntryID").empty())
        Silently(L"EntryID", CComVariant(m_host->NewEntryId().c_str()));
    m_host->Note(L"Saved " + Label());
    // Occurrences are never added to the folder's Items; a row change is reported only when the
    // folder already lists the item.
    if (first && m_folder && !IsOccurrence())
        m_folder->Items()->AddItem(this);
    else if (m_folder && m_folder->Items() && m_folder->Items()->Contains(this))
        m_folder->TableEvent(TABLE_ROW_MODIFIED);
    return S_OK;
}

HRESULT CSimItem::Save()
{
    CAutoFunTrace trace(L"CSimItem::Save");
    if (m_deleted)
        return Raise(E_FAIL, L"The item has been deleted.");
    bool cancelled = false;
    // Any failure of SaveInternal is reported as a cancellation; the shown SaveInternal fails only
    // with E_ABORT.
    return FAILED(SaveInternal(cancelled)) ? Cancelled(*this) : S_OK;
}

HRESULT CSimItem::Send()
{
    CAutoFunTrace trace(L"CSimItem::Send");
    if (m_deleted)
        return Raise(E_FAIL, L"The item has been deleted.");
    bool cancelled = false;
    m_host->Note(L"Send " + Label());
    // Send fires first and Write second, so either sink can stop the send, and Sent is set only
    // after both pass.
    FireWithCancel(m_events, dispid::Send, {}, cancelled);
    if (cancelled)
    {
        m_host->Note(L"Send cancelled " + Label());
        return Cancelled(*this);
    }
    if (FAILED(SaveInternal(cancelled)))
        return Cancelled(*this);
    Silently(L"Sent", CComVariant(true));
    m_host->Note(L"Sent " + Label());
    // The window closes whatever the ItemClose sink sets; `cancelled` is false on entry here
    // because the earlier cancellations returned.
    if (ShownInspector())
    {
        m_host->Note(L"Close " + Label());
        FireWithCancel(m_events, dispid::ItemClose, {}, cancelled);
        CloseWindow();
    }
    return S_OK;
}

HRESULT CSimItem::Close(long saveMode)
{
    CAutoFunTrace trace(L"CSimItem::Close");
    // Unlike the other actions, Close does not refuse a deleted item; it only skips the save for
    // it.
    bool cancelled = false;
    m_host->Note(L"Close " + Label());
    FireWithCancel(m_events, dispid::ItemClose, {}, cancelled);
    if (cancelled)
    {
        m_host->Note(L"Close cancelled " + Label());
        return Cancelled(*this);
    }
    // Only olSave saves, and only an unsaved item; for any other mode unsaved changes are simply
    // left. A cancelled Write returns before CloseWindow, so the window stays open.
    if (saveMode == olSave && !m_saved && !m_deleted && FAILED(SaveInternal(cancelled)))
        return Cancelled(*this);
    CloseWindow();
    return S_OK;
}

void CSimItem::CloseWindow()
{
    CSimInspector* inspector = ShownInspector();
    if (!inspector)
        return;
    m_host->Note(L"InspectorClose " + inspector->Label() + L" (" + Label() + L")");
    // Close fires while the inspector is still shown and listed; afterwards it is hidden, removed
    // and forgotten, so the next GetInspector makes a fresh one.
    inspector->FireClose();
    inspector->SetShown(false);
    m_host->Inspectors()->RemoveElement(inspector);
    ForgetInspector(inspector);
}

HRESULT CSimItem::Delete()
{
    CAutoFunTrace trace(L"CSimItem::Delete");
    if (m_deleted)
        return Raise(E_FAIL, L"The item has been deleted.");
    bool cancelled = false;
    m_host->Note(L"BeforeDelete " + Label());
    // Sinks receive the item's own dispatch as the first argument.
    FireWithCancel(m_events, dispid::BeforeDelete, {CComVariant(GetDispatch())}, cancelled);
    if (cancelled)
    {
        m_host->Note(L"Delete cancelled " + Label());
        return Cancelled(*this);
    }
    CloseWindow();
    CSimFolder* deletedItems = m_host->DeletedItems();
    // A folder without an Items collection is skipped; the window closes before the item leaves
    // its folder.
    if (m_folder && m_folder->Items())
        m_folder->Items()->RemoveItem(this);
    // Only a second delete from Deleted Items, or the delete of an occurrence, sets m_deleted;
    // after that Display, Save, Send, Delete and Move refuse the item.
    if (m_folder == deletedItems || IsOccurrence())
    {
        m_deleted = true;
        m_host->Note(L"Deleted " + Label());
        return S_OK;
    }
    // Otherwise the item is not marked deleted but moved into Deleted Items, so it can be deleted
    // from there later.
    m_folder = deletedItems;
    m_host->Note(L"Moved " + Label() + L" to " + deletedItems->Label());
    deletedItems->Items()->AddItem(this);
    return S_OK;
}

HRESULT CSimItem::Move(CSimFolder* target)
{
    CAutoFunTrace trace(L"CSimItem::Move");
    // A missing target is reported before a deleted item is.
    if (!target)
        return Raise(E_INVALIDARG, L"The folder does not exist.");
    if (m_deleted)
        return Raise(E_FAIL, L"The item has been deleted.");
    // A move to the item's own folder removes the item and adds it back.
    if (m_folder && m_folder->Items())
        m_folder->Items()->RemoveItem(this);
    m_folder = target;
    // Moving counts as saving without a Write event: the item becomes saved and gets an EntryID if
    // it lacks one.
    m_saved = m_everSaved = true;
    Silently(L"Saved", CComVariant(true));
    if (ReadText(L"EntryID").empty())
        Silently(L"EntryID", CComVariant(m_host->NewEntryId().c_str()));
    m_host->Note(L"Moved " + Label() + L" to " + target->Label());
    target->Items()->AddItem(this);
    return S_OK;
}

CSimRecipient* CSimItem::AddRecipient(const std::wstring& name, const std::wstring& address, long type,
                                      const std::wstring& entryType)
{
    CSimRecipient* recipient = m_host->Create<CSimRecipient>(L"Recipient", this);
    recipient->Init(this, name, address, type, entryType);
    m_recipients->Append(recipient);
    // Adding a recipient marks the item unsaved and fires PropertyChange for Recipients.
    MarkChanged(L"Recipients");
    return recipient;
}

void CSimItem::MarkChanged(const std::wstring& name)
{
    OnValueChanged(name);
}

void CSimItem::MarkUnsaved()
{
    // Only an actual transition rewrites Saved; m_everSaved is left alone, so the next save is not
    // treated as a first one.
    if (m_saved)
    {
        m_saved = false;
        Silently(L"Saved", CComVariant(false));
    }
}

void CSimItem::OnValueChanged(const std::wstring& name)
{
    // The unsaved mark happens even without a host; only the journal entry and the event need one.
    MarkUnsaved();
    if (!m_host)
        return;
    m_host->Note(L"PropertyChange " + Label() + L" " + name);
    m_events.Fire(dispid::PropertyChange, {CComVariant(name.c_str())});
}

IDispatch* CSimItem::ParentObject()
{
    // An item placed in no folder reports an empty Parent.
    return m_folder ? m_folder->GetDispatch() : nullptr;
}

void CSimAppointment::Setup()
{
    CSimItem::Setup();
    // The base Setup runs first; StoreValue then replaces its Class and MessageClass defaults
    // without change events.
    AnswerInterface(IID_AppointmentItem);
    StoreValue(L"Class", CComVariant(static_cast<long>(olAppointment)));
    StoreValue(L"MessageClass", CComVariant(L"IPM.Appointment"));
    AddValue(L"Location", CComVariant(L""));
    AddValue(L"AllDayEvent", CComVariant(false));
    AddValue(L"MeetingStatus", CComVariant(static_cast<long>(olNonMeeting)));
    AddValue(L"Organizer", CComVariant(m_host->Options().userName.c_str()), false);
    AddValue(L"RecurrenceState", CComVariant(static_cast<long>(olApptNotRecurring)), false);
    AddValue(L"ReminderSet", CComVariant(true));
    AddValue(L"ReminderMinutesBeforeStart", CComVariant(15L));
    AddValue(L"BusyStatus", CComVariant(2L));
    AddProperty(L"IsRecurring", [this](CDispCallArgs&, CComVariant& out) {
        // True for masters and occurrences alike, because it is derived from RecurrenceState each
        // time it is read rather than stored.
        out = ReadLong(L"RecurrenceState") != olApptNotRecurring;
        return S_OK;
    });
    AddTimeMembers();
    AddRecurrenceMembers();
    AddZoneMember(L"StartTimeZone", m_startZone);
    AddZoneMember(L"EndTimeZone", m_endZone);
}

DATE CSimAppointment::End() const
{
    // For example, a start of 45000.5 (noon) with a duration of 90 minutes gives 45000.5 + 0.0625
    // = 45000.5625, which is 1:30 pm.
    return m_start + m_duration / kMinutesPerDay;
}

void CSimAppointment::SetTimes(DATE start, long durationMinutes)
{
    // No MarkChanged call here, so the item stays saved and no PropertyChange fires.
    m_start = start;
    m_duration = durationMinutes;
}

void CSimAppointment::SetStartTimeZone(const std::wstring& id)
{
    m_startZone = id;
    // Both zones get the same id; the two properties can still be set apart through their puts.
    m_endZone = id;
}

void CSimAppointment::AddTimeMembers()
{
    AddProperty(
        L"Start",
        [this](CDispCallArgs&, CComVariant& out) {
            out = DateValue(m_start);
            return S_OK;
        },
        [this](CDispCallArgs&, const VARIANT& value) {
            DATE start = 0;
            HRESULT hr = CDispCallArgs::ToDate(value, start);
            if (FAILED(hr))
                return hr;
            // Only the start moves; the duration is kept, so End shifts by the same amount.
            m_start = start;
            MarkChanged(L"Start");
            return S_OK;
        });
    AddProperty(
        L"End",
        [this](CDispCallArgs&, CComVariant& out) {
            out = DateValue(End());
            return S_OK;
        },
        [this](CDispCallArgs&, const VARIANT& value) {
            DATE end = 0;
            HRESULT hr = CDispCallArgs::ToDate(value, end);
            if (FAILED(hr))
                return hr;
            // An end equal to the start is allowed and gives a duration of zero.
            if (end < m_start)
                return Raise(E_INVALIDARG, L"The end time is before the start time.");
            // The end is stored as a duration rounded to whole minutes; for example, 45000.5625 −
            // 45000.5 = 0.0625 days, times 1440, gives 90.
            m_duration = static_cast<long>(std::lround((end - m_start) * kMinutesPerDay));
            MarkChanged(L"End");
            return S_OK;
        });
    AddProperty(
        L"Duration",
        [this](CDispCallArgs&, CComVariant& out) {
            out = m_duration;
            return S_OK;
        },
        [this](CDispCallArgs&, const VARIANT& value) {
            LONG minutes = 0;
            HRESULT hr = CDispCallArgs::ToLong(value, minutes);
            if (FAILED(hr))
                return hr;
            // A duration of zero passes; only negative values are rejected.
            if (minutes < 0)
                return Raise(E_INVALIDARG, L"The duration cannot be negative.");
            m_duration = minutes;
            MarkChanged(L"Duration");
            return S_OK;
        });
    AddProperty(L"StartUTC", [this](CDispCallArgs&, CComVariant& out) {
        // Computed on each read with the system's zone rules, not with StartTimeZone.
        out = DateValue(LocalToUtc(m_start));
        return S_OK;
    });
    AddProperty(L"EndUTC", [this](CDispCallArgs&, CComVariant& out) {
        out = DateValue(LocalToUtc(End()));
        return S_OK;
    });
}

void CSimAppointment::AddRecurrenceMembers()
{
    AddMethod(L"GetRecurrencePattern", [this](CDispCallArgs&, CComVariant& out) {
        // Asking an occurrence returns its master's pattern, and asking a plain appointment turns
        // it into a master, which fires PropertyChange for IsRecurring.
        CSimAppointment* master = m_master ? m_master : this;
        master->MakeRecurring();
        SetResult(out, master->m_pattern);
        return S_OK;
    });
    AddMethod(L"ClearRecurrencePattern", [this](CDispCallArgs&, CComVariant&) {
        if (m_master)
            return Raise(E_FAIL, L"An occurrence cannot stop its series.");
        // m_everRecurring is not reset, so IsInSeries stays true after the pattern is cleared.
        m_pattern = nullptr;
        Silently(L"RecurrenceState", CComVariant(static_cast<long>(olApptNotRecurring)));
        MarkChanged(L"IsRecurring");
        return S_OK;
    });
}

void CSimAppointment::MakeRecurring()
{
    // Called more than once, it returns at this check, so a series keeps the one pattern object.
    if (m_pattern)
        return;
    m_pattern = m_host->Create<CSimRecurrencePattern>(L"RecurrencePattern", this);
    m_pattern->SetAppointment(this);
    m_everRecurring = true;
    // The pattern starts on the start's day with the time dropped; for example, 45000.75 becomes
    // 45000.
    m_pattern->SetValue(L"PatternStartDate", DateValue(std::floor(m_start)));
    Silently(L"RecurrenceState", CComVariant(static_cast<long>(olApptMaster)));
    MarkChanged(L"IsRecurring");
}

void CSimAppointment::AddZoneMember(LPCWSTR name, std::wstring& zone)
{
    // The name is copied into the setter's closure, while `zone` is bound by reference to one of
    // this appointment's members.
    const std::wstring key = name;
    AddProperty(
        name,
        [this, &zone](CDispCallArgs&, CComVariant& out) {
            SetResult(out, m_host->TimeZone(zone));
            return S_OK;
        },
        [this, &zone, key](CDispCallArgs&, const VARIANT& value) {
            CComPtr<IDispatch> given;
            HRESULT hr = CDispCallArgs::ToDispatch(value, given);
            if (FAILED(hr))
                return hr;
            std::wstring id;
            // A null object clears the zone to an empty id; any other object must give a readable
            // ID text.
            if (given)
            {
                CComVariant read;
                hr = DispGetProperty(given, L"ID", &read);
                if (FAILED(hr) || FAILED(CDispCallArgs::ToText(read, id)))
                    return Raise(E_INVALIDARG, L"The object is not a time zone.");
            }
            zone = id;
            MarkChanged(key);
            return S_OK;
        });
}

void CSimAppointment::MakeOccurrence(CSimAppointment* master, DATE start)
{
    m_master = master;
    master->MakeRecurring();
    // The master gets its EntryID before the copy below, so each occurrence carries the same
    // EntryID as its master.
    if (master->ReadText(L"EntryID").empty())
        master->Silently(L"EntryID", CComVariant(m_host->NewEntryId().c_str()));
    // These values are copied once with StoreValue; later changes to the master do not reach an
    // occurrence made earlier.
    for (LPCWSTR name : {L"Subject", L"Body", L"Location", L"MeetingStatus", L"Organizer", L"EntryID",
                         L"CreationTime", L"Categories"})
        StoreValue(name, master->Read(name));
    Silently(L"RecurrenceState", CComVariant(static_cast<long>(olApptOccurrence)));
    m_start = start;
    m_duration = master->m_duration;
    m_startZone = master->m_startZone;
    m_endZone = master->m_endZone;
    // The occurrence shares the master's folder but is never added to its Items, since
    // SaveInternal skips occurrences.
    m_folder = master->m_folder;
    m_saved = m_everSaved = true;
    Silently(L"Saved", CComVariant(true));
}

IDispatch* CSimAppointment::ParentObject()
{
    // An occurrence reports its master as Parent; any other appointment reports its folder.
    return m_master ? m_master->GetDispatch() : CSimItem::ParentObject();
}

void CSimMailItem::Setup()
{
    CSimItem::Setup();
    // Unlike the appointment, no extra interface is answered; only Class, MessageClass and To
    // differ from the base item.
    StoreValue(L"Class", CComVariant(static_cast<long>(olMail)));
    StoreValue(L"MessageClass", CComVariant(L"IPM.Note"));
    AddValue(L"To", CComVariant(L""));
}

void CSimRecurrencePattern::Setup()
{
    AddValue(L"RecurrenceType", CComVariant(1L));
    AddValue(L"Interval", CComVariant(1L));
    AddValue(L"Occurrences", CComVariant(0L));
    AddValue(L"DayOfWeekMask", CComVariant(0L));
    AddValue(L"NoEndDate", CComVariant(true));
    // Both pattern dates stay zero until MakeRecurring sets PatternStartDate from the
    // appointment's start.
    AddValue(L"PatternStartDate", DateValue(0));
    AddValue(L"PatternEndDate", DateValue(0));
    // Parent is empty until SetAppointment has been called.
    AddObject(L"Parent",
              [this]() -> IDispatch* { return m_appointment ? m_appointment->GetDispatch() : nullptr; });
}

} // namespace simhost
