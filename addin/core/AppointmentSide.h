// What the add-in's core asks of the appointment side. The connector, the explorers and the event
// dispatcher reach appointment items only through this interface; addin/appointment/ implements it
// (CApptEventsMan) and defines the functions below, so that includes point from appointment/ to
// core/ and never back.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include "MernowLib.h"
#include "support/MyString.h"

class IAppointmentSide
{
public:
    // Attaches the item (its sink and its service) unless it is attached already.
    virtual void OnAttachAppt(IDispatch* item) = 0;
    virtual bool IsAttached(IDispatch* item) const = 0;

    // The item's product object's visibility answer or click; S_OK, also when the item is not
    // attached or its product object takes no ribbon calls.
    virtual HRESULT DispatchGetVisibleToAppointment(IDispatch* item, const CMyString& controlId,
                                                    VARIANT_BOOL* visible) = 0;
    virtual HRESULT DispatchDefaultActionToAppointment(IDispatch* item, const CMyString& controlId) = 0;
    // The product object's answer to a deletion of the item; S_OK when the item is not attached.
    virtual HRESULT DispatchDeleteEventToAppointment(IDispatch* item) = 0;

    // One second from now, the items whose windows are closed are let go.
    virtual void PostDetachClosedAppts() = 0;
    // Detaches every item and drops the waiting work (the add-in is leaving the host).
    virtual void DetachAll() = 0;

    // What the next opened appointment is to be turned into.
    virtual void SetAutoScheduleType(AUTO_SCHEDULE_MEETING_TYPE type) noexcept = 0;

protected:
    ~IAppointmentSide() = default;
};

// The process's appointment side: null until EnsureAppointmentSide made it. Made once, kept until
// the process ends (see AddinObjects.h); null when it cannot be made.
IAppointmentSide* TheAppointmentSide() noexcept;
IAppointmentSide* EnsureAppointmentSide() noexcept;

// A new product object of an appointment window, with one reference for the caller.
HRESULT CreateOwnAppointmentProduct(IUnknown** object) noexcept;
