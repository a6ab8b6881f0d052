// The event sink of one attached appointment item and of the window that shows it. It turns the
// item's events into the add-in's actions through the appointment event manager: a pre-command when
// the item opens (a new meeting window becomes an online meeting or a dial-in meeting, an existing
// online meeting is refreshed), the meeting's commit when the item is saved or sent and its deletion
// when the item is cancelled or deleted; a failed commit or deletion cancels the save, send or
// deletion.
//
// The connections to the item and to its window hold this object; Uninit drops both.
#pragma once

#include "MernowLib.h"
#include "addin/core/AddinState.h"
#include "addin/core/OwnedEventSink.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"
#include "support/MyString.h"

// What an item's sink asks of the appointment event manager that made it.
class IApptSinkOwner
{
public:
    // What the next opened appointment is to be turned into; the sink that takes it sets it back to
    // AUTO_SCHEDULE_NONE.
    virtual AUTO_SCHEDULE_MEETING_TYPE GetAutoScheduleType() const noexcept = 0;
    virtual void SetAutoScheduleType(AUTO_SCHEDULE_MEETING_TYPE type) noexcept = 0;
    // The item's pre-command, a moment from now.
    virtual void PostDispatchPreCommandToAppointment(IDispatch* item, const CMyString& command) = 0;
    // The product object's answers to a save or send and to a deletion of the item.
    virtual HRESULT DispatchCommitEventToAppointment(IDispatch* item) = 0;
    virtual HRESULT DispatchDeleteEventToAppointment(IDispatch* item) = 0;
    // One second from now, the items whose windows are closed are let go.
    virtual void PostDetachClosedAppts() = 0;

    // Marks an item event or ribbon action as being handled for as long as it lives: no item is
    // detached meanwhile.
    class CEventScope
    {
    public:
        explicit CEventScope(IApptSinkOwner& owner) noexcept : m_owner(owner) { m_owner.OnEventBegin(); }
        ~CEventScope() { m_owner.OnEventEnd(); }
        CEventScope(const CEventScope&) = delete;
        CEventScope& operator=(const CEventScope&) = delete;

    private:
        IApptSinkOwner& m_owner;
    };

protected:
    virtual void OnEventBegin() noexcept = 0;
    virtual void OnEventEnd() noexcept = 0;
    ~IApptSinkOwner() = default;
};

class CMyApptEvents : public CComObjectRootEx<CComSingleThreadModel>,
                      public CComCoClass<CMyApptEvents, &CLSID_MyApptEvents>,
                      public IDispatchImpl<IMyApptEvents, &IID_IMyApptEvents, &LIBID_MernowLib>
{
public:
    CMyApptEvents();
    ~CMyApptEvents();

    DECLARE_REGISTRY_TABLE(MernowScriptTableOf<ScriptMyApptEvents>)
    BEGIN_COM_MAP(CMyApptEvents)
    COM_INTERFACE_ENTRY(IMyApptEvents)
    COM_INTERFACE_ENTRY2(IDispatch, IMyApptEvents)
    END_COM_MAP()

    void FinalRelease() noexcept;

    // Keeps the item, the manager that made it (which must outlive it) and the add-in state (for the
    // update check after a send) and sinks the item's events; the result of the connection.
    HRESULT Init(IDispatch* item, IApptSinkOwner* manager, CAddinStateRef addinState);
    // Drops the connections to the item and its window and lets go of both; S_OK.
    HRESULT Uninit();

    // The item is shown in `window` (null: a window the host could not name): from now until that
    // window closes the item counts as open, whether this sink saw it open or was made while it was
    // open already. Watching the window it watches already changes nothing.
    void WatchWindow(IDispatch* window);
    // The item counts as open (WatchWindow, and no close of its window since); the manager lets go
    // only of items that do not.
    bool IsInspectorOpen() const noexcept { return m_inspectorOpen; }
    // The held item, without a new reference.
    IDispatch* GetItem() const noexcept { return m_item; }
    // An item of the meeting product as another installation marked it: both user properties
    // "qSrc" and "ovMeetingKey" hold text.
    bool IsKivoMeetingItem() const;
    // A window smaller than 400 x 500 becomes 800 x 600.
    void EnsureInspectorSize();

private:
    void OnItemOpen();
    void OnItemClose();
    void OnItemSend(CDispEventArgs& args);
    void OnItemWrite(CDispEventArgs& args);
    void OnItemPropertyChange();
    void OnBeforeDelete(CDispEventArgs& args);
    void OnInspectorClose();

    IApptSinkOwner* m_manager = nullptr;
    CAddinStateRef m_addinState;
    CComPtr<IDispatch> m_item;
    CComPtr<IDispatch> m_inspector;
    bool m_inspectorOpen = false;
    COwnedEventSink m_itemEvents;
    COwnedEventSink m_inspectorEvents;
};
