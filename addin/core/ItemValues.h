// Late-bound reads of the host's objects: a value converted to one type, with a fallback when it
// cannot be read, and what kind of item an object is.
#pragma once

#include "platform/atl/Atl.h"
#include "platform/host/HostObjectModel.h"
#include "support/MyString.h"

#include <functional>

// The value of a property converted to `type`; an empty value when it cannot be read or converted.
inline CComVariant ReadItemValue(IDispatch* object, LPCOLESTR name, VARTYPE type)
{
    CComVariant value;
    if (!object || FAILED(DispGetProperty(object, name, &value)) || FAILED(value.ChangeType(type)))
        value.Clear();
    return value;
}

inline CMyString ReadItemText(IDispatch* object, LPCOLESTR name)
{
    const CComVariant value = ReadItemValue(object, name, VT_BSTR);
    return CMyString(V_VT(&value) == VT_BSTR && V_BSTR(&value) ? V_BSTR(&value) : L"");
}

inline LONG ReadItemLong(IDispatch* object, LPCOLESTR name, LONG fallback)
{
    const CComVariant value = ReadItemValue(object, name, VT_I4);
    return V_VT(&value) == VT_I4 ? V_I4(&value) : fallback;
}

inline bool ReadItemBool(IDispatch* object, LPCOLESTR name, bool fallback)
{
    const CComVariant value = ReadItemValue(object, name, VT_BOOL);
    return V_VT(&value) == VT_BOOL ? V_BOOL(&value) != VARIANT_FALSE : fallback;
}

// Calls `visit` with each object of a host collection (Count, Item(1) to Item(Count)) that can be read;
// nothing for a null or unreadable collection.
inline void ForEachElement(IDispatch* collection, const std::function<void(IDispatch*)>& visit)
{
    const LONG count = ReadItemLong(collection, L"Count", 0);
    for (LONG i = 1; i <= count; ++i)
    {
        CComVariant element;
        if (SUCCEEDED(DispGetIndexedProperty(collection, L"Item", CComVariant(i), &element)) &&
            V_VT(&element) == VT_DISPATCH && V_DISPATCH(&element))
            visit(V_DISPATCH(&element));
    }
}

// The object answers the host's appointment interface.
inline bool IsAppointmentItem(IDispatch* item)
{
    CComPtr<IUnknown> appointment;
    return item && SUCCEEDED(item->QueryInterface(hostmodel::IID_AppointmentItem,
                                                  reinterpret_cast<void**>(&appointment)));
}

// A meeting request or cancellation the user received: the add-in attaches neither and leaves them
// out of an explorer's selection.
inline bool IsReceivedMeeting(IDispatch* item)
{
    const LONG status = ReadItemLong(item, L"MeetingStatus", hostmodel::olNonMeeting);
    return status == hostmodel::olMeetingReceived || status == hostmodel::olMeetingReceivedAndCanceled;
}
