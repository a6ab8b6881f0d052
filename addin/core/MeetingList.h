// Watches the default calendar of the host's profile through a notification on its contents table
// and tells the meeting client which meetings lie in the next 24 hours (start and duration). It is
// self-contained and inactive until a caller hands it the host's application:
//
//     CMeetingList list;
//     list.SetApplication(application);   // a second later: open the calendar, advise its table
//
// Then the list is sent a second after that, every 12 hours, and a second after the last of a
// burst of calendar changes. Nothing is read or sent while the "syncPresence" setting is off. All
// of it runs on the thread that set the application (its timers and the table's notifications).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "addin/core/KivoClientNotifier.h"
#include "platform/atl/Atl.h"
#include "platform/host/HostMapi.h"
#include "support/MyString.h"
#include "support/MyTimer.h"

class CMeetingList : public CMyTimer<CMeetingList>, public IMAPIAdviseSink
{
public:
    // One meeting of the calendar table.
    struct MeetingEntry
    {
        DATE start = 0;    // UTC
        LONG duration = 0; // minutes
        CMyString entryId; // the item's entry identifier in upper-case hexadecimal
    };

    CMeetingList();
    CMeetingList(const CMeetingList&) = delete;
    CMeetingList& operator=(const CMeetingList&) = delete;
    // Undoes the table's notification and lets go of the host's objects.
    virtual ~CMeetingList();

    // Keeps the application and opens the calendar a second later.
    void SetApplication(IDispatch* application);
    // Opens the default store's calendar and advises its contents table; then updates a second
    // later and every 12 hours.
    void PostInit();
    // Reads the meetings of the next day from the table and sends them.
    void UpdateList();
    void UpdateSingleMeetings();
    // Drops the meetings that have ended and sends the others to the meeting client.
    void NotifyKivoClient();
    void SetMeetings(std::vector<MeetingEntry> meetings);
    // Merges one entry by its entry identifier; `changed` is set when it was added or updated.
    void AddOrUpdateMeeting(const MeetingEntry& entry, bool& changed);
    const std::vector<MeetingEntry>& GetMeetings() const noexcept { return m_meetings; }

    // The meeting-list text for the client: [{"duration": "<minutes>", "startTime": "<unix>"}...]
    // in the compact form, "null" for none.
    static CMyString BuildMeetingListJson(const std::vector<MeetingEntry>& meetings);

    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

    // IMAPIAdviseSink. The object owns its lifetime: the count never deletes it.
    STDMETHOD(QueryInterface)(REFIID iid, void** out) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD_(ULONG, OnNotify)(ULONG count, LPNOTIFICATION notifications) override;

    // The MAPI steps.
    static HRESULT OpenDefaultMessageStore(IMAPISession* session, CComPtr<IMsgStore>& store);
    static HRESULT OpenCalendarFolder(IMsgStore* store, CComPtr<IMAPIFolder>& folder);
    HRESULT AdviseTable();
    HRESULT Restrict(const FILETIME& now, const FILETIME& windowEnd);
    static bool ParseRow(const SRow& row, MeetingEntry& entry);
    // Each byte as two upper-case hexadecimal digits; 0 to 2048 bytes, else `text` is unchanged.
    static void EntryIDtoString(ULONG size, const BYTE* bytes, CMyString& text);
    static HRESULT GetOneProperty(ULONG tag, IMAPIProp* object, hostmapi::CMapiBuffer<SPropValue>& value);

private:
    CComPtr<IMAPISession> GetSession() const;

    CComPtr<IDispatch> m_application;
    std::vector<MeetingEntry> m_meetings;
    CKivoClientNotifier m_notifier;
    CComPtr<IMsgStore> m_store;
    CComPtr<IMAPIFolder> m_calendar;
    CComPtr<IMAPITable> m_table;
    ULONG m_connection = 0;
    volatile LONG m_references = 0;
};
