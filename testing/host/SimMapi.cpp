// The simulated host's Extended MAPI: the session, its message store and the folders. Values and
// rows are in SimMapiRows.cpp, tables in SimMapiTable.cpp.
#include "testing/host/SimMapi.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwctype>

#include "support/Log.h"
#include "testing/host/SimAddressBook.h"
#include "testing/host/SimHost.h"
#include "testing/host/SimMapiPrivate.h"

using namespace hostmapi;

namespace simhost
{
using namespace mapi_detail;

namespace
{
// Implements the simulated MAPI session's own members, plus the message store and folder objects
// it opens. A caller gets the stores table from the session and opens the store with the entry
// identifier found there. It then asks the store for the Inbox or opens a folder by its EntryID,
// and reads the folder's properties or contents table. The store holds a reference to the session
// and reaches the host through it, so once the session's host is cleared the store's calls fail
// with MAPI_E_NETWORK_ERROR. A folder checks instead whether its host folder is still live. The
// session also keeps the named-property map and a log of calls that tests count by prefix.
constexpr ULONG kFolderObject = MAPI_FOLDER;
// Named property identifiers are given out from here upward, one per newly created name, in
// creation order: the first gets 0x8500, the third 0x8502.
constexpr ULONG kFirstNamedPropertyId = 0x8500;

class CSimMsgStore;

// A folder of the host as a MAPI folder.
class CSimMapiFolder : public CComObjectRootEx<CComSingleThreadModel>, public CSimMapiFolderBase
{
public:
    // QueryInterface answers the folder, container and property IIDs all with the same IMAPIFolder
    // pointer.
    BEGIN_COM_MAP(CSimMapiFolder)
    COM_INTERFACE_ENTRY_IID(kIidMapiFolder, IMAPIFolder)
    COM_INTERFACE_ENTRY_IID(kIidMapiContainer, IMAPIFolder)
    COM_INTERFACE_ENTRY_IID(kIidMapiProp, IMAPIFolder)
    END_COM_MAP()

    void Bind(CSimFolder* folder)
    {
        // m_folder is a raw pointer; m_keep holds a reference to the host folder's dispatch object
        // for as long as this MAPI folder lives.
        m_folder = folder;
        m_keep = folder->GetDispatch();
    }

    STDMETHOD(GetProps)(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) override;
    STDMETHOD(GetContentsTable)(ULONG flags, LPMAPITABLE* table) override;

private:
    CSimFolder* m_folder = nullptr;
    CComPtr<IDispatch> m_keep;
};

// The one message store of the session.
class CSimMsgStore : public CComObjectRootEx<CComSingleThreadModel>, public CSimMsgStoreBase
{
public:
    // QueryInterface answers both the store and the property IIDs with the same IMsgStore pointer.
    BEGIN_COM_MAP(CSimMsgStore)
    COM_INTERFACE_ENTRY_IID(kIidMsgStore, IMsgStore)
    COM_INTERFACE_ENTRY_IID(kIidMapiProp, IMsgStore)
    END_COM_MAP()

    void Bind(CComObject<CSimMapiSession>* session) { m_session = session; }

    STDMETHOD(GetProps)(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) override;
    STDMETHOD(GetReceiveFolder)
    (LPTSTR messageClass, ULONG flags, ULONG* entryIdSize, LPENTRYID* entryId,
     LPTSTR* explicitClass) override;
    STDMETHOD(OpenEntry)
    (ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, ULONG* objectType,
     LPUNKNOWN* object) override;

private:
    // Null once the session's host is gone, which the store's methods turn into
    // MAPI_E_NETWORK_ERROR.
    CSimHost* Host() const { return m_session ? m_session->Host() : nullptr; }

    // A strong reference, so the session lives at least as long as any store it opened.
    CComPtr<CComObject<CSimMapiSession>> m_session;
};

HRESULT CSimMapiFolder::GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values)
{
    // A folder whose host folder is no longer live answers as if the network were down.
    if (!m_folder->IsLive())
        return MAPI_E_NETWORK_ERROR;
    // The row is built afresh on each call, so a renamed folder shows its new name;
    // GetMapiRowProps picks the requested tags from it.
    SimMapiRow row = {MapiBinary(PR_ENTRYID, EntryIdOf(m_folder)),
                      MapiText(PR_DISPLAY_NAME_W, m_folder->ReadText(L"Name"))};
    CSimHost* host = m_folder->Host();
    // Only the Inbox carries the calendar's EntryID, and only while the host has a calendar;
    // otherwise that tag comes back as not found.
    if (m_folder->DefaultFolder() == olFolderInbox && host->Calendar())
        row.push_back(MapiBinary(kTagIpmAppointmentEntryId, EntryIdOf(host->Calendar())));
    return GetMapiRowProps(row, tags, count, values);
}

HRESULT CSimMapiFolder::GetContentsTable(ULONG, LPMAPITABLE* table)
{
    if (!table)
        return MAPI_E_INVALID_PARAMETER;
    // The table belongs to the host folder; the AddRef below gives the caller its own reference to
    // release.
    if (!m_folder->IsLive())
        return MAPI_E_NETWORK_ERROR;
    *table = m_folder->ContentsTable();
    (*table)->AddRef();
    return S_OK;
}

HRESULT CSimMsgStore::GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values)
{
    if (!Host())
        return MAPI_E_NETWORK_ERROR;
    // The store's display name is the user's address.
    const SimMapiRow row = {MapiBinary(PR_ENTRYID, m_session->StoreEntryId()),
                            MapiText(PR_DISPLAY_NAME_W, Host()->Options().userAddress)};
    return GetMapiRowProps(row, tags, count, values);
}

HRESULT CSimMsgStore::GetReceiveFolder(LPTSTR, ULONG, ULONG* entryIdSize, LPENTRYID* entryId,
                                       LPTSTR* explicitClass)
{
    if (!entryIdSize || !entryId)
        return MAPI_E_INVALID_PARAMETER;
    CSimHost* host = Host();
    if (!host)
        return MAPI_E_NETWORK_ERROR;
    // The Inbox is the receive folder for every message class, so no explicit class is returned.
    if (explicitClass)
        *explicitClass = nullptr;
    CSimFolder* inbox = host->Folder(olFolderInbox);
    // The EntryID is copied into MAPIAllocateBuffer memory that the caller frees; a host without
    // an Inbox gives MAPI_E_NOT_FOUND.
    return inbox ? HandOutMapiBytes(EntryIdOf(inbox), entryIdSize, entryId) : MAPI_E_NOT_FOUND;
}

HRESULT CSimMsgStore::OpenEntry(ULONG entryIdSize, LPENTRYID entryId, LPCIID, ULONG, ULONG* objectType,
                                LPUNKNOWN* object)
{
    if (!object)
        return MAPI_E_INVALID_PARAMETER;
    *object = nullptr;
    CSimHost* host = Host();
    if (!host)
        return MAPI_E_NETWORK_ERROR;
    if (!entryId)
        return MAPI_E_INVALID_ENTRYID;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(entryId);
    // The whole identifier, length included, must equal a folder's EntryID byte for byte.
    const std::vector<BYTE> wanted(bytes, bytes + entryIdSize);
    // Only these six default folders can be opened; any other identifier, or one of a folder the
    // host lacks, gives MAPI_E_NOT_FOUND.
    for (long which : {olFolderDeletedItems, olFolderOutbox, olFolderSentMail, olFolderInbox,
                       olFolderCalendar, olFolderDrafts})
    {
        CSimFolder* folder = host->Folder(which);
        if (!folder || EntryIdOf(folder) != wanted)
            continue;
        CComObject<CSimMapiFolder>* made = nullptr;
        if (FAILED(CComObject<CSimMapiFolder>::CreateInstance(&made)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        // The AddRef is the caller's reference. Each call makes a new wrapper, so opening a folder
        // twice gives two objects.
        made->AddRef();
        made->Bind(folder);
        *object = static_cast<IMAPIFolder*>(made);
        if (objectType)
            *objectType = kFolderObject;
        return S_OK;
    }
    return MAPI_E_NOT_FOUND;
}
} // namespace

// Returns null when creation fails. Otherwise the address book starts with the user's entry: name,
// Exchange address, SMTP address and one proxy address "SMTP:" followed by the SMTP address.
CComPtr<CComObject<CSimMapiSession>> CSimMapiSession::Make(CSimHost* host)
{
    CComObject<CSimMapiSession>* made = nullptr;
    CComPtr<CComObject<CSimMapiSession>> session;
    if (SUCCEEDED(CComObject<CSimMapiSession>::CreateInstance(&made)))
    {
        session = made;
        session->m_host = host;
        const SimHostOptions& options = host->Options();
        session->m_addressBook.entries.push_back({options.userName,
                                                  options.userExchangeAddress,
                                                  options.userAddress,
                                                  {L"SMTP:" + options.userAddress}});
    }
    return session;
}

std::vector<BYTE> CSimMapiSession::StoreEntryId() const
{
    return m_host ? DefaultStoreEntryId(m_host->Options()) : std::vector<BYTE>();
}

ULONG CSimMapiSession::NamedPropertyId(const GUID& set, LONG id, const std::wstring& name, bool create)
{
    for (const NamedProperty& known : m_names)
    {
        // A string name matches on set and name; an empty name means a numeric one, matched on set
        // and id. Because the name is compared too, string and numeric entries never match each
        // other.
        if (known.set == set && known.name == name && (!name.empty() || known.id == id))
            return known.propertyId;
    }
    if (!create)
        return 0;
    const ULONG propertyId = kFirstNamedPropertyId + static_cast<ULONG>(m_names.size());
    // String names are stored with id 0, since their lookup ignores the id.
    m_names.push_back({set, name.empty() ? id : 0, name, propertyId});
    return propertyId;
}

std::wstring CSimMapiSession::PropertyName(const GUID& set, ULONG propertyId) const
{
    for (const NamedProperty& known : m_names)
    {
        // Numeric entries hold an empty name, so an identifier given for one yields an empty
        // string here.
        if (known.propertyId == propertyId && known.set == set)
            return known.name;
    }
    return std::wstring();
}

size_t CSimMapiSession::CountCalls(const std::wstring& prefix) const
{
    // Counts calls that begin with the prefix: "Open" counts "OpenAddressBook", and an empty
    // prefix counts every call.
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::wstring& call) {
        return call.compare(0, prefix.size(), prefix) == 0;
    }));
}

HRESULT CSimMapiSession::GetMsgStoresTable(ULONG, LPMAPITABLE* table)
{
    if (!table)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_host)
        return MAPI_E_NETWORK_ERROR;
    // The lambda holds this reference, keeping the session alive as long as the table; rows are
    // rebuilt on each read, so after the host goes the table is empty.
    CComPtr<CComObject<CSimMapiSession>> self(static_cast<CComObject<CSimMapiSession>*>(this));
    CComPtr<CComObject<CSimMapiTable>> stores = CSimMapiTable::Make([self]() {
        std::vector<SimMapiRow> rows;
        // The store row has a fixed provider identifier and marks itself as the default store.
        if (CSimHost* host = self->Host())
            rows.push_back({MapiBinary(PR_ENTRYID, self->StoreEntryId()),
                            MapiText(PR_DISPLAY_NAME_W, host->Options().userAddress),
                            MapiBinary(PR_MDB_PROVIDER, HexBytes(L"53494D484F53544D41504953544F5245")),
                            MapiBool(PR_DEFAULT_STORE, true)});
        return rows;
    });
    if (!stores)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *table = stores.Detach();
    return S_OK;
}

HRESULT CSimMapiSession::OpenMsgStore(ULONG_PTR, ULONG entryIdSize, LPENTRYID entryId, LPCIID, ULONG,
                                      LPMDB* store)
{
    if (!store)
        return MAPI_E_INVALID_PARAMETER;
    *store = nullptr;
    if (!m_host)
        return MAPI_E_NETWORK_ERROR;
    const BYTE* bytes = reinterpret_cast<const BYTE*>(entryId);
    // Only the default store's own entry identifier opens it; any other bytes give
    // MAPI_E_NOT_FOUND.
    if (!entryId || std::vector<BYTE>(bytes, bytes + entryIdSize) != StoreEntryId())
        return MAPI_E_NOT_FOUND;
    CComObject<CSimMsgStore>* made = nullptr;
    if (FAILED(CComObject<CSimMsgStore>::CreateInstance(&made)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    // The AddRef is the caller's reference; Bind makes the store hold the session.
    made->AddRef();
    made->Bind(static_cast<CComObject<CSimMapiSession>*>(this));
    *store = static_cast<IMsgStore*>(made);
    return S_OK;
}

HRESULT CSimMapiSession::OpenAddressBook(ULONG_PTR, LPCIID, ULONG, LPADRBOOK* addressBook)
{
    if (!addressBook)
        return MAPI_E_INVALID_PARAMETER;
    *addressBook = nullptr;
    if (!m_host)
        return MAPI_E_NETWORK_ERROR;
    // Recorded before the availability check, so a refused open is counted as well.
    m_calls.push_back(L"OpenAddressBook");
    if (!m_addressBook.available)
        return MAPI_E_NOT_FOUND;
    return MakeSimAddressBook(static_cast<CComObject<CSimMapiSession>*>(this), addressBook);
}

} // namespace simhost
