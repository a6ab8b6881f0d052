// Items: what every item has (subject, body, entry identifier, user properties, attachments,
// recipients, its window and the item events), the appointment and the mail message.
//
// Host behaviours, each noted in the journal:
// - Display: shows the item's inspector (NewInspector, then the item's Open; a cancelled Open
//   closes the window again); an item already shown is only activated.
// - Save: Write(Cancel); cancelled, the call fails with E_ABORT and nothing is saved;
//   otherwise the item is saved (EntryID on first save) and a first save adds it to its folder
//   (ItemAdd).
// - Send: Send(Cancel), then the save (Write); either cancelled fails the call with E_ABORT.
//   Sent, the item is marked sent and its window closes (item Close, inspector Close).
// - Close(SaveMode): Close(Cancel); cancelled fails with E_ABORT. olSave saves first (a
//   cancelled Write keeps the window open); then the inspector's Close. olPromptForSave
//   cannot ask anyone here and discards.
// - Delete: BeforeDelete(Item, Cancel); cancelled fails with E_ABORT. Otherwise the window
//   closes and the item moves to Deleted Items (ItemAdd there); deleting from Deleted Items
//   removes it for good.
// - A put of a property marks the item unsaved and fires PropertyChange(Name).
#pragma once

#include "testing/host/SimCollection.h"
#include "testing/host/SimMapiMessage.h"

namespace simhost
{

class CSimFolder;
class CSimInspector;
class CSimRecipient;
class CSimRecipients;
class CSimUserProperties;
class CSimAttachments;

class CSimItem : public CSimObject
{
public:
    void Setup() override;
    void Shutdown() override;

    // Actions (S_OK, E_ABORT when an event sink cancelled, another failure when not possible).
    HRESULT Display();
    HRESULT Save();
    HRESULT Send();
    HRESULT Close(long saveMode);
    HRESULT Delete();
    HRESULT Move(CSimFolder* target);

    // The item's inspector, made when first asked for (shown or not); null once deleted.
    CSimInspector* GetInspector();
    CSimInspector* ShownInspector() const;
    CSimFolder* Folder() const { return m_folder; }
    void SetFolder(CSimFolder* folder) { m_folder = folder; }
    bool IsSaved() const { return m_saved; }
    bool IsDeleted() const { return m_deleted; }
    CSimRecipients* Recipients() const { return m_recipients; }
    CSimUserProperties* UserProperties() const { return m_userProperties; }
    CSimAttachments* Attachments() const { return m_attachments; }
    // A recipient as the user would add it; `entryType` "SMTP" or "EX".
    CSimRecipient* AddRecipient(const std::wstring& name, const std::wstring& address, long type = 1,
                                const std::wstring& entryType = L"SMTP");
    // The item's message, which MAPIOBJECT hands out.
    CSimMapiMessage* MapiMessage() const { return m_mapiMessage; }

    // The inspector is going away (its Close was fired): forget it.
    void ForgetInspector(CSimInspector* inspector);
    // The item changed (a property or a part): unsaved, and PropertyChange(name).
    void MarkChanged(const std::wstring& name);
    // The item changed in a way that fires no PropertyChange (user properties, attachments).
    void MarkUnsaved();
    virtual bool IsOccurrence() const { return false; }
    // An occurrence, or a master that had a recurrence pattern: occurrences point at their master.
    virtual bool IsInSeries() const { return false; }
    // An item is the family of its parts, its window and its document.
    CSimObject* Family() override { return this; }

protected:
    void OnValueChanged(const std::wstring& name) override;
    // The object's parent as Parent reports it.
    virtual IDispatch* ParentObject();
    // A value change the host makes for itself: no PropertyChange, no unsaved mark.
    void Silently(LPCWSTR name, const CComVariant& value) { StoreValue(name, value); }
    HRESULT SaveInternal(bool& cancelled);
    void CloseWindow();

    CConnectionPoint m_events{this, DIID_ItemEvents_10};
    CSimFolder* m_folder = nullptr;
    CSimInspector* m_inspector = nullptr;
    CSimRecipients* m_recipients = nullptr;
    CSimUserProperties* m_userProperties = nullptr;
    CSimAttachments* m_attachments = nullptr;
    CComPtr<CComObject<CSimMapiMessage>> m_mapiMessage;
    bool m_saved = false;
    bool m_everSaved = false;
    bool m_deleted = false;
};

class CSimRecurrencePattern;

// _AppointmentItem: Location, Start, End, Duration, StartUTC, EndUTC, AllDayEvent, IsRecurring,
// RecurrenceState, GetRecurrencePattern, ClearRecurrencePattern, StartTimeZone, EndTimeZone,
// MeetingStatus, Organizer, CreationTime, and the item members.
class CSimAppointment : public CSimItem
{
public:
    void Setup() override;
    DATE Start() const { return m_start; }
    DATE End() const;
    long Duration() const { return m_duration; }
    // Host-side: times without the events of a put.
    void SetTimes(DATE start, long durationMinutes);
    // Start and end time zone; empty: none.
    void SetStartTimeZone(const std::wstring& id);
    // Makes this an occurrence of `master`.
    void MakeOccurrence(CSimAppointment* master, DATE start);
    CSimAppointment* Master() const { return m_master; }
    bool IsOccurrence() const override { return m_master != nullptr; }
    bool IsInSeries() const override { return m_master != nullptr || m_everRecurring; }

protected:
    IDispatch* ParentObject() override;

private:
    void AddTimeMembers();
    void AddRecurrenceMembers();
    void AddZoneMember(LPCWSTR name, std::wstring& zone);
    void MakeRecurring();

    DATE m_start = 0;
    long m_duration = 30;
    std::wstring m_startZone;
    std::wstring m_endZone;
    CSimAppointment* m_master = nullptr;
    CSimRecurrencePattern* m_pattern = nullptr;
    bool m_everRecurring = false;
};

// A mail message: the item members; it answers no appointment interface.
class CSimMailItem : public CSimItem
{
public:
    void Setup() override;
};

// RecurrencePattern: RecurrenceType, Interval, Occurrences, PatternStartDate, PatternEndDate,
// NoEndDate, DayOfWeekMask; Parent is the appointment.
class CSimRecurrencePattern : public CSimObject
{
public:
    void Setup() override;
    void SetAppointment(CSimAppointment* appointment) { m_appointment = appointment; }

private:
    CSimAppointment* m_appointment = nullptr;
};

} // namespace simhost
