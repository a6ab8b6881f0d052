// The simulated session's address book.
#include "testing/host/SimAddressBook.h"

#include <cstring>

#include "testing/host/SimHost.h"

using namespace hostmapi;

namespace simhost
{
namespace
{
constexpr BYTE kExchangeAbUid[16] = {0xdc, 0xa7, 0x40, 0xc8, 0xc0, 0x42, 0x10, 0x1a,
                                     0xb4, 0xb9, 0x08, 0x00, 0x2b, 0x2f, 0xe1, 0x82};
// An identifier starts with a 28-byte header: 4 flag bytes, the 16-byte UID, a 4-byte version and
// a 4-byte type. So the UID sits at offset 4, the type at offset 24 and the zero-terminated name
// starts at offset 28.
constexpr size_t kAbHeaderSize = 28; // flags, UID, version, type
constexpr ULONG kAbVersion = 1;

// Compares ordinally, ignoring case, over both strings' explicit lengths, so no locale rules
// apply.
bool EqualNoCase(const std::wstring& a, const std::wstring& b)
{
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// An empty start never counts as a beginning. Without that rule, a blank SMTP address would be a
// prefix of every name.
bool BeginsNoCase(const std::wstring& text, const std::wstring& start)
{
    return !start.empty() && text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

// Writes the value as four little-endian bytes; for example, 0x100 becomes 00 01 00 00.
void PutLong(std::vector<BYTE>& to, ULONG value)
{
    for (int i = 0; i < 4; ++i)
        to.push_back(static_cast<BYTE>(value >> (8 * i)));
}

ULONG GetLong(const BYTE* bytes)
{
    // Reads four little-endian bytes back. The top byte is widened to ULONG before its shift so it
    // does not pass through a signed int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<ULONG>(bytes[3]) << 24);
}

// Base of the address book's objects: the session they belong to and its call journal.
class CSessionPart
{
public:
    void BindSession(CComObject<CSimMapiSession>* session) { m_session = session; }

protected:
    // False when no session is bound or the session has lost its host. Every entry point checks
    // this first and answers MAPI_E_NETWORK_ERROR.
    bool IsLive() const { return m_session && m_session->Host(); }
    // Note and Book use m_session without a null check, so they are only called after IsLive has
    // succeeded.
    void Note(const std::wstring& call) { m_session->Calls().push_back(call); }
    SimAddressBook& Book() const { return m_session->AddressBook(); }

    CComPtr<CComObject<CSimMapiSession>> m_session;
};

// CreateInstance leaves the count at zero, so the AddRef here is the caller's one reference. On
// failure, made stays null and the session is not bound.
template <class T> HRESULT MakePart(CComObject<CSimMapiSession>* session, CComObject<T>*& made)
{
    made = nullptr;
    if (FAILED(CComObject<T>::CreateInstance(&made)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    made->AddRef();
    made->BindSession(session);
    return S_OK;
}

class CSimMailUser : public CComObjectRootEx<CComSingleThreadModel>, public CSimMailUserBase, public CSessionPart
{
public:
    BEGIN_COM_MAP(CSimMailUser)
    COM_INTERFACE_ENTRY_IID(kIidMailUser, IMailUser)
    COM_INTERFACE_ENTRY_IID(kIidMapiProp, IMailUser)
    END_COM_MAP()

    void SetRow(SimMapiRow row) { m_row = std::move(row); }

    STDMETHOD(GetProps)(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values) override
    {
        // A user answers only while its session is live; each successful call is journaled before
        // the values are taken from the row given by SetRow.
        if (!IsLive())
            return MAPI_E_NETWORK_ERROR;
        Note(L"GetProps");
        return GetMapiRowProps(m_row, tags, count, values);
    }

private:
    SimMapiRow m_row;
};

class CSimDirectory : public CComObjectRootEx<CComSingleThreadModel>, public CSimAbContainerBase, public CSessionPart
{
public:
    BEGIN_COM_MAP(CSimDirectory)
    COM_INTERFACE_ENTRY_IID(kIidAbContainer, IABContainer)
    COM_INTERFACE_ENTRY_IID(kIidMapiContainer, IABContainer)
    COM_INTERFACE_ENTRY_IID(kIidMapiProp, IABContainer)
    END_COM_MAP()

    STDMETHOD(GetContentsTable)(ULONG, LPMAPITABLE* table) override
    {
        if (!table)
            return MAPI_E_INVALID_PARAMETER;
        if (!IsLive())
            return MAPI_E_NETWORK_ERROR;
        Note(L"GetContentsTable");
        CComPtr<CComObject<CSimMapiSession>> session = m_session;
        // The table gets its rows from this function, which holds its own reference to the session
        // and reads the session's current entries. If the host is gone when it runs, the table is
        // empty.
        CComPtr<CComObject<CSimMapiTable>> made = CSimMapiTable::Make([session]() {
            std::vector<SimMapiRow> rows;
            if (session->Host())
            {
                for (const SimAddressBookEntry& entry : session->AddressBook().entries)
                    rows.push_back(AddressBookRowOf(entry));
            }
            return rows;
        });
        if (!made)
            return MAPI_E_NOT_ENOUGH_MEMORY;
        // The session records the table before the caller takes over this function's reference
        // through Detach.
        m_session->SetLastDirectoryTable(made);
        *table = made.Detach();
        return S_OK;
    }
};

class CSimAddrBook : public CComObjectRootEx<CComSingleThreadModel>, public CSimAddrBookBase, public CSessionPart
{
public:
    BEGIN_COM_MAP(CSimAddrBook)
    COM_INTERFACE_ENTRY_IID(kIidAddrBook, IAddrBook)
    COM_INTERFACE_ENTRY_IID(kIidMapiProp, IAddrBook)
    END_COM_MAP()

    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID, ULONG, ULONG* objectType, LPUNKNOWN* object) override
    {
        // The out pointer is cleared before any later failure, so the caller never sees a stale
        // object.
        if (!object || !objectType)
            return MAPI_E_INVALID_PARAMETER;
        *object = nullptr;
        if (!IsLive())
            return MAPI_E_NETWORK_ERROR;
        std::wstring name;
        ULONG type = 0;
        if (!entryId || !ParseAddressBookEntryId(reinterpret_cast<const BYTE*>(entryId), entryIdSize, name, type))
        {
            Note(L"OpenEntry (invalid)");
            return MAPI_E_INVALID_ENTRYID;
        }
        Note(L"OpenEntry " + name);
        // A container identifier opens the directory whatever name it carries.
        if (type == kAddressBookContainerType)
            return OpenDirectory(objectType, object);
        // A user is found only by its distinguished name, compared without regard to case. The
        // first match wins, and each call makes a new user object.
        for (const SimAddressBookEntry& entry : Book().entries)
        {
            if (!EqualNoCase(entry.exchangeAddress, name))
                continue;
            CComObject<CSimMailUser>* user = nullptr;
            HRESULT hr = MakePart(m_session, user);
            if (FAILED(hr))
                return hr;
            user->SetRow(AddressBookRowOf(entry));
            *object = static_cast<IMailUser*>(user);
            *objectType = MAPI_MAILUSER;
            return S_OK;
        }
        return MAPI_E_NOT_FOUND;
    }

    STDMETHOD(ResolveName)(ULONG_PTR, ULONG, LPTSTR, LPADRLIST list) override
    {
        if (!list)
            return MAPI_E_INVALID_PARAMETER;
        if (!IsLive())
            return MAPI_E_NETWORK_ERROR;
        HRESULT result = S_OK;
        // Each entry is resolved on its own, and a failure does not stop the loop. The returned
        // code is that of the last unresolved entry, and resolved entries are rewritten either
        // way.
        for (ULONG i = 0; i < list->cEntries; ++i)
        {
            ADRENTRY& entry = list->aEntries[i];
            const SimMapiRow given = RowOf(entry);
            // An entry that already carries PR_ENTRYID counts as resolved and is neither journaled
            // nor changed.
            if (FindMapiValue(given, PR_ENTRYID))
                continue;
            const SimMapiValue* name = FindMapiValue(given, PR_DISPLAY_NAME_W);
            Note(L"ResolveName " + (name ? name->text : std::wstring()));
            const std::vector<const SimAddressBookEntry*> found = Candidates(name ? name->text : std::wstring());
            if (found.size() != 1)
            {
                result = found.empty() ? MAPI_E_NOT_FOUND : MAPI_E_AMBIGUOUS_RECIP;
                continue;
            }
            SimMapiRow row = AddressBookRowOf(*found[0]);
            row.resize(6); // the resolved entry's own values, without its addresses
            ULONG count = 0;
            LPSPropValue values = nullptr;
            HRESULT hr = GetMapiRowProps(row, nullptr, &count, &values);
            // Returning here leaves the entries before this one already rewritten.
            if (FAILED(hr))
                return hr;
            ::MAPIFreeBuffer(entry.rgPropVals);
            entry.rgPropVals = values;
            entry.cValues = count;
        }
        return result;
    }

    STDMETHOD(GetDefaultDir)(ULONG* entryIdSize, LPENTRYID* entryId) override
    {
        if (!entryIdSize || !entryId)
            return MAPI_E_INVALID_PARAMETER;
        if (!IsLive())
            return MAPI_E_NETWORK_ERROR;
        Note(L"GetDefaultDir");
        if (!Book().hasDefaultDirectory)
            return MAPI_E_NOT_FOUND;
        return HandOutMapiBytes(AddressBookEntryId(L"", kAddressBookContainerType), entryIdSize, entryId);
    }

private:
    static SimMapiRow RowOf(const ADRENTRY& entry)
    {
        SimMapiRow row;
        for (ULONG i = 0; entry.rgPropVals && i < entry.cValues; ++i)
            row.push_back(MapiValueOf(entry.rgPropVals[i]));
        return row;
    }

    std::vector<const SimAddressBookEntry*> Candidates(const std::wstring& name) const
    {
        // Exact matches take precedence over prefix matches. For example, "Bob" against "Bob" and
        // "Bobby" gives one exact match, while "Bo" against "Bob" and "Bond" gives two prefix
        // matches and so MAPI_E_AMBIGUOUS_RECIP.
        std::vector<const SimAddressBookEntry*> exact;
        std::vector<const SimAddressBookEntry*> begun;
        for (const SimAddressBookEntry& entry : Book().entries)
        {
            // An empty name matches nothing, which makes ResolveName answer MAPI_E_NOT_FOUND for
            // that entry.
            if (name.empty())
                break;
            if (EqualNoCase(entry.displayName, name) || EqualNoCase(entry.exchangeAddress, name) ||
                (!entry.smtpAddress.empty() && EqualNoCase(entry.smtpAddress, name)))
                exact.push_back(&entry);
            else if (BeginsNoCase(entry.displayName, name) || BeginsNoCase(entry.exchangeAddress, name) ||
                     BeginsNoCase(entry.smtpAddress, name))
                begun.push_back(&entry);
        }
        return exact.empty() ? begun : exact;
    }

    HRESULT OpenDirectory(ULONG* objectType, LPUNKNOWN* object)
    {
        // The directory opens only when the book has a default directory, the same condition
        // GetDefaultDir checks.
        if (!Book().hasDefaultDirectory)
            return MAPI_E_NOT_FOUND;
        CComObject<CSimDirectory>* directory = nullptr;
        HRESULT hr = MakePart(m_session, directory);
        if (FAILED(hr))
            return hr;
        *object = static_cast<IABContainer*>(directory);
        *objectType = MAPI_ABCONT;
        return S_OK;
    }
};
} // namespace

// The size is 28 header bytes, one byte per name character and a terminating zero. For example,
// L"/o=x" gives 33 bytes.
std::vector<BYTE> AddressBookEntryId(const std::wstring& distinguishedName, ULONG type)
{
    std::vector<BYTE> id;
    id.reserve(128);
    id.insert(id.end(), 4, 0); // flags
    id.insert(id.end(), std::begin(kExchangeAbUid), std::end(kExchangeAbUid));
    PutLong(id, kAbVersion);
    PutLong(id, type);
    for (wchar_t c : distinguishedName)
        id.push_back(c < 0x80 ? static_cast<BYTE>(c) : '?');
    id.push_back(0);
    return id;
}

bool ParseAddressBookEntryId(const BYTE* bytes, ULONG size, std::wstring& distinguishedName, ULONG& type)
{
    // The size must exceed the header so at least one name byte is present. Only the UID is
    // compared; the flags and the version are not checked.
    if (!bytes || size <= kAbHeaderSize || std::memcmp(bytes + 4, kExchangeAbUid, sizeof(kExchangeAbUid)) != 0)
        return false;
    type = GetLong(bytes + 24);
    distinguishedName.clear();
    // The name ends at the first zero byte or at the end of the buffer, whichever comes first;
    // each byte is widened to one character.
    for (ULONG i = kAbHeaderSize; i < size && bytes[i]; ++i)
        distinguishedName.push_back(static_cast<wchar_t>(bytes[i]));
    return true;
}

SimMapiRow AddressBookRowOf(const SimAddressBookEntry& entry)
{
    // ResolveName keeps exactly these first six values by resizing to six, so the optional SMTP
    // and proxy values must stay after them.
    SimMapiRow row = {MapiBinary(PR_ENTRYID, AddressBookEntryId(entry.exchangeAddress, kAddressBookUserType)),
                      MapiText(PR_DISPLAY_NAME_W, entry.displayName),
                      MapiText(PR_ADDRTYPE_W, L"EX"),
                      MapiText(PR_EMAIL_ADDRESS_W, entry.exchangeAddress),
                      MapiLong(PR_OBJECT_TYPE, MAPI_MAILUSER),
                      MapiLong(PR_DISPLAY_TYPE, DT_MAILUSER)};
    if (!entry.smtpAddress.empty())
        row.push_back(MapiText(kTagSmtpAddress, entry.smtpAddress));
    if (!entry.proxyAddresses.empty())
        row.push_back(MapiTexts(kTagProxyAddresses, entry.proxyAddresses));
    return row;
}

HRESULT MakeSimAddressBook(CComObject<CSimMapiSession>* session, IAddrBook** out)
{
    CComObject<CSimAddrBook>* made = nullptr;
    HRESULT hr = MakePart(session, made);
    // The out pointer is written only on success, and it then holds the reference MakePart took.
    if (SUCCEEDED(hr))
        *out = static_cast<IAddrBook*>(made);
    return hr;
}

} // namespace simhost
