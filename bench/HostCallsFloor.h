// The floor of an opening that counts the host's own cost: a listener of the bench's own that makes
// the host calls the add-in must make when an appointment window opens, late-bound by member name
// as plain callers do, with none of the add-in's machinery (no services, product objects, scheduler
// objects, logs, JSON or settings). On a new window: the window's item, its meeting status, the
// comparison with every item already watched (entry identifier, and the window of both when
// neither has one), the item's events connected, the meeting key (the named property, then the
// user property), the mailbox's store identifier, the recipients and the values the appointment
// information is made of. When the item opens: its window, its user property "qSrc", the window's
// events connected. The items are let go, untimed, when the bench forgets them, as the add-in lets
// closed items go after a while.
#pragma once

#include <windows.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/atl/Atl.h"
#include "platform/atl/DispEventSink.h"
#include "platform/host/HostMapi.h"
#include "platform/host/HostObjectModel.h"

namespace addin_bench
{

class CHostCallsFloor
{
public:
    explicit CHostCallsFloor(IDispatch* application)
    {
        m_inspectorsEvents.Bind(hostmodel::dispid::NewInspector, [this](CDispEventArgs& args) {
            OnNewInspector(args.GetDispatch(0));
            return S_OK;
        });
        CComPtr<IDispatch> inspectors;
        if (SUCCEEDED(DispGetDispatch(application, L"Inspectors", &inspectors)))
            m_advised = SUCCEEDED(m_inspectorsEvents.Advise(inspectors));
    }
    CHostCallsFloor(const CHostCallsFloor&) = delete;
    CHostCallsFloor& operator=(const CHostCallsFloor&) = delete;

    bool IsListening() const { return m_advised; }
    size_t Watched() const { return m_items.size(); }
    // Lets go of every watched item and its window.
    void Forget() { m_items.clear(); }

private:
    // One watched item: its events, and its window's once it opened.
    struct CWatched
    {
        CComPtr<IDispatch> item;
        CComPtr<IDispatch> inspector;
        CDispEventSink itemEvents{hostmodel::DIID_ItemEvents_10};
        CDispEventSink inspectorEvents{hostmodel::DIID_InspectorEvents};
    };

    // An item's entry identifier, and its window once asked for.
    struct CProbe
    {
        explicit CProbe(IDispatch* probed) : item(probed)
        {
            CComVariant value;
            if (SUCCEEDED(DispGetProperty(item, L"EntryID", &value)) && V_VT(&value) == VT_BSTR)
                entryId = V_BSTR(&value);
        }
        IDispatch* Window()
        {
            if (!windowRead)
            {
                windowRead = true;
                CComVariant value;
                if (SUCCEEDED(DispCallMethod(item, L"GetInspector", {}, &value)) &&
                    V_VT(&value) == VT_DISPATCH)
                    window = V_DISPATCH(&value);
            }
            return window;
        }
        IDispatch* item;
        CComBSTR entryId;
        CComPtr<IDispatch> window;
        bool windowRead = false;
    };

    static CComVariant Read(IDispatch* object, LPCOLESTR name)
    {
        CComVariant value;
        DispGetProperty(object, name, &value);
        return value;
    }

    static bool SameValue(IDispatch* a, IDispatch* b, LPCOLESTR name)
    {
        CComVariant first = Read(a, name);
        CComVariant second = Read(b, name);
        return SUCCEEDED(first.ChangeType(VT_R8)) && SUCCEEDED(second.ChangeType(VT_R8)) &&
               std::abs(V_R8(&first) - V_R8(&second)) <= 1.0 / 86400;
    }

    static bool IsSameItem(CProbe& a, CProbe& b)
    {
        if (a.entryId.Length() == 0 && b.entryId.Length() == 0)
        {
            IDispatch* first = a.Window();
            if (!first || !b.Window() || !CComPtr<IDispatch>(first).IsEqualObject(b.Window()))
                return false;
        }
        else if (a.entryId != b.entryId)
            return false;
        return SameValue(a.item, b.item, L"Start") && SameValue(a.item, b.item, L"CreationTime") &&
               Read(a.item, L"RecurrenceState") == Read(b.item, L"RecurrenceState");
    }

    bool IsWatched(IDispatch* item)
    {
        CProbe probe(item);
        for (const std::unique_ptr<CWatched>& watched : m_items)
        {
            CProbe other(watched->item);
            if (IsSameItem(other, probe))
                return true;
        }
        return false;
    }

    void OnNewInspector(IDispatch* inspector)
    {
        CComPtr<IDispatch> item;
        if (!inspector || FAILED(DispGetDispatch(inspector, L"CurrentItem", &item)) || !item)
            return;
        CComPtr<IUnknown> appointment;
        if (FAILED(
                item->QueryInterface(hostmodel::IID_AppointmentItem, reinterpret_cast<void**>(&appointment))))
            return;
        CComVariant status = Read(item, L"MeetingStatus");
        if (SUCCEEDED(status.ChangeType(VT_I4)) && (V_I4(&status) == hostmodel::olMeetingReceived ||
                                                    V_I4(&status) == hostmodel::olMeetingReceivedAndCanceled))
            return;
        if (IsWatched(item))
            return;
        auto watched = std::make_unique<CWatched>();
        watched->item = item;
        CWatched* target = watched.get();
        watched->itemEvents.Bind(hostmodel::dispid::Open, [this, target](CDispEventArgs&) {
            OnOpen(*target);
            return S_OK;
        });
        watched->itemEvents.Advise(item);
        m_items.push_back(std::move(watched));
        ReadState(item);
    }

    // What attaching reads of the item: the meeting key, the mailbox, the rooms, the appointment.
    static void ReadState(IDispatch* item)
    {
        ReadMeetingKey(item);
        ReadStoreEntryId(item);
        CComPtr<IDispatch> recipients;
        if (SUCCEEDED(DispGetDispatch(item, L"Recipients", &recipients)))
            Read(recipients, L"Count");
        for (LPCOLESTR name : {L"Subject", L"Start", L"Duration", L"RecurrenceState"})
            Read(item, name);
        CComPtr<IDispatch> zone;
        if (SUCCEEDED(DispGetDispatch(item, L"StartTimeZone", &zone)))
            Read(zone, L"ID");
    }

    static CComPtr<IMAPIProp> MapiObject(IDispatch* item)
    {
        CComPtr<IMAPIProp> message;
        CComVariant object = Read(item, L"MAPIOBJECT");
        if ((V_VT(&object) == VT_UNKNOWN || V_VT(&object) == VT_DISPATCH) && V_UNKNOWN(&object))
            V_UNKNOWN(&object)->QueryInterface(hostmapi::kIidMapiProp, reinterpret_cast<void**>(&message));
        return message;
    }

    static void ReadUserProperty(IDispatch* item, LPCOLESTR name)
    {
        CComPtr<IDispatch> properties;
        CComVariant found;
        if (SUCCEEDED(DispGetDispatch(item, L"UserProperties", &properties)) &&
            SUCCEEDED(DispCallMethod(properties, L"Find", {CComVariant(name), CComVariant(true)}, &found)) &&
            V_VT(&found) == VT_DISPATCH && V_DISPATCH(&found))
            Read(V_DISPATCH(&found), L"Value");
    }

    static void ReadMeetingKey(IDispatch* item)
    {
        if (CComPtr<IMAPIProp> message = MapiObject(item))
        {
            GUID set = hostmapi::kPsPublicStrings;
            MAPINAMEID name = {};
            name.lpguid = &set;
            name.ulKind = MNID_STRING;
            name.Kind.lpwstrName = const_cast<LPWSTR>(L"mapi_ovMeetingKey");
            LPMAPINAMEID names[] = {&name};
            LPSPropTagArray tags = nullptr;
            const HRESULT hr = message->GetIDsFromNames(1, names, 0, &tags);
            hostmapi::CMapiBuffer<SPropTagArray> owned(tags);
            if (SUCCEEDED(hr) && tags && tags->cValues == 1 && PROP_TYPE(tags->aulPropTag[0]) != PT_ERROR)
            {
                CComPtr<IUnknown> stream;
                if (SUCCEEDED(message->OpenProperty(PROP_TAG(PT_UNICODE, PROP_ID(tags->aulPropTag[0])),
                                                    &IID_IStream, 0, 0, &stream)))
                    return;
            }
        }
        ReadUserProperty(item, L"ovMeetingKey");
    }

    static void ReadStoreEntryId(IDispatch* item)
    {
        CComPtr<IMAPIProp> message = MapiObject(item);
        if (!message)
            return;
        SizedSPropTagArray(1, columns) = {1, {PR_STORE_ENTRYID}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        message->GetProps(reinterpret_cast<LPSPropTagArray>(&columns), 0, &count, &values);
        hostmapi::CMapiBuffer<SPropValue> owned(values);
    }

    static void OnOpen(CWatched& watched)
    {
        CComVariant window;
        if (SUCCEEDED(DispCallMethod(watched.item, L"GetInspector", {}, &window)) &&
            V_VT(&window) == VT_DISPATCH)
            watched.inspector = V_DISPATCH(&window);
        ReadUserProperty(watched.item, L"qSrc");
        if (watched.inspector)
            watched.inspectorEvents.Advise(watched.inspector);
    }

    CDispEventSink m_inspectorsEvents{hostmodel::DIID_InspectorsEvents};
    std::vector<std::unique_ptr<CWatched>> m_items;
    bool m_advised = false;
};

} // namespace addin_bench
