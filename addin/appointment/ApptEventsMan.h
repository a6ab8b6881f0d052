// Keeps the appointment items the add-in is attached to, one appointment service each (which owns
// the item's product object), and routes the ribbon callbacks of an appointment window to that
// item's product object. One instance per process, created by the entry object's initialisation.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "addin/appointment/AppointmentService.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

class CApptEventsMan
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
    // Detaches every item.
    void DetachAll();

    // The first service that serves the item; null when none does.
    CAppointmentService* FindService(IDispatch* item) const;
    bool IsAttached(IDispatch* item) const { return FindService(item) != nullptr; }
    size_t GetAttachedCount() const noexcept { return m_services.size(); }

private:
    std::vector<CComPtr<CComObject<CAppointmentService>>> m_services;
};
