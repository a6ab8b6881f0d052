// Keeps the appointment items the add-in is attached to, one appointment service each (which owns
// the item's product object), and routes the ribbon callbacks of an appointment window to that
// item's product object. One instance per process, created by the entry object's initialisation.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "MernowLib.h"
#include "addin/appointment/AppointmentService.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"
#include "support/MyTimer.h"

class CApptEventsMan : public CMyTimer<CApptEventsMan>
{
public:
    CApptEventsMan();
    CApptEventsMan(const CApptEventsMan&) = delete;
    CApptEventsMan& operator=(const CApptEventsMan&) = delete;
    virtual ~CApptEventsMan();

    // Attaches the item unless it is attached already.
    void OnAttachAppt(IDispatch* item);
    // The product object's visibility answer or click for the item; S_OK, also when the item is not
    // attached or its product object takes no ribbon calls.
    HRESULT DispatchGetVisibleToAppointment(IDispatch* item, const CMyString& controlId,
                                            VARIANT_BOOL* visible);
    HRESULT DispatchDefaultActionToAppointment(IDispatch* item, const CMyString& controlId);
    // The product object's deletion of the item's meeting; S_OK when the item is not attached.
    HRESULT DispatchDeleteEventToAppointment(IDispatch* item);
    // Detaches every item.
    void DetachAll();

    // One second from now, detaches the items whose windows have closed (a later call restarts
    // the second).
    void PostDetachClosedAppts();
    bool IsDetachPosted() const noexcept { return m_detachPosted; }
    void DetachClosedAppts();

    // What the next opened appointment is to be turned into.
    void SetAutoScheduleType(AUTO_SCHEDULE_MEETING_TYPE type) noexcept { m_autoScheduleType = type; }
    AUTO_SCHEDULE_MEETING_TYPE GetAutoScheduleType() const noexcept { return m_autoScheduleType; }

    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

    // The first service that serves the item; null when none does.
    CAppointmentService* FindService(IDispatch* item) const;
    bool IsAttached(IDispatch* item) const { return FindService(item) != nullptr; }
    size_t GetAttachedCount() const noexcept { return m_services.size(); }

private:
    std::vector<CComPtr<CComObject<CAppointmentService>>> m_services;
    AUTO_SCHEDULE_MEETING_TYPE m_autoScheduleType = AUTO_SCHEDULE_NONE;
    bool m_detachPosted = false;
};
