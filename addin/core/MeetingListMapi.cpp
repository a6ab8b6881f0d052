// The meeting list's way into the host's Extended MAPI: the session, the default store, the
// calendar folder, its contents table with the advise, and the restriction to the next day.
#include "addin/core/MeetingList.h"

#include "support/Log.h"

using namespace hostmapi;

namespace
{

// A zeroed value carrying only the tag; the caller fills the Value member that matches the tag's
// type.
SPropValue PropertyValue(ULONG tag)
{
    SPropValue value = {};
    value.ulPropTag = tag;
    return value;
}

// The restriction points at value instead of copying it, so value must stay alive while the
// restriction is in use.
SRestriction PropertyRestriction(ULONG relation, SPropValue* value)
{
    SRestriction restriction = {};
    restriction.rt = RES_PROPERTY;
    restriction.res.resProperty.relop = relation;
    restriction.res.resProperty.ulPropTag = value->ulPropTag;
    restriction.res.resProperty.lpProp = value;
    return restriction;
}

// The result is only logged, and callers carry on whatever SetColumns returned; MAPI_E_BUSY gets
// its own message.
void LogSetColumnsResult(HRESULT hr)
{
    if (FAILED(hr))
        LOG_ERROR << L"SetColumns returns error";
    if (hr == MAPI_E_BUSY)
        LOG_ERROR << L"SetColumns returns MAPI_E_BUSY";
    else if (hr != S_OK)
        LOG_ERROR << L"SetColumns returns error";
}

// out keeps its old value unless the query succeeds; a null object gives E_NOINTERFACE without any
// call.
template <class T> HRESULT QueryAs(IUnknown* object, const IID& iid, CComPtr<T>& out)
{
    if (!object)
        return E_NOINTERFACE;
    CComPtr<T> found;
    const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&found));
    if (SUCCEEDED(hr))
        out = found;
    return hr;
}

// The folder of a store's entry identifier.
HRESULT OpenFolderEntry(IMsgStore* store, ULONG size, LPENTRYID entryId, CComPtr<IMAPIFolder>& folder)
{
    ULONG type = 0;
    IUnknown* opened = nullptr;
    const HRESULT hr = store->OpenEntry(size, entryId, &kIidMapiFolder, 0, &type, &opened);
    CComPtr<IUnknown> object;
    // Attached before hr is checked, so the reference OpenEntry handed back is released on every
    // path.
    object.Attach(opened);
    if (FAILED(hr))
        return hr;
    // Any failure to get the folder interface is reported as E_FAIL.
    return FAILED(QueryAs(object, kIidMapiFolder, folder)) ? E_FAIL : S_OK;
}

} // namespace

// Reaches MAPI through the host's automation model: the application's Session, then that session's
// MAPIOBJECT property, queried for the MAPI session. Any failed step yields a null pointer.
CComPtr<IMAPISession> CMeetingList::GetSession() const
{
    CComPtr<IMAPISession> session;
    CComPtr<IDispatch> hostSession;
    CComVariant mapiObject;
    if (!m_application || FAILED(DispGetDispatch(m_application, L"Session", &hostSession)) || !hostSession ||
        FAILED(DispGetProperty(hostSession, L"MAPIOBJECT", &mapiObject)))
        return session;
    IUnknown* object = nullptr;
    // The object may come as VT_UNKNOWN or VT_DISPATCH; any other type leaves object null, QueryAs
    // returns E_NOINTERFACE and session stays empty.
    if (V_VT(&mapiObject) == VT_UNKNOWN)
        object = V_UNKNOWN(&mapiObject);
    else if (V_VT(&mapiObject) == VT_DISPATCH)
        object = V_DISPATCH(&mapiObject);
    QueryAs(object, kIidMapiSession, session);
    return session;
}

HRESULT CMeetingList::OpenDefaultMessageStore(IMAPISession* session, CComPtr<IMsgStore>& store)
{
    CAutoFunTrace trace(L"CMeetingList::OpenDefaultMessageStore");
    if (!session)
    {
        LOG_ERROR << L"OpenDefaultMessageStore: no session";
        return E_POINTER;
    }
    // A store already held counts as success, so the stores table is read at most until one store
    // is opened.
    if (store)
    {
        LOG_INFO << L"OpenDefaultMessageStore, already have value";
        return S_OK;
    }
    CComPtr<IMAPITable> stores;
    HRESULT hr = session->GetMsgStoresTable(0, &stores);
    if (FAILED(hr) || !stores)
    {
        LOG_ERROR << L"GetMsgStoresTable returns error";
        return FAILED(hr) ? hr : E_FAIL;
    }
    SizedSPropTagArray(3, columns) = {3, {PR_ENTRYID, PR_DISPLAY_NAME_W, PR_MDB_PROVIDER}};
    LogSetColumnsResult(stores->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0));

    // Keeps only rows whose default-store flag is TRUE; a failed Restrict is only logged, and the
    // rows checked below may then hold every store.
    SPropValue isDefault = PropertyValue(PR_DEFAULT_STORE);
    isDefault.Value.b = TRUE;
    SRestriction restriction = PropertyRestriction(RELOP_EQ, &isDefault);
    hr = stores->Restrict(&restriction, 0);
    if (FAILED(hr))
        LOG_ERROR << L"Restrict fail";

    CMapiRows rows;
    SRowSet* queried = nullptr;
    // Up to three rows are asked for so that more than one default can be seen: two rows, for
    // example, end in E_FAIL at the count check.
    hr = stores->QueryRows(3, TBL_NOADVANCE, &queried);
    rows.Reset(queried);
    if (FAILED(hr) || !rows)
    {
        LOG_ERROR << L"QueryRows returns error";
        return FAILED(hr) ? hr : E_FAIL;
    }
    if (rows.Get()->cRows != 1)
    {
        LOG_ERROR << L"QueryRows returns " << rows.Get()->cRows
                  << L" default stores; there should be exactly one";
        return E_FAIL;
    }
    const SRow& row = rows.Get()->aRow[0];
    // Only column 0, the entry id, is used to open the store.
    if (row.cValues < 1 || !row.lpProps || PROP_TYPE(row.lpProps[0].ulPropTag) != PT_BINARY)
    {
        LOG_ERROR << L"returned property is not PT_BINARY .";
        return E_FAIL;
    }
    const SBinary& entryId = row.lpProps[0].Value.bin;
    CComPtr<IMsgStore> opened;
    hr = session->OpenMsgStore(0, entryId.cb, reinterpret_cast<LPENTRYID>(entryId.lpb), nullptr, 0, &opened);
    if (FAILED(hr) || !opened)
    {
        LOG_ERROR << L"OpenMsgStore fail";
        return FAILED(hr) ? hr : E_FAIL;
    }
    // store is set only after OpenMsgStore succeeded; every failure leaves it null.
    store = opened;
    return hr;
}

HRESULT CMeetingList::OpenCalendarFolder(IMsgStore* store, CComPtr<IMAPIFolder>& folder)
{
    CAutoFunTrace trace(L"CMeetingList::OpenCalendarFolder");
    if (!store)
    {
        LOG_ERROR << L"OpenCalendarFolder: no message store";
        return E_FAIL;
    }
    ULONG inboxIdSize = 0;
    LPENTRYID inboxId = nullptr;
    // The store's receive folder for the default message class (a null class) is read first; the
    // calendar's entry id is a property of that folder.
    HRESULT hr = store->GetReceiveFolder(nullptr, MAPI_UNICODE, &inboxIdSize, &inboxId, nullptr);
    // The buffer owns inboxId from here on and frees it on every return.
    CMapiBuffer<ENTRYID> inboxIdOwner(inboxId);
    if (FAILED(hr) || !inboxIdOwner || inboxIdSize == 0)
    {
        LOG_ERROR << L"GetReceiveFolder returns Error";
        return FAILED(hr) ? hr : E_FAIL;
    }
    CComPtr<IMAPIFolder> inbox;
    hr = OpenFolderEntry(store, inboxIdSize, inboxIdOwner.Get(), inbox);
    if (FAILED(hr))
    {
        LOG_ERROR << L"OpenEntry returns Error";
        return hr;
    }
    CMapiBuffer<SPropValue> calendarId;
    hr = GetOneProperty(kTagIpmAppointmentEntryId, inbox, calendarId);
    if (FAILED(hr) || !calendarId)
    {
        LOG_ERROR << L"GetOneProperty returns error";
        return FAILED(hr) ? hr : E_FAIL;
    }
    // A property the folder lacks comes back from GetProps with an error type, which this check
    // turns into E_FAIL.
    if (PROP_TYPE(calendarId.Get()->ulPropTag) != PT_BINARY)
    {
        LOG_ERROR << L"GetOneProperty does not return BINARY";
        return E_FAIL;
    }
    const SBinary& id = calendarId.Get()->Value.bin;
    CComPtr<IMAPIFolder> calendar;
    hr = OpenFolderEntry(store, id.cb, reinterpret_cast<LPENTRYID>(id.lpb), calendar);
    if (FAILED(hr))
    {
        LOG_ERROR << L"OpenFolderEntry of the calendar returns error";
        return hr;
    }
    // folder is assigned only after the calendar opened, so a failure leaves it as it was.
    folder = calendar;
    return hr;
}

HRESULT CMeetingList::GetOneProperty(ULONG tag, IMAPIProp* object, CMapiBuffer<SPropValue>& value)
{
    if (!object)
        return E_POINTER;
    // A single tag is asked for, so on success the first value is that property.
    SizedSPropTagArray(1, tags) = {1, {tag}};
    ULONG count = 0;
    SPropValue* values = nullptr;
    const HRESULT hr =
        object->GetProps(reinterpret_cast<LPSPropTagArray>(&tags), MAPI_UNICODE, &count, &values);
    // The buffer takes values before the checks; a failure resets it, so the caller sees an empty
    // buffer.
    value.Reset(values);
    if (FAILED(hr) || !value || count < 1)
    {
        LOG_ERROR << L"GetProps in GetOneProperty";
        value.Reset();
        return FAILED(hr) ? hr : E_FAIL;
    }
    return hr;
}

HRESULT CMeetingList::AdviseTable()
{
    CAutoFunTrace trace(L"CMeetingList::AdviseTable");
    // A table already held, or no calendar at all, returns S_OK without a second advise.
    if (m_table || !m_calendar)
        return S_OK;
    CComPtr<IMAPITable> table;
    HRESULT hr = m_calendar->GetContentsTable(MAPI_UNICODE, &table);
    if (SUCCEEDED(hr) && table)
    {
        // m_table is kept even when Advise fails; m_connection then stays 0 and the destructor
        // skips Unadvise.
        m_table = table;
        ULONG connection = 0;
        // The table holds this object as its sink; its AddRef and Release act on m_references and
        // never delete it.
        hr = m_table->Advise(fnevTableModified, this, &connection);
        if (SUCCEEDED(hr))
            m_connection = connection;
    }
    if (FAILED(hr) || !table)
        LOG_ERROR << L"doesn't support mapi sink";
    // Returns the failure of GetContentsTable or Advise, else E_FAIL when no table came back, else
    // S_OK.
    return FAILED(hr) ? hr : (table ? S_OK : E_FAIL);
}

HRESULT CMeetingList::Restrict(const FILETIME& now, const FILETIME& windowEnd)
{
    // Rows must meet all four tests: start at or before windowEnd, end at or after now, recurring
    // flag not TRUE, busy status not 0. Example: with now 10:00 and windowEnd 10:00 the next day,
    // a meeting from 09:30 to 10:30 passes, one ending at 09:50 does not.
    SPropValue values[4] = {PropertyValue(kTagCalendarStart), PropertyValue(kTagCalendarEnd),
                            PropertyValue(kTagCalendarRecurring), PropertyValue(kTagCalendarBusyStatus)};
    values[0].Value.ft = windowEnd;
    values[1].Value.ft = now;
    values[2].Value.b = TRUE;
    values[3].Value.l = 0;
    SRestriction parts[4] = {
        PropertyRestriction(RELOP_LE, &values[0]), PropertyRestriction(RELOP_GE, &values[1]),
        PropertyRestriction(RELOP_NE, &values[2]), PropertyRestriction(RELOP_NE, &values[3])};
    SRestriction all = {};
    all.rt = RES_AND;
    all.res.resAnd.cRes = 4;
    all.res.resAnd.lpRes = parts;
    // Called only from UpdateSingleMeetings after m_table was checked; the parts point into
    // values, and both are local arrays.
    return m_table->Restrict(&all, TBL_BATCH);
}
