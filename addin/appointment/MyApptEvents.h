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
#include "addin/core/OwnedEventSink.h"
#include "addin/core/Registration.h"
#include "platform/atl/Atl.h"

class CApptEventsMan;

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

    // Keeps the item and sinks its events; the result of the connection.
    HRESULT Init(IDispatch* item);
    // Drops the connections to the item and its window and lets go of both; S_OK.
    HRESULT Uninit();

    // The window's events are sunk: the item opened and its window has not closed since.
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

    CComPtr<IDispatch> m_item;
    CComPtr<IDispatch> m_inspector;
    bool m_inspectorOpen = false;
    COwnedEventSink m_itemEvents;
    COwnedEventSink m_inspectorEvents;
};
