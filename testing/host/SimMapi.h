// The simulated host's Extended MAPI: the session that the namespace's MAPIOBJECT hands out, its one
// message store, the store's folders (the host's folders) and tables with notifications. Rows come
// from the host's state when they are read: the stores table holds the default store, a folder's
// contents table one row per item of the folder. Memory handed out comes from mapi32's
// MAPIAllocateBuffer, so callers free it with MAPIFreeBuffer (row sets: every row, then the set).
// Items' messages are in SimMapiMessage.h, the address book in SimAddressBook.h.
//
// What the objects answer (anything else: MAPI_E_NO_SUPPORT):
// - session: GetMsgStoresTable (PR_ENTRYID, PR_DISPLAY_NAME_W, PR_MDB_PROVIDER, PR_DEFAULT_STORE),
//   OpenMsgStore (the store's entry identifier), OpenAddressBook;
// - store: GetReceiveFolder (the Inbox for every message class), OpenEntry (a folder by its
//   EntryID), GetProps (PR_ENTRYID, PR_DISPLAY_NAME_W);
// - folder: GetProps (PR_ENTRYID, PR_DISPLAY_NAME_W, and on the Inbox PR_IPM_APPOINTMENT_ENTRYID),
//   GetContentsTable (one table per folder, kept by the folder);
// - table: SetColumns, QueryColumns, Restrict (AND, OR, NOT, EXIST and property restrictions; null
//   clears; PR_ANR matches rows whose display name, e-mail or SMTP address begins with the text,
//   without regard to case), QueryRows (from the current row; TBL_NOADVANCE keeps it), SeekRow
//   (from the beginning), GetRowCount, Advise and Unadvise (fnevTableModified: rows added, deleted
//   or modified).
//
// Columns of a contents table row: PR_ENTRYID (the item's EntryID as bytes), PR_SUBJECT_W, and for
// appointments the calendar columns of platform/host/HostMapi.h: start and end in UTC, IsRecurring,
// BusyStatus, Duration. The host notifies a folder's table when an item is added to the folder
// (its first save, a move, a deletion into Deleted Items), removed from it, or saved again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/atl/Atl.h"
#include "platform/host/HostMapi.h"

namespace simhost
{

class CSimHost;
class CSimItem;
struct SimHostOptions;

// One property of a row.
struct SimMapiValue
{
    ULONG tag = 0;
    std::vector<BYTE> binary; // PT_BINARY
    std::wstring text;        // PT_UNICODE
    FILETIME time = {};       // PT_SYSTIME
    LONG number = 0;          // PT_LONG, PT_ERROR
    bool flag = false;        // PT_BOOLEAN
    std::vector<std::wstring> texts; // PT_MV_UNICODE
};
using SimMapiRow = std::vector<SimMapiValue>;

SimMapiValue MapiBinary(ULONG tag, std::vector<BYTE> bytes);
SimMapiValue MapiText(ULONG tag, const std::wstring& text);
SimMapiValue MapiTime(ULONG tag, const FILETIME& time);
SimMapiValue MapiLong(ULONG tag, LONG number);
SimMapiValue MapiBool(ULONG tag, bool flag);
SimMapiValue MapiTexts(ULONG tag, std::vector<std::wstring> texts);
// The value of an SPropValue (binary, text, time, long, boolean, multi-valued text, error).
SimMapiValue MapiValueOf(const SPropValue& property);
// The value of a tag in a row; null when the row lacks it.
const SimMapiValue* FindMapiValue(const SimMapiRow& row, ULONG tag);
// GetProps over a row: the values of `tags` (null: the whole row), a missing one as PT_ERROR
// MAPI_E_NOT_FOUND (then MAPI_W_ERRORS_RETURNED), in one MAPIAllocateBuffer block.
HRESULT GetMapiRowProps(const SimMapiRow& row, LPSPropTagArray tags, ULONG* count, LPSPropValue* values);
// An entry identifier or other bytes in MAPIAllocateBuffer memory.
HRESULT HandOutMapiBytes(const std::vector<BYTE>& bytes, ULONG* size, LPENTRYID* out);
// The bytes of a hexadecimal text (an EntryID); empty for an odd length or a non-digit.
std::vector<BYTE> HexBytes(const std::wstring& hex);
// The contents-table row of an item.
SimMapiRow MapiRowOf(CSimItem* item);

// Store entry identifiers as the Exchange provider writes them (a mailbox or the public folders
// on a server), and one of the personal-folders provider (a file).
std::vector<BYTE> MailboxStoreEntryId(const std::string& server, const std::string& mailboxDn);
std::vector<BYTE> PublicStoreEntryId(const std::string& server);
std::vector<BYTE> PersonalStoreEntryId(const std::wstring& path);
// The entry identifier of the host's default store: the options' own, or the user's mailbox.
std::vector<BYTE> DefaultStoreEntryId(const SimHostOptions& options);

// Implementations that answer MAPI_E_NO_SUPPORT for every member but IUnknown's.
#define OV_SIM_MAPI_UNSUPPORTED                                                                              \
    override                                                                                                 \
    {                                                                                                        \
        return MAPI_E_NO_SUPPORT;                                                                            \
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class CSimMapiTableBase : public IMAPITable
{
public:
    MAPI_IMAPITABLE_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimMapiSessionBase : public IMAPISession
{
public:
    MAPI_IMAPISESSION_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimMsgStoreBase : public IMsgStore
{
public:
    MAPI_IMAPIPROP_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IMSGSTORE_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimMapiFolderBase : public IMAPIFolder
{
public:
    MAPI_IMAPIPROP_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IMAPICONTAINER_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IMAPIFOLDER_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimMessageBase : public IMessage
{
public:
    MAPI_IMAPIPROP_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IMESSAGE_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimAddrBookBase : public IAddrBook
{
public:
    MAPI_IMAPIPROP_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IADDRBOOK_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimMailUserBase : public IMailUser
{
public:
    MAPI_IMAPIPROP_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
class CSimAbContainerBase : public IABContainer
{
public:
    MAPI_IMAPIPROP_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IMAPICONTAINER_METHODS(OV_SIM_MAPI_UNSUPPORTED)
    MAPI_IABCONTAINER_METHODS(OV_SIM_MAPI_UNSUPPORTED)
};
#pragma GCC diagnostic pop
#undef OV_SIM_MAPI_UNSUPPORTED

// A table over rows that a source gives when they are read.
class CSimMapiTable : public CComObjectRootEx<CComSingleThreadModel>, public CSimMapiTableBase
{
public:
    BEGIN_COM_MAP(CSimMapiTable)
    COM_INTERFACE_ENTRY_IID(hostmapi::kIidMapiTable, IMAPITable)
    END_COM_MAP()

    using RowSource = std::function<std::vector<SimMapiRow>()>;
    static CComPtr<CComObject<CSimMapiTable>> Make(RowSource source);

    // Notifies every advised sink of a change (TABLE_ROW_ADDED, TABLE_ROW_DELETED,
    // TABLE_ROW_MODIFIED, ...).
    void FireTableEvent(ULONG tableEvent);
    // The source is gone: no rows, no sinks; later calls fail with MAPI_E_NETWORK_ERROR.
    void Disconnect();
    size_t ConnectionCount() const { return m_sinks.size(); }
    // What callers did, one line per call: "SetColumns 3", "Restrict", "Restrict none",
    // "QueryRows 1024 noadvance", "Advise", "Unadvise", "SeekRow".
    const std::vector<std::wstring>& Calls() const { return m_calls; }
    size_t CountCalls(const std::wstring& prefix) const;

    STDMETHOD(Advise)(ULONG eventMask, LPMAPIADVISESINK sink, ULONG* connection) override;
    STDMETHOD(Unadvise)(ULONG connection) override;
    STDMETHOD(SetColumns)(LPSPropTagArray columns, ULONG flags) override;
    STDMETHOD(QueryColumns)(ULONG flags, LPSPropTagArray* columns) override;
    STDMETHOD(GetRowCount)(ULONG flags, ULONG* count) override;
    STDMETHOD(SeekRow)(BOOKMARK origin, LONG rowCount, LONG* sought) override;
    STDMETHOD(Restrict)(LPSRestriction restriction, ULONG flags) override;
    STDMETHOD(QueryRows)(LONG rowCount, ULONG flags, LPSRowSet* rows) override;

    // A restriction as the table keeps it.
    struct Condition
    {
        ULONG type = 0;
        ULONG relation = 0;
        ULONG tag = 0;
        SimMapiValue value;
        std::vector<Condition> parts;
    };

private:
    std::vector<SimMapiRow> VisibleRows() const;

    struct Connection
    {
        ULONG id;
        ULONG mask;
        CComPtr<IMAPIAdviseSink> sink;
    };

    RowSource m_source;
    bool m_connected = true;
    std::vector<ULONG> m_columns;
    bool m_restricted = false;
    Condition m_restriction;
    size_t m_position = 0;
    std::vector<Connection> m_sinks;
    ULONG m_nextConnection = 1;
    std::vector<std::wstring> m_calls;
};

// One entry of the address book: an Exchange user.
struct SimAddressBookEntry
{
    std::wstring displayName;
    std::wstring exchangeAddress;             // PR_EMAIL_ADDRESS_W: the distinguished name
    std::wstring smtpAddress;                 // PR_SMTP_ADDRESS_W; empty: none
    std::vector<std::wstring> proxyAddresses; // PR_EMS_AB_PROXY_ADDRESSES_W; empty: none
};

// What the session's address book holds and does.
struct SimAddressBook
{
    // OpenAddressBook fails with MAPI_E_NOT_FOUND otherwise.
    bool available = true;
    // GetDefaultDir fails with MAPI_E_NOT_FOUND otherwise.
    bool hasDefaultDirectory = true;
    std::vector<SimAddressBookEntry> entries;
};

// The session: MAPIOBJECT of the host's namespace.
class CSimMapiSession : public CComObjectRootEx<CComSingleThreadModel>, public CSimMapiSessionBase
{
public:
    BEGIN_COM_MAP(CSimMapiSession)
    COM_INTERFACE_ENTRY_IID(hostmapi::kIidMapiSession, IMAPISession)
    END_COM_MAP()

    static CComPtr<CComObject<CSimMapiSession>> Make(CSimHost* host);
    CSimHost* Host() const { return m_host; }
    // The host is going away (the directory table kept for tests holds the session: let it go).
    void Disconnect()
    {
        m_host = nullptr;
        m_directoryTable.Release();
    }
    // The default store's entry identifier (empty once the host is gone).
    std::vector<BYTE> StoreEntryId() const;

    // The address book's data, read when the address book is used; the user's own entry is there
    // from the start.
    SimAddressBook& AddressBook() { return m_addressBook; }
    // Named properties of the store: the identifier (0x8500 and up) of a name in a property set;
    // 0 when it has none and `create` is false. `name` empty: the numeric `id` names it.
    ULONG NamedPropertyId(const GUID& set, LONG id, const std::wstring& name, bool create);
    // The string name in `set` that the identifier was given for; empty for another set, a
    // numeric name or an identifier nobody was given.
    std::wstring PropertyName(const GUID& set, ULONG propertyId) const;
    // What callers did through the session, its address book, the address book's entries and
    // directory: "OpenAddressBook", "ResolveName <name>", "OpenEntry <distinguished name>",
    // "GetDefaultDir", "GetProps", "GetContentsTable". Tables record their own calls.
    std::vector<std::wstring>& Calls() { return m_calls; }
    size_t CountCalls(const std::wstring& prefix) const;
    // The directory's contents table last handed out; null before.
    CSimMapiTable* LastDirectoryTable() const { return m_directoryTable; }
    void SetLastDirectoryTable(CComObject<CSimMapiTable>* table) { m_directoryTable = table; }

    STDMETHOD(GetMsgStoresTable)(ULONG flags, LPMAPITABLE* table) override;
    STDMETHOD(OpenMsgStore)
    (ULONG_PTR uiParam, ULONG entryIdSize, LPENTRYID entryId, LPCIID iid, ULONG flags, LPMDB* store) override;
    STDMETHOD(OpenAddressBook)(ULONG_PTR uiParam, LPCIID iid, ULONG flags, LPADRBOOK* addressBook) override;

private:
    struct NamedProperty
    {
        GUID set;
        LONG id;
        std::wstring name;
        ULONG propertyId;
    };

    CSimHost* m_host = nullptr;
    SimAddressBook m_addressBook;
    std::vector<NamedProperty> m_names;
    std::vector<std::wstring> m_calls;
    CComPtr<CComObject<CSimMapiTable>> m_directoryTable;
};

} // namespace simhost
