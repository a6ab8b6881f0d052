// Named text values kept on an appointment item: the meeting key ("ovMeetingKey"), the invitation
// segment's identifier ("ovInfo") and the join link last put into the location ("ovMeeingLink", so
// spelt in every stored item). Built around one item for one request.
//
// A value lives in a MAPI named property of the item's message: property set PS_PUBLIC_STRINGS,
// name "mapi_" + the value's name (a name that already begins with "mapi_", in any case, and is
// longer than that stays as it is), type PT_UNICODE, read and written as a stream of UTF-16LE
// characters without terminator. A written value reaches the store when the host saves the item;
// a deleted one is saved at once. Items written by older versions keep the value in a host user
// property of the plain name: it is read when the MAPI property cannot be, and removed once the
// value has been written the MAPI way.
//
//     CApptHelper helper(item);
//     helper.Set(CComBSTR(L"ovMeetingKey"), key);   // an empty value deletes
//     CComBSTR stored;
//     helper.Get(CComBSTR(L"ovMeetingKey"), &stored);   // untouched when nothing is stored
#pragma once

#include "platform/atl/Atl.h"
#include "platform/host/HostMapi.h"
#include "support/MyString.h"

class CApptHelper
{
public:
    explicit CApptHelper(IDispatch* item);
    virtual ~CApptHelper();
    CApptHelper(const CApptHelper&) = delete;
    CApptHelper& operator=(const CApptHelper&) = delete;

    // Writes the value; an empty or null value deletes it. The result is the write's; S_OK with
    // nothing done for an empty name or without an item.
    virtual HRESULT Set(BSTR name, BSTR value);
    // Reads the value into `value` (when not null), from the MAPI property or else the user
    // property. S_OK with `value` untouched when neither exists or the name is empty.
    virtual HRESULT Get(BSTR name, BSTR* value);

    // The user property of that name, when it holds text; `value` untouched otherwise.
    HRESULT GetNameValue_OOM(const wchar_t* name, BSTR* value);
    // Writes a text user property of that name, adding it when missing.
    HRESULT SetNameValue_OOM(const wchar_t* name, const wchar_t* value);

    // The MAPI property name of a value's name.
    static CMyString PropertyNameOf(const wchar_t* name);

private:
    // The item's message and the tag of the value's MAPI property (given one when `create`).
    HRESULT FindMapiProperty(const wchar_t* name, bool create, CComPtr<IMAPIProp>& message, ULONG& tag);
    // The named property's value stream, for writing (created when missing) or for reading.
    HRESULT OpenMapiPropertyStream(const wchar_t* name, bool write, CComPtr<IStream>& stream);
    HRESULT WriteMapiProperty(const wchar_t* name, BSTR value);
    HRESULT ReadMapiProperty(const wchar_t* name, CComBSTR& value);
    HRESULT DeleteMapiProperty(const wchar_t* name);
    HRESULT FindUserProperty(const wchar_t* name, CComPtr<IDispatch>& property);
    HRESULT DeleteUserProperty(const wchar_t* name);

    CComPtr<IDispatch> m_item;
};
