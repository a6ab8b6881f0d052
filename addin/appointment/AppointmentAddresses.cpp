// Exchange addresses of the appointment service's item as SMTP addresses: the mailbox owner's,
// from the item's store entry identifier, and those of Exchange recipients.
#include "addin/appointment/AppointmentService.h"

#include <algorithm>
#include <cstring>

#include "addin/appointment/ItemMapi.h"
#include "addin/core/AddinState.h"
#include "support/Log.h"
#include "support/LogRedaction.h"
#include "support/Result.h"

using namespace hostmapi;

namespace
{
// The mailbox name is taken into a buffer of this size, its terminator included.
constexpr size_t kMailboxNameBuffer = 1040;
// The directory search reads at most this many matching rows, and any further matches are ignored.
constexpr LONG kDirectoryRows = 32;
// The entry identifier must reach past the four wrapped-flag bytes before any header field is
// compared.
constexpr ULONG kMailboxStoreMinimum = storeid::kWrappedFlagsOffset + 4;
// The size needed to compare the wrapped store's UID, which the header checks do not yet
// guarantee.
constexpr ULONG kWrappedUidMinimum = storeid::kWrappedUidOffset + storeid::kUidSize;

template <class T> LPUNKNOWN* AsUnknownOut(T** out)
{
    return reinterpret_cast<LPUNKNOWN*>(out);
}

// An empty range counts as all zero.
bool AllZero(const BYTE* bytes, size_t size)
{
    return std::all_of(bytes, bytes + size, [](BYTE b) { return b == 0; });
}

// The provider DLL's name field names the Exchange provider (without regard to case).
bool IsExchangeProvider(const BYTE* field)
{
    // The buffer is one byte longer than the field and zeroed, so the copied name stays terminated
    // even when it fills all kDllNameSize bytes. The comparison ignores case.
    char name[storeid::kDllNameSize + 1] = {};
    std::memcpy(name, field, storeid::kDllNameSize);
    return ::CompareStringOrdinal(CMyString(name).GetString(), -1, CMyString(storeid::kExchangeDll).GetString(), -1,
                                  TRUE) == CSTR_EQUAL;
}

// The walk from an item to its session's address book; every missing link is logged.
HRESULT OpenSessionAddressBook(IDispatch* item, CComPtr<IAddrBook>& addressBook)
{
    CComPtr<IDispatch> application;
    // Each link (Application, Session, MAPIOBJECT, IMAPISession) that is missing makes the walk
    // stop with E_FAIL after logging its own message.
    RETURN_HR_IF_LOG(E_FAIL,
                     !item || FAILED(DispGetDispatch(item, L"Application", &application)) || !application,
                     L"application is null");
    CComPtr<IDispatch> session;
    RETURN_HR_IF_LOG(E_FAIL, FAILED(DispGetDispatch(application, L"Session", &session)) || !session,
                     L"session is null");
    CComVariant mapiObject;
    // The variant must hold VT_UNKNOWN or VT_DISPATCH. Both keep their pointer in the same union
    // member, and IDispatch derives from IUnknown, so V_UNKNOWN can read either.
    RETURN_HR_IF_LOG(E_FAIL,
                     FAILED(DispGetProperty(session, L"MAPIOBJECT", &mapiObject)) ||
                         (V_VT(&mapiObject) != VT_UNKNOWN && V_VT(&mapiObject) != VT_DISPATCH) ||
                         !V_UNKNOWN(&mapiObject),
                     L"mapiobject is null");
    CComPtr<IMAPISession> mapiSession;
    RETURN_HR_IF_LOG(E_FAIL,
                     FAILED(V_UNKNOWN(&mapiObject)->QueryInterface(kIidMapiSession,
                                                                   reinterpret_cast<void**>(&mapiSession))) ||
                         !mapiSession,
                     L"mapi session is null");
    // AB_NO_DIALOG keeps the address book from showing any interface.
    const HRESULT hr = mapiSession->OpenAddressBook(0, nullptr, AB_NO_DIALOG, &addressBook);
    if (SUCCEEDED(hr) && addressBook)
        return S_OK;
    // On failure the caller never gets a non-null address book. The result is the failing HRESULT,
    // or E_FAIL when OpenAddressBook succeeded without giving a pointer.
    addressBook.Release();
    return LogFailure(FAILED(hr) ? hr : E_FAIL, L"IAddressBook is null");
}

// An address list of one entry whose display name is `name`, as IAddrBook::ResolveName takes it.
HRESULT MakeAddressList(const CMyString& name, CMapiAddressList& list)
{
    void* memory = nullptr;
    if (FAILED(::MAPIAllocateBuffer(CbNewADRLIST(1), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    // The block is zeroed and handed to the list before the next allocation. If that allocation
    // fails, the list holds an empty ADRLIST with cEntries 0.
    std::memset(memory, 0, CbNewADRLIST(1));
    list.Reset(static_cast<ADRLIST*>(memory));
    void* values = nullptr;
    // The property array is its own MAPIAllocateBuffer block, since ResolveName may free an
    // entry's array and put a new one in its place.
    if (FAILED(::MAPIAllocateBuffer(sizeof(SPropValue), &values)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    SPropValue* value = static_cast<SPropValue*>(values);
    list.Get()->cEntries = 1;
    list.Get()->aEntries[0].cValues = 1;
    list.Get()->aEntries[0].rgPropVals = value;
    // The terminator is copied too. For example, "abc" takes (3 + 1) × 2 = 8 bytes.
    const ULONG size = static_cast<ULONG>((name.GetLength() + 1) * sizeof(wchar_t));
    void* text = nullptr;
    // MAPIAllocateMore ties the text to the value array, so the two are freed together.
    if (FAILED(::MAPIAllocateMore(size, values, &text)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    std::memcpy(text, name.GetString(), size);
    value->ulPropTag = PR_DISPLAY_NAME_W;
    value->Value.lpszW = static_cast<LPWSTR>(text);
    return S_OK;
}

// Keeps the table's rows whose property equals the value.
HRESULT RestrictToEqual(IMAPITable* table, SPropValue& value)
{
    // The restriction points at the caller's value rather than copying it.
    SRestriction restriction = {};
    restriction.rt = RES_PROPERTY;
    restriction.res.resProperty.relop = RELOP_EQ;
    restriction.res.resProperty.ulPropTag = value.ulPropTag;
    restriction.res.resProperty.lpProp = &value;
    return table->Restrict(&restriction, 0);
}

const SPropValue* FindProperty(const SPropValue* values, ULONG count, ULONG tag)
{
    // A null array, or a count of zero, gives null. With duplicate tags, the first match wins.
    for (ULONG i = 0; values && i < count; ++i)
    {
        if (values[i].ulPropTag == tag)
            return &values[i];
    }
    return nullptr;
}

void AddProxyAddresses(const SPropValue& proxies, std::vector<CMyString>& addresses)
{
    // The text up to the first colon is cut off without checking which address type it names. Only
    // the '@' check in AddSmtpAddress filters the rest, so an entry with no colon or no '@' is
    // dropped.
    for (ULONG i = 0; proxies.Value.MVszW.lppszW && i < proxies.Value.MVszW.cValues; ++i)
    {
        if (proxies.Value.MVszW.lppszW[i])
            CAppointmentService::AddSmtpAddress(
                CAppointmentService::StripAddressType(proxies.Value.MVszW.lppszW[i]), addresses);
    }
}

// Resolves the name through the address book and reads the entry's addresses. The result of the
// last of ResolveName and GetProps.
HRESULT ResolveThroughAddressBook(IAddrBook* addressBook, const CMyString& name, std::vector<CMyString>& addresses)
{
    CMapiAddressList list;
    HRESULT hr = MakeAddressList(name, list);
    if (FAILED(hr))
        return hr;
    hr = addressBook->ResolveName(0, MAPI_UNICODE, nullptr, list.Get());
    if (FAILED(hr))
        return hr;
    const ADRENTRY& resolved = list.Get()->aEntries[0];
    const SPropValue* entryId = FindProperty(resolved.rgPropVals, resolved.cValues, PR_ENTRYID);
    // With no entry identifier, or when the entry does not open, the result is ResolveName's
    // success even though nothing was added. Callers therefore judge by the addresses, not by the
    // HRESULT.
    if (!entryId)
        return hr;
    ULONG type = 0;
    CComPtr<IMAPIProp> entry;
    if (FAILED(addressBook->OpenEntry(entryId->Value.bin.cb, reinterpret_cast<LPENTRYID>(entryId->Value.bin.lpb),
                                      nullptr, MAPI_BEST_ACCESS, &type, AsUnknownOut(&entry))) ||
        !entry)
        return hr;
    SizedSPropTagArray(2, columns) = {2, {kTagSmtpAddress, kTagProxyAddresses}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    // GetProps returns values in the order asked: index 0 is the SMTP address and index 1 the
    // proxies. A missing property comes back with an error-typed tag under a warning code, which
    // is why each tag is checked rather than only the HRESULT.
    hr = entry->GetProps(reinterpret_cast<LPSPropTagArray>(&columns), 0, &count, &values);
    CMapiBuffer<SPropValue> owned(values);
    if (FAILED(hr) || !values)
        return hr;
    if (count > 0 && values[0].ulPropTag == kTagSmtpAddress && values[0].Value.lpszW)
        CAppointmentService::AddSmtpAddress(values[0].Value.lpszW, addresses);
    if (count > 1 && values[1].ulPropTag == kTagProxyAddresses)
        AddProxyAddresses(values[1], addresses);
    return hr;
}

// The addresses the add-in state caches for the name, each once; false when the cache gives none.
bool LoadCachedAddresses(const CAddinStateRef& state, const CMyString& name,
                         std::vector<CMyString>& addresses)
{
    CAddinState* addinState = state.Get();
    std::vector<CMyString> cached;
    if (!addinState || !addinState->LoadEx2Smtp(name, cached))
        return false;
    // Returns true only when the cache added at least one new address. Cached entries that repeat
    // the caller's addresses, or have no '@', count as a miss and send ResolveName on to the
    // address book.
    const size_t before = addresses.size();
    for (const CMyString& address : cached)
        CAppointmentService::AddSmtpAddress(address, addresses);
    return addresses.size() > before;
}
} // namespace

HRESULT CAppointmentService::GetOwner(std::vector<CMyString>& addresses)
{
    CAutoFunTrace trace(L"CAppointmentService::GetOwner");
    if (!m_item)
        return E_FAIL;
    CComPtr<IMAPIProp> message;
    // The path runs from the item's store entry identifier to the mailbox name, then through
    // ResolveName (cache or address book). When that gives nothing, it falls back to a directory
    // search.
    HRESULT hr = GetItemMapiObject(m_item, kIidMapiProp, reinterpret_cast<void**>(&message));
    if (FAILED(hr))
        return hr;
    SizedSPropTagArray(1, columns) = {1, {PR_STORE_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    hr = message->GetProps(reinterpret_cast<LPSPropTagArray>(&columns), 0, &count, &values);
    CMapiBuffer<SPropValue> owned(values);
    if (FAILED(hr) || !values || count < 1 || values[0].ulPropTag != PR_STORE_ENTRYID)
        return FAILED(hr) ? hr : E_FAIL;
    CMyString mailbox;
    // The parse's result is not checked. A failed parse leaves the mailbox empty, so both lookups
    // log and add nothing.
    GetExAddressFromEntryID(values[0].Value.bin.lpb, values[0].Value.bin.cb, mailbox);
    ResolveName(mailbox, addresses);
    if (addresses.empty())
        SearchAddressBook(mailbox, addresses);
    // Judged by the vector, not by the lookups' results. If the caller passes addresses already
    // held, the fallback is skipped and the result is S_OK.
    return addresses.empty() ? E_FAIL : S_OK;
}

HRESULT CAppointmentService::GetExAddressFromEntryID(const BYTE* bytes, size_t size, CMyString& address)
{
    CAutoFunTrace trace(L"CAppointmentService::GetExAddressFromEntryID");
    // Emptied first, so every result other than S_OK leaves the address empty.
    address.Empty();
    if (!bytes || size < kMailboxStoreMinimum)
        return E_INVALIDARG;
    // Each header field is compared in turn: the four leading flag bytes, the provider UID, the
    // version, the flag, the provider DLL name and the wrapped flags. Any mismatch gives
    // E_INVALIDARG.
    if (!AllZero(bytes, 4) ||
        std::memcmp(bytes + storeid::kProviderUidOffset, storeid::kStoreWrapUid, storeid::kUidSize) != 0 ||
        bytes[storeid::kVersionOffset] != 0 || bytes[storeid::kFlagOffset] != 0 ||
        !IsExchangeProvider(bytes + storeid::kDllNameOffset) || !AllZero(bytes + storeid::kWrappedFlagsOffset, 4))
        return E_INVALIDARG;
    if (size < kWrappedUidMinimum)
        return E_INVALIDARG;
    const BYTE* wrappedUid = bytes + storeid::kWrappedUidOffset;
    // Only a mailbox store or a public store is accepted.
    if (std::memcmp(wrappedUid, storeid::kMailboxStoreUid, storeid::kUidSize) != 0 &&
        std::memcmp(wrappedUid, storeid::kPublicStoreUid, storeid::kUidSize) != 0)
        return E_INVALIDARG;
    if (size < storeid::kServerNameOffset)
        return E_INVALIDARG;
    // The server's name ends at a zero byte before the last byte, or there is no mailbox name.
    const BYTE* end = bytes + size;
    const BYTE* serverEnd = std::find(bytes + storeid::kServerNameOffset, end, BYTE(0));
    // There is no name when no zero byte ends the server name (serverEnd equals end) or when that
    // zero is the last byte. For example, with size 100, a zero at byte 99 gives S_FALSE, while a
    // zero at byte 98 leaves a one-byte name.
    if (serverEnd >= end - 1)
        return S_FALSE;
    char name[kMailboxNameBuffer] = {};
    const size_t available = static_cast<size_t>(end - (serverEnd + 1));
    // At most 1039 bytes are copied, so the zeroed buffer stays terminated. For example, 2000
    // available bytes are cut to 1039.
    std::memcpy(name, serverEnd + 1, std::min(available, sizeof(name) - 1));
    address.CopyFromAnsi(name);
    return S_OK;
}

HRESULT CAppointmentService::ResolveName(const CMyString& exchangeAddress, std::vector<CMyString>& addresses)
{
    CAutoFunTrace trace(L"CAppointmentService::ResolveName");
    if (exchangeAddress.IsEmpty())
    {
        LOG_ERROR << L"no Exchange address";
        return E_FAIL;
    }
    // A cache hit returns S_OK without opening the address book.
    if (LoadCachedAddresses(m_addinState, exchangeAddress, addresses))
        return S_OK;
    HRESULT hr = E_FAIL;
    CComPtr<IAddrBook> addressBook;
    if (SUCCEEDED(OpenSessionAddressBook(m_item, addressBook)))
        hr = ResolveThroughAddressBook(addressBook, exchangeAddress, addresses);
    if (!addresses.empty())
    {
        if (CAddinState* addinState = m_addinState.Get())
            addinState->SaveEx2Smtp(exchangeAddress, addresses);
    }
    else
        LOG_ERROR << L"no SMTP address for an Exchange address " << RedactedForLog(exchangeAddress);
    return hr;
}

HRESULT CAppointmentService::SearchAddressBook(const CMyString& exchangeAddress, std::vector<CMyString>& addresses)
{
    CAutoFunTrace trace(L"CAppointmentService::SearchAddressBook");
    // Every early exit below before the table's steps returns S_OK. GetOwner judges by the
    // addresses it collects, not by this result.
    if (exchangeAddress.IsEmpty())
    {
        LOG_ERROR << L"no Exchange address";
        return S_OK;
    }
    CComPtr<IAddrBook> addressBook;
    if (FAILED(OpenSessionAddressBook(m_item, addressBook)))
        return S_OK;
    ULONG directorySize = 0;
    LPENTRYID directoryId = nullptr;
    HRESULT hr = addressBook->GetDefaultDir(&directorySize, &directoryId);
    CMapiBuffer<ENTRYID> ownedId(directoryId);
    if (FAILED(hr) || !directoryId)
    {
        LOG_ERROR << L"GetDefaultDir error";
        return S_OK;
    }
    ULONG type = 0;
    CComPtr<IUnknown> opened;
    // Flags 0 open the default directory with default access. The result is judged only by whether
    // an object came back.
    addressBook->OpenEntry(directorySize, directoryId, nullptr, 0, &type, &opened);
    if (!opened)
    {
        LOG_ERROR << L"pIABContainer is null";
        return S_OK;
    }
    CComPtr<IMAPIContainer> directory;
    if (type != MAPI_ABCONT ||
        FAILED(opened->QueryInterface(kIidMapiContainer, reinterpret_cast<void**>(&directory))) || !directory)
    {
        LOG_ERROR << L"ulObjType is not MAPI_ABCONT";
        return S_OK;
    }
    CComPtr<IMAPITable> table;
    hr = directory->GetContentsTable(MAPI_UNICODE, &table);
    if (!table)
    {
        LOG_ERROR << L"lpTable is null";
        return hr;
    }
    SizedSPropTagArray(3, columns) = {3, {PR_EMAIL_ADDRESS_W, kTagSmtpAddress, kTagProxyAddresses}};
    hr = table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0);
    if (FAILED(hr))
    {
        LOG_ERROR << L"SetColums failed";
        return hr;
    }
    SPropValue match = {};
    // PR_ANR_W asks the directory for an ambiguous-name match against the Exchange address rather
    // than an exact comparison.
    match.ulPropTag = PR_ANR_W;
    match.Value.lpszW = const_cast<LPWSTR>(exchangeAddress.GetString());
    hr = RestrictToEqual(table, match);
    if (FAILED(hr))
    {
        LOG_ERROR << L"Restrict error";
        return hr;
    }
    LPSRowSet rows = nullptr;
    // TBL_NOADVANCE reads the first rows without moving the cursor. The call's result is not kept,
    // and only a null row set stops the loop.
    table->QueryRows(kDirectoryRows, TBL_NOADVANCE, &rows);
    CMapiRows ownedRows(rows);
    if (!rows)
    {
        LOG_ERROR << L"pRowSet is null";
        return hr;
    }
    for (ULONG i = 0; i < rows->cRows; ++i)
    {
        const SRow& row = rows->aRow[i];
        // The column at index 0 is requested but not used. Index 1 is the SMTP address and index 2
        // the proxies, and a row that did not return all three values is skipped.
        if (row.cValues != 3 || !row.lpProps)
            continue;
        if (row.lpProps[1].ulPropTag == kTagSmtpAddress && row.lpProps[1].Value.lpszW)
            AddSmtpAddress(row.lpProps[1].Value.lpszW, addresses);
        if (row.lpProps[2].ulPropTag == kTagProxyAddresses)
            AddProxyAddresses(row.lpProps[2], addresses);
    }
    return hr;
}

CMyString CAppointmentService::StripAddressType(const CMyString& proxyAddress)
{
    const int colon = proxyAddress.Find(L':');
    if (colon < 0)
        return CMyString();
    return CMyString(proxyAddress.GetString() + colon + 1);
}

void CAppointmentService::AddSmtpAddress(const CMyString& address, std::vector<CMyString>& addresses)
{
    if (address.IsEmpty() || address.Find(L'@') < 0)
        return;
    for (const CMyString& held : addresses)
    {
        if (held.CompareNoCase(address) == 0)
            return;
    }
    LOG_INFO << address.GetString();
    addresses.push_back(address);
}

HRESULT CAppointmentService::GetCleanGlobalObjectId(IDispatch* item, CMyString& text)
{
    CAutoFunTrace trace(L"CAppointmentService::GetCleanGlobalObjectId");
    text.Empty();
    CComPtr<IMAPIProp> message;
    HRESULT hr = GetItemMapiObject(item, kIidMapiProp, reinterpret_cast<void**>(&message));
    if (FAILED(hr))
        return hr;
    ULONG tag = 0;
    // The binary global object identifier is a named property in the meeting set, so its tag is
    // looked up first.
    hr = GetNamedPropertyTag(message, kPsetidMeeting, nullptr, kLidGlobalObjectId, false, PT_BINARY, tag);
    if (FAILED(hr))
        return hr;
    SizedSPropTagArray(1, columns) = {1, {tag}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    hr = message->GetProps(reinterpret_cast<LPSPropTagArray>(&columns), 0, &count, &values);
    CMapiBuffer<SPropValue> owned(values);
    if (FAILED(hr) || !values || count < 1 || values[0].ulPropTag != tag)
        return FAILED(hr) ? hr : MAPI_E_NOT_FOUND;
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    // Each byte becomes two uppercase hex digits, high nibble first. For example, bytes 0x0A and
    // 0xF3 give "0AF3". An empty value gives empty text with success.
    for (ULONG i = 0; i < values[0].Value.bin.cb; ++i)
    {
        text += kDigits[values[0].Value.bin.lpb[i] >> 4];
        text += kDigits[values[0].Value.bin.lpb[i] & 0x0f];
    }
    return hr;
}

HRESULT CAppointmentService::GetBccRecipientNames(std::vector<CMyString>& names)
{
    CAutoFunTrace trace(L"CAppointmentService::GetBccRecipientNames");
    CComPtr<IMessage> message;
    if (FAILED(GetItemMapiObject(m_item, kIidMessage, reinterpret_cast<void**>(&message))))
        return E_FAIL;
    CComPtr<IMAPITable> table;
    if (FAILED(message->GetRecipientTable(MAPI_UNICODE, &table)) || !table)
        return E_FAIL;
    SizedSPropTagArray(3, columns) = {3, {PR_DISPLAY_NAME_W, PR_EMAIL_ADDRESS_W, kTagSmtpAddress}};
    HRESULT hr = table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0);
    if (FAILED(hr))
        return hr;
    SPropValue blindCopy = {};
    blindCopy.ulPropTag = PR_RECIPIENT_TYPE;
    blindCopy.Value.l = MAPI_BCC;
    // Only recipients whose type is blind copy stay in the table.
    hr = RestrictToEqual(table, blindCopy);
    if (FAILED(hr))
        return hr;
    LPSRowSet rows = nullptr;
    // At most 500 rows are read. The call's result is not kept, and a null row set simply adds
    // nothing.
    table->QueryRows(500, TBL_NOADVANCE, &rows);
    CMapiRows ownedRows(rows);
    for (ULONG i = 0; rows && i < rows->cRows; ++i)
    {
        const SRow& row = rows->aRow[i];
        // A display name is taken only when it came back as a Unicode string, not as an
        // error-typed value. Names are appended to the caller's vector with no duplicate check.
        if (row.cValues == 3 && row.lpProps && PROP_TYPE(row.lpProps[0].ulPropTag) == PT_UNICODE &&
            row.lpProps[0].Value.lpszW)
            names.push_back(row.lpProps[0].Value.lpszW);
    }
    return hr;
}
