// Keeps the appointment items the add-in is attached to, one item event sink and one appointment
// service each (the service owns the item's product object), and routes everything that concerns
// one of them to that item's product object: the ribbon callbacks of its window, its saves, sends
// and deletions, and the pre-command it carried when it opened. One instance per process, created by
// the entry object's initialisation, which hands it the explorers' selection (an item still selected
// there stays attached), the loaded ribbons (which its services refresh) and the add-in state (which
// it hands each item's sink, service and product object as it attaches the item).
//
// Deferred work runs on one-shot window timers: closed items are detached a second after a window
// closes or an explorer switches folders (timer 200), and a pre-command reaches its item 10 ms after
// the item opened (timer 202; a later pre-command within that time replaces the earlier one). Which
// items count as open is their sinks' business (CMyApptEvents::WatchWindow): an item attached at its
// Open event and one a connection found open already alike.
//
// The product object may show modal windows while it handles an event, and timers fire inside
// them. An item is never detached while an event or a ribbon action is being handled: the sink,
// service and product object in use keep their references for the length of the call, and the
// detaching is posted again for later.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "MernowLib.h"
#include "addin/appointment/AppointmentService.h"
#include "addin/appointment/MyApptEvents.h"
#include "addin/core/AddinState.h"
#include "addin/core/AppointmentSide.h"
#include "addin/core/LoadedRibbons.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"
#include "support/MyTimer.h"

class CApptEventsMan : public CMyTimer<CApptEventsMan>, public IAppointmentSide, public IApptSinkOwner
{
public:
    // Both pointers may be null and must outlive the manager. The add-in state is held without
    // keeping it (none, or gone: the attached items do without it).
    explicit CApptEventsMan(IExplorerSelection* explorers = nullptr, CLoadedRibbons* ribbons = nullptr,
                            CAddinStateRef addinState = CAddinStateRef());
    CApptEventsMan(const CApptEventsMan&) = delete;
    CApptEventsMan& operator=(const CApptEventsMan&) = delete;
    // Detaches what is still attached: the sinks it made hold a pointer to it.
    virtual ~CApptEventsMan();

    // IAppointmentSide. PostDetachClosedAppts runs DetachClosedAppts one second from now (a later call
    // restarts the second).
    void OnAttachAppt(IDispatch* item) override;
    bool IsAttached(IDispatch* item) const override { return FindService(item) != nullptr; }
    HRESULT DispatchGetVisibleToAppointment(IDispatch* item, const CMyString& controlId,
                                            VARIANT_BOOL* visible) override;
    HRESULT DispatchDefaultActionToAppointment(IDispatch* item, const CMyString& controlId) override;
    HRESULT DispatchDeleteEventToAppointment(IDispatch* item) override;
    void PostDetachClosedAppts() override;
    void DetachAll() override;
    void SetAutoScheduleType(AUTO_SCHEDULE_MEETING_TYPE type) noexcept override { m_autoScheduleType = type; }

    // Attaches an item whose window is open already, its Open event gone by (the windows a connection
    // finds): like OnAttachAppt, and its sink watches that window as if it had seen it open, so the
    // item stays attached until the window closes. An item attached already is made to watch it too.
    void OnAttachShownAppt(IDispatch* item, IDispatch* window);

    // The add-in state for the items attached from now on (the entry object hands it again at every
    // initialisation; the items attached before keep the one they were handed).
    void SetAddinState(CAddinStateRef addinState) noexcept { m_addinState = addinState; }

    // The product object's answers to a save or send and a pre-command of the item; S_OK when the
    // item is not attached.
    HRESULT DispatchCommitEventToAppointment(IDispatch* item) override;
    HRESULT DispatchPreCommandToAppointment(IDispatch* item, const CMyString& command);

    // Detaches the items whose windows are closed, except those selected in an explorer; while an
    // event is being handled it only posts itself again.
    void DetachClosedAppts();
    // 10 ms from now, DispatchPreCommandToAppointment with the item and command; replaces a
    // pre-command still waiting.
    void PostDispatchPreCommandToAppointment(IDispatch* item, const CMyString& command) override;

    AUTO_SCHEDULE_MEETING_TYPE GetAutoScheduleType() const noexcept override { return m_autoScheduleType; }

    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

    // The first service that serves the item; null when none does.
    CAppointmentService* FindService(IDispatch* item) const;
    // The sink of the item; null when the item is not attached.
    CMyApptEvents* FindSink(IDispatch* item) const;

    // Test surface: only tests ask these.
    bool IsDetachPosted() const noexcept { return m_detachPosted; }
    CMyString GetPendingCommand() const { return m_pendingCommand; }
    size_t GetAttachedCount() const noexcept { return m_services.size(); }
    size_t GetSinkCount() const noexcept { return m_sinks.size(); }

    // An item event or ribbon action is being handled (IApptSinkOwner::CEventScope).
    bool IsHandlingEvent() const noexcept { return m_eventDepth > 0; }

private:
    void OnEventBegin() noexcept override { ++m_eventDepth; }
    void OnEventEnd() noexcept override { --m_eventDepth; }

    // The item's service and its product object, held for the length of one call; empty when the
    // item is not attached.
    struct CHeldAppointment
    {
        CComPtr<IUnknown> service;
        CComPtr<ICustAppt> product;
    };
    CHeldAppointment Hold(IDispatch* item) const;
    void DetachSink(size_t index, const std::vector<CAppointmentService::CItemProbe>& selected);

    IExplorerSelection* m_explorers;
    CLoadedRibbons* m_ribbons;
    CAddinStateRef m_addinState;
    std::vector<CComPtr<CComObject<CMyApptEvents>>> m_sinks;
    std::vector<CComPtr<CComObject<CAppointmentService>>> m_services;
    CComPtr<IDispatch> m_pendingItem;
    CMyString m_pendingCommand;
    AUTO_SCHEDULE_MEETING_TYPE m_autoScheduleType = AUTO_SCHEDULE_NONE;
    bool m_detachPosted = false;
    int m_eventDepth = 0;
};
