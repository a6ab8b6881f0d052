// The boundary between the add-in's core and its appointment side (addin/appointment/). The
// explorers and the event dispatcher reach appointment items only through IAppointmentSide, which
// the appointment event manager implements; the appointment side in turn is handed, when it is
// made, the explorers' selection (IExplorerSelection, below), the loaded ribbons (LoadedRibbons.h)
// and the add-in state (CAddinStateRef, AddinState.h). AddinObjects in addin/ makes both halves
// and hands each the other, so includes point from appointment/ to core/ and never back.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <unknwn.h>

#include <vector>

#include "MernowLib.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

// What the core asks of the appointment side.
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

// What the appointment side asks of the explorers: an item still selected in an explorer window
// stays attached after its own window closed.
class IExplorerSelection
{
public:
    // Appends the appointments selected in the attached explorer windows, window after window.
    virtual void GetSelectedAppts(std::vector<CComPtr<IDispatch>>& items) = 0;

protected:
    ~IExplorerSelection() = default;
};
