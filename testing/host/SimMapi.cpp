// The simulated host's Extended MAPI.
#include "testing/host/SimMapi.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwctype>

#include "support/Log.h"
#include "testing/host/SimAddressBook.h"
#include "testing/host/SimHost.h"

using namespace hostmapi;

namespace simhost
{
namespace
{
constexpr ULONG kFolderObject = MAPI_FOLDER;
constexpr ULONG kFirstNamedPropertyId = 0x8500;

class CSimMsgStore;

// A folder of the host as a MAPI folder.
class CSimMapiFolder : public CComObjectRootEx<CComSingleThreadModel>, public CSimMapiFolderBase
{
public:
    BEGIN_COM_MAP(CSimMapiFolder)
    COM_INTERFACE_ENTRY_IID(kIidMapiFolder, IMAPIFolder)
    COM_INTERFACE_ENTRY_IID(kIidMapiContainer, IMAPIFolder)
    COM_INTERFACE_ENTRY_IID(kIidMapiProp, IMAPIFolder)
    END_COM_MAP()

    void Bind(CSimFolder* folder)
    {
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
    CSimHost* Host() const { return m_session ? m_session->Host() : nullptr; }

    CComPtr<CComObject<CSimMapiSession>> m_session;
};

std::vector<BYTE> EntryIdOf(CSimObject* object)
{
    return HexBytes(object->ReadText(L"EntryID"));
}

// The row's own tags, in order: the columns of a table whose columns were not set.
std::vector<ULONG> TagsOf(const SimMapiRow& row)
{
    std::vector<ULONG> tags;
    for (const SimMapiValue& value : row)
        tags.push_back(value.tag);
    return tags;
}

// -1, 0 or 1.
int CompareValues(const SimMapiValue& a, const SimMapiValue& b)
{
    const auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (PROP_TYPE(a.tag))
    {
    case PT_BINARY:
        return order(a.binary, b.binary);
    case PT_UNICODE:
        return order(a.text, b.text);
    case PT_SYSTIME:
        return ::CompareFileTime(&a.time, &b.time);
    case PT_LONG:
        return order(a.number, b.number);
    case PT_BOOLEAN:
        return order(a.flag, b.flag);
    case PT_MV_UNICODE:
        return order(a.texts, b.texts);
    default:
        return 0;
    }
}

bool BeginsWithNoCase(const std::wstring& text, const std::wstring& start)
{
    return !start.empty() && text.size() >= start.size() &&
           ::CompareStringOrdinal(text.c_str(), static_cast<int>(start.size()), start.c_str(),
                                  static_cast<int>(start.size()), TRUE) == CSTR_EQUAL;
}

// Ambiguous name resolution as a directory does it, simplified: the text begins a name or address
// of the row.
bool MatchesAnr(const std::wstring& text, const SimMapiRow& row)
{
    for (ULONG tag : {static_cast<ULONG>(PR_DISPLAY_NAME_W), static_cast<ULONG>(PR_EMAIL_ADDRESS_W),
                      kTagSmtpAddress})
    {
        const SimMapiValue* value = FindMapiValue(row, tag);
        if (value && BeginsWithNoCase(value->text, text))
            return true;
    }
    return false;
}

bool Relates(int comparison, ULONG relation)
{
    switch (relation)
    {
    case RELOP_LT:
        return comparison < 0;
    case RELOP_LE:
        return comparison <= 0;
    case RELOP_GT:
        return comparison > 0;
    case RELOP_GE:
        return comparison >= 0;
    case RELOP_EQ:
        return comparison == 0;
    case RELOP_NE:
        return comparison != 0;
    default:
        return false;
    }
}

bool Matches(const CSimMapiTable::Condition& condition, const SimMapiRow& row)
{
    switch (condition.type)
    {
    case RES_AND:
        return std::all_of(condition.parts.begin(), condition.parts.end(),
                           [&](const CSimMapiTable::Condition& part) { return Matches(part, row); });
    case RES_OR:
        return std::any_of(condition.parts.begin(), condition.parts.end(),
                           [&](const CSimMapiTable::Condition& part) { return Matches(part, row); });
    case RES_NOT:
        return !condition.parts.empty() && !Matches(condition.parts[0], row);
    case RES_EXIST:
        return FindMapiValue(row, condition.tag) != nullptr;
    case RES_PROPERTY: {
        if (PROP_ID(condition.tag) == PROP_ID(PR_ANR_W))
            return condition.relation == RELOP_EQ && MatchesAnr(condition.value.text, row);
        // A property the row lacks satisfies no comparison, as in a real store.
        const SimMapiValue* value = FindMapiValue(row, condition.tag);
        return value && Relates(CompareValues(*value, condition.value), condition.relation);
    }
    default:
        return false;
    }
}

bool ReadCondition(const SRestriction& restriction, CSimMapiTable::Condition& condition)
{
    condition.type = restriction.rt;
    switch (restriction.rt)
    {
    case RES_AND:
    case RES_OR: {
        const SAndRestriction& list = restriction.res.resAnd;
        for (ULONG i = 0; i < list.cRes; ++i)
        {
            CSimMapiTable::Condition part;
            if (!list.lpRes || !ReadCondition(list.lpRes[i], part))
                return false;
            condition.parts.push_back(std::move(part));
        }
        return true;
    }
    case RES_NOT: {
        CSimMapiTable::Condition part;
        if (!restriction.res.resNot.lpRes || !ReadCondition(*restriction.res.resNot.lpRes, part))
            return false;
        condition.parts.push_back(std::move(part));
        return true;
    }
    case RES_EXIST:
        condition.tag = restriction.res.resExist.ulPropTag;
        return true;
    case RES_PROPERTY:
        if (!restriction.res.resProperty.lpProp)
            return false;
        condition.relation = restriction.res.resProperty.relop;
        condition.tag = restriction.res.resProperty.ulPropTag;
        condition.value = MapiValueOf(*restriction.res.resProperty.lpProp);
        return true;
    default:
        return false;
    }
}

// Copies the value into `out`, its data allocated with `owner`.
HRESULT CopyValue(const SimMapiValue& value, SPropValue& out, void* owner)
{
    out = SPropValue();
    out.ulPropTag = value.tag;
    switch (PROP_TYPE(value.tag))
    {
    case PT_BINARY: {
        void* bytes = nullptr;
        const ULONG size = static_cast<ULONG>(value.binary.size());
        if (FAILED(::MAPIAllocateMore(size ? size : 1, owner, &bytes)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        if (size)
            std::memcpy(bytes, value.binary.data(), size);
        out.Value.bin.cb = size;
        out.Value.bin.lpb = static_cast<LPBYTE>(bytes);
        return S_OK;
    }
    case PT_UNICODE: {
        void* text = nullptr;
        const ULONG size = static_cast<ULONG>((value.text.size() + 1) * sizeof(wchar_t));
        if (FAILED(::MAPIAllocateMore(size, owner, &text)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        std::memcpy(text, value.text.c_str(), size);
        out.Value.lpszW = static_cast<LPWSTR>(text);
        return S_OK;
    }
    case PT_SYSTIME:
        out.Value.ft = value.time;
        return S_OK;
    case PT_LONG:
        out.Value.l = value.number;
        return S_OK;
    case PT_BOOLEAN:
        out.Value.b = value.flag ? 1 : 0;
        return S_OK;
    case PT_ERROR:
        out.Value.err = value.number;
        return S_OK;
    case PT_MV_UNICODE: {
        void* array = nullptr;
        const size_t count = value.texts.size();
        if (FAILED(::MAPIAllocateMore(static_cast<ULONG>(std::max<size_t>(count, 1) * sizeof(LPWSTR)), owner,
                                      &array)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
        LPWSTR* texts = static_cast<LPWSTR*>(array);
        for (size_t i = 0; i < count; ++i)
        {
            void* text = nullptr;
            const ULONG size = static_cast<ULONG>((value.texts[i].size() + 1) * sizeof(wchar_t));
            if (FAILED(::MAPIAllocateMore(size, owner, &text)))
                return MAPI_E_NOT_ENOUGH_MEMORY;
            std::memcpy(text, value.texts[i].c_str(), size);
            texts[i] = static_cast<LPWSTR>(text);
        }
        out.Value.MVszW.cValues = static_cast<ULONG>(count);
        out.Value.MVszW.lppszW = texts;
        return S_OK;
    }
    default:
        return S_OK;
    }
}

// The values of `tags` from `row`, a missing one as PT_ERROR MAPI_E_NOT_FOUND; one allocation.
HRESULT CopyProperties(const SimMapiRow& row, const std::vector<ULONG>& tags, SPropValue*& values)
{
    CMapiBuffer<SPropValue> made;
    void* memory = nullptr;
    if (FAILED(::MAPIAllocateBuffer(static_cast<ULONG>(std::max<size_t>(tags.size(), 1) * sizeof(SPropValue)),
                                    &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    made.Reset(static_cast<SPropValue*>(memory));
    for (size_t i = 0; i < tags.size(); ++i)
    {
        SPropValue& out = made.Get()[i];
        const SimMapiValue* value = FindMapiValue(row, tags[i]);
        if (!value)
        {
            out = SPropValue();
            out.ulPropTag = PROP_TAG(PT_ERROR, PROP_ID(tags[i]));
            out.Value.err = MAPI_E_NOT_FOUND;
            continue;
        }
        HRESULT hr = CopyValue(*value, out, made.Get());
        if (FAILED(hr))
            return hr;
    }
    values = made.Release();
    return S_OK;
}

HRESULT CSimMapiFolder::GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values)
{
    if (!m_folder->IsLive())
        return MAPI_E_NETWORK_ERROR;
    SimMapiRow row = {MapiBinary(PR_ENTRYID, EntryIdOf(m_folder)),
                      MapiText(PR_DISPLAY_NAME_W, m_folder->ReadText(L"Name"))};
    CSimHost* host = m_folder->Host();
    if (m_folder->DefaultFolder() == olFolderInbox && host->Calendar())
        row.push_back(MapiBinary(kTagIpmAppointmentEntryId, EntryIdOf(host->Calendar())));
    return GetMapiRowProps(row, tags, count, values);
}

HRESULT CSimMapiFolder::GetContentsTable(ULONG, LPMAPITABLE* table)
{
    if (!table)
        return MAPI_E_INVALID_PARAMETER;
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
    if (explicitClass)
        *explicitClass = nullptr;
    CSimFolder* inbox = host->Folder(olFolderInbox);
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
    const std::vector<BYTE> wanted(bytes, bytes + entryIdSize);
    for (long which : {olFolderDeletedItems, olFolderOutbox, olFolderSentMail, olFolderInbox,
                       olFolderCalendar, olFolderDrafts})
    {
        CSimFolder* folder = host->Folder(which);
        if (!folder || EntryIdOf(folder) != wanted)
            continue;
        CComObject<CSimMapiFolder>* made = nullptr;
        if (FAILED(CComObject<CSimMapiFolder>::CreateInstance(&made)))
            return MAPI_E_NOT_ENOUGH_MEMORY;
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

SimMapiValue MapiBinary(ULONG tag, std::vector<BYTE> bytes)
{
    SimMapiValue value;
    value.tag = tag;
    value.binary = std::move(bytes);
    return value;
}

SimMapiValue MapiText(ULONG tag, const std::wstring& text)
{
    SimMapiValue value;
    value.tag = tag;
    value.text = text;
    return value;
}

SimMapiValue MapiTime(ULONG tag, const FILETIME& time)
{
    SimMapiValue value;
    value.tag = tag;
    value.time = time;
    return value;
}

SimMapiValue MapiLong(ULONG tag, LONG number)
{
    SimMapiValue value;
    value.tag = tag;
    value.number = number;
    return value;
}

SimMapiValue MapiBool(ULONG tag, bool flag)
{
    SimMapiValue value;
    value.tag = tag;
    value.flag = flag;
    return value;
}

SimMapiValue MapiTexts(ULONG tag, std::vector<std::wstring> texts)
{
    SimMapiValue value;
    value.tag = tag;
    value.texts = std::move(texts);
    return value;
}

SimMapiValue MapiValueOf(const SPropValue& property)
{
    SimMapiValue value;
    value.tag = property.ulPropTag;
    switch (PROP_TYPE(property.ulPropTag))
    {
    case PT_BINARY:
        if (property.Value.bin.lpb)
            value.binary.assign(property.Value.bin.lpb, property.Value.bin.lpb + property.Value.bin.cb);
        break;
    case PT_UNICODE:
        value.text = property.Value.lpszW ? property.Value.lpszW : L"";
        break;
    case PT_SYSTIME:
        value.time = property.Value.ft;
        break;
    case PT_LONG:
        value.number = property.Value.l;
        break;
    case PT_ERROR:
        value.number = property.Value.err;
        break;
    case PT_BOOLEAN:
        value.flag = property.Value.b != 0;
        break;
    case PT_MV_UNICODE:
        for (ULONG i = 0; property.Value.MVszW.lppszW && i < property.Value.MVszW.cValues; ++i)
            value.texts.push_back(property.Value.MVszW.lppszW[i] ? property.Value.MVszW.lppszW[i] : L"");
        break;
    default:
        break;
    }
    return value;
}

const SimMapiValue* FindMapiValue(const SimMapiRow& row, ULONG tag)
{
    for (const SimMapiValue& value : row)
    {
        if (value.tag == tag)
            return &value;
    }
    return nullptr;
}

HRESULT GetMapiRowProps(const SimMapiRow& row, LPSPropTagArray tags, ULONG* count, LPSPropValue* values)
{
    if (!count || !values)
        return MAPI_E_INVALID_PARAMETER;
    const std::vector<ULONG> wanted =
        tags ? std::vector<ULONG>(tags->aulPropTag, tags->aulPropTag + tags->cValues) : TagsOf(row);
    SPropValue* made = nullptr;
    HRESULT hr = CopyProperties(row, wanted, made);
    if (FAILED(hr))
        return hr;
    *count = static_cast<ULONG>(wanted.size());
    *values = made;
    const bool missing =
        std::any_of(wanted.begin(), wanted.end(), [&](ULONG tag) { return FindMapiValue(row, tag) == nullptr; });
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

HRESULT HandOutMapiBytes(const std::vector<BYTE>& id, ULONG* size, LPENTRYID* entryId)
{
    void* memory = nullptr;
    if (FAILED(::MAPIAllocateBuffer(static_cast<ULONG>(std::max<size_t>(id.size(), 1)), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    if (!id.empty())
        std::memcpy(memory, id.data(), id.size());
    *size = static_cast<ULONG>(id.size());
    *entryId = static_cast<LPENTRYID>(memory);
    return S_OK;
}

std::vector<BYTE> HexBytes(const std::wstring& hex)
{
    std::vector<BYTE> bytes;
    if (hex.size() % 2 != 0)
        return bytes;
    const auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9')
            return c - L'0';
        c = static_cast<wchar_t>(std::towupper(c));
        return c >= L'A' && c <= L'F' ? c - L'A' + 10 : -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::vector<BYTE>();
        bytes.push_back(static_cast<BYTE>(high * 16 + low));
    }
    return bytes;
}

namespace
{
void AppendBytes(std::vector<BYTE>& to, const BYTE* bytes, size_t size)
{
    to.insert(to.end(), bytes, bytes + size);
}

// The fixed part of a wrapped store entry identifier, up to the server's name.
std::vector<BYTE> WrappedStoreHeader(const char* dll, const BYTE* wrappedUid)
{
    std::vector<BYTE> id;
    id.reserve(128);
    id.insert(id.end(), 4, 0); // flags
    AppendBytes(id, storeid::kStoreWrapUid, storeid::kUidSize);
    id.push_back(0); // version
    id.push_back(0); // flag
    BYTE name[storeid::kDllNameSize] = {};
    std::memcpy(name, dll, std::min(std::strlen(dll), sizeof(name) - 1));
    AppendBytes(id, name, sizeof(name));
    id.insert(id.end(), 4, 0); // wrapped flags
    AppendBytes(id, wrappedUid, storeid::kUidSize);
    const BYTE wrappedType[4] = {0x0c, 0, 0, 0};
    AppendBytes(id, wrappedType, sizeof(wrappedType));
    return id;
}

void AppendText(std::vector<BYTE>& to, const std::string& text)
{
    to.insert(to.end(), text.begin(), text.end());
    to.push_back(0);
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}
} // namespace

std::vector<BYTE> MailboxStoreEntryId(const std::string& server, const std::string& mailboxDn)
{
    std::vector<BYTE> id = WrappedStoreHeader(storeid::kExchangeDll, storeid::kMailboxStoreUid);
    AppendText(id, server);
    AppendText(id, mailboxDn);
    return id;
}

std::vector<BYTE> PublicStoreEntryId(const std::string& server)
{
    std::vector<BYTE> id = WrappedStoreHeader(storeid::kExchangeDll, storeid::kPublicStoreUid);
    AppendText(id, server);
    return id;
}

std::vector<BYTE> PersonalStoreEntryId(const std::wstring& path)
{
    static const BYTE kPersonalStoreUid[storeid::kUidSize] = {0x4e, 0x49, 0x54, 0x41, 0xf9, 0xbf, 0xb8, 0x01,
                                                              0x00, 0xaa, 0x00, 0x37, 0xd9, 0x6e, 0x00, 0x00};
    std::vector<BYTE> id = WrappedStoreHeader("mspst.dll", kPersonalStoreUid);
    AppendText(id, Narrow(path));
    return id;
}

std::vector<BYTE> DefaultStoreEntryId(const SimHostOptions& options)
{
    if (!options.storeEntryId.empty())
        return options.storeEntryId;
    return MailboxStoreEntryId("SIMSRV", Narrow(options.userExchangeAddress));
}

namespace
{
// A local wall-clock DATE of the host as UTC file time.
FILETIME UtcFileTimeOf(DATE local)
{
    SYSTEMTIME localTime = {};
    SYSTEMTIME utc = {};
    FILETIME file = {};
    if (::VariantTimeToSystemTime(local, &localTime) &&
        ::TzSpecificLocalTimeToSystemTime(nullptr, &localTime, &utc))
        ::SystemTimeToFileTime(&utc, &file);
    return file;
}
} // namespace

SimMapiRow MapiRowOf(CSimItem* item)
{
    SimMapiRow row = {MapiBinary(PR_ENTRYID, EntryIdOf(item)),
                      MapiText(PR_SUBJECT_W, item->ReadText(L"Subject"))};
    if (CSimAppointment* appointment = dynamic_cast<CSimAppointment*>(item))
    {
        row.push_back(MapiTime(kTagCalendarStart, UtcFileTimeOf(appointment->Start())));
        row.push_back(MapiTime(kTagCalendarEnd, UtcFileTimeOf(appointment->End())));
        row.push_back(MapiBool(kTagCalendarRecurring, appointment->ReadBool(L"IsRecurring")));
        row.push_back(MapiLong(kTagCalendarBusyStatus, appointment->ReadLong(L"BusyStatus")));
        row.push_back(MapiLong(kTagCalendarDuration, appointment->Duration()));
    }
    return row;
}

CComPtr<CComObject<CSimMapiTable>> CSimMapiTable::Make(RowSource source)
{
    CComObject<CSimMapiTable>* made = nullptr;
    CComPtr<CComObject<CSimMapiTable>> table;
    if (SUCCEEDED(CComObject<CSimMapiTable>::CreateInstance(&made)))
    {
        table = made;
        table->m_source = std::move(source);
    }
    return table;
}

void CSimMapiTable::FireTableEvent(ULONG tableEvent)
{
    NOTIFICATION notification = {};
    notification.ulEventType = fnevTableModified;
    notification.info.tab.ulTableEvent = tableEvent;
    notification.info.tab.propIndex.ulPropTag = PT_NULL;
    notification.info.tab.propPrior.ulPropTag = PT_NULL;
    // A sink may unadvise while it is told.
    const std::vector<Connection> sinks = m_sinks;
    for (const Connection& connection : sinks)
    {
        if (connection.mask & fnevTableModified)
            connection.sink->OnNotify(1, &notification);
    }
}

void CSimMapiTable::Disconnect()
{
    m_connected = false;
    m_source = nullptr;
    m_sinks.clear();
}

size_t CSimMapiTable::CountCalls(const std::wstring& prefix) const
{
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::wstring& call) {
        return call.compare(0, prefix.size(), prefix) == 0;
    }));
}

HRESULT CSimMapiTable::Advise(ULONG eventMask, LPMAPIADVISESINK sink, ULONG* connection)
{
    m_calls.push_back(L"Advise");
    if (!sink || !connection)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    *connection = m_nextConnection++;
    m_sinks.push_back({*connection, eventMask, CComPtr<IMAPIAdviseSink>(sink)});
    return S_OK;
}

HRESULT CSimMapiTable::Unadvise(ULONG connection)
{
    m_calls.push_back(L"Unadvise");
    const auto found = std::find_if(m_sinks.begin(), m_sinks.end(),
                                    [&](const Connection& held) { return held.id == connection; });
    if (found == m_sinks.end())
        return m_connected ? MAPI_E_NOT_FOUND : S_OK;
    m_sinks.erase(found);
    return S_OK;
}

HRESULT CSimMapiTable::SetColumns(LPSPropTagArray columns, ULONG)
{
    m_calls.push_back(L"SetColumns " + std::to_wstring(columns ? columns->cValues : 0));
    if (!columns)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    m_columns.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
    return S_OK;
}

HRESULT CSimMapiTable::QueryColumns(ULONG, LPSPropTagArray* columns)
{
    if (!columns)
        return MAPI_E_INVALID_PARAMETER;
    void* memory = nullptr;
    const size_t size =
        offsetof(SPropTagArray, aulPropTag) + std::max<size_t>(m_columns.size(), 1) * sizeof(ULONG);
    if (FAILED(::MAPIAllocateBuffer(static_cast<ULONG>(size), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    SPropTagArray* made = static_cast<SPropTagArray*>(memory);
    made->cValues = static_cast<ULONG>(m_columns.size());
    std::copy(m_columns.begin(), m_columns.end(), made->aulPropTag);
    *columns = made;
    return S_OK;
}

HRESULT CSimMapiTable::GetRowCount(ULONG, ULONG* count)
{
    if (!count)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    *count = static_cast<ULONG>(VisibleRows().size());
    return S_OK;
}

HRESULT CSimMapiTable::SeekRow(BOOKMARK origin, LONG rowCount, LONG* sought)
{
    m_calls.push_back(L"SeekRow");
    if (origin != BOOKMARK_BEGINNING || rowCount < 0)
        return MAPI_E_NO_SUPPORT;
    m_position = static_cast<size_t>(rowCount);
    if (sought)
        *sought = rowCount;
    return S_OK;
}

HRESULT CSimMapiTable::Restrict(LPSRestriction restriction, ULONG)
{
    m_calls.push_back(restriction ? L"Restrict" : L"Restrict none");
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    m_position = 0;
    if (!restriction)
    {
        m_restricted = false;
        m_restriction = Condition();
        return S_OK;
    }
    Condition condition;
    if (!ReadCondition(*restriction, condition))
        return MAPI_E_TOO_COMPLEX;
    m_restriction = std::move(condition);
    m_restricted = true;
    return S_OK;
}

std::vector<SimMapiRow> CSimMapiTable::VisibleRows() const
{
    std::vector<SimMapiRow> rows = m_source ? m_source() : std::vector<SimMapiRow>();
    if (m_restricted)
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const SimMapiRow& row) { return !Matches(m_restriction, row); }),
                   rows.end());
    return rows;
}

HRESULT CSimMapiTable::QueryRows(LONG rowCount, ULONG flags, LPSRowSet* rows)
{
    m_calls.push_back(L"QueryRows " + std::to_wstring(rowCount) +
                      ((flags & TBL_NOADVANCE) ? L" noadvance" : L""));
    if (!rows || rowCount < 0)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_connected)
        return MAPI_E_NETWORK_ERROR;
    const std::vector<SimMapiRow> visible = VisibleRows();
    const size_t first = std::min(m_position, visible.size());
    const size_t count = std::min(visible.size() - first, static_cast<size_t>(rowCount));
    void* memory = nullptr;
    const size_t size = offsetof(SRowSet, aRow) + std::max<size_t>(count, 1) * sizeof(SRow);
    if (FAILED(::MAPIAllocateBuffer(static_cast<ULONG>(size), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    std::memset(memory, 0, size);
    CMapiRows made(static_cast<SRowSet*>(memory));
    for (size_t i = 0; i < count; ++i)
    {
        const SimMapiRow& row = visible[first + i];
        const std::vector<ULONG> columns = m_columns.empty() ? TagsOf(row) : m_columns;
        SPropValue* values = nullptr;
        HRESULT hr = CopyProperties(row, columns, values);
        if (FAILED(hr))
            return hr;
        made.Get()->aRow[i].cValues = static_cast<ULONG>(columns.size());
        made.Get()->aRow[i].lpProps = values;
        made.Get()->cRows = static_cast<ULONG>(i + 1);
    }
    if (!(flags & TBL_NOADVANCE))
        m_position = first + count;
    *rows = made.Release();
    return S_OK;
}

CComPtr<CComObject<CSimMapiSession>> CSimMapiSession::Make(CSimHost* host)
{
    CComObject<CSimMapiSession>* made = nullptr;
    CComPtr<CComObject<CSimMapiSession>> session;
    if (SUCCEEDED(CComObject<CSimMapiSession>::CreateInstance(&made)))
    {
        session = made;
        session->m_host = host;
        const SimHostOptions& options = host->Options();
        session->m_addressBook.entries.push_back({options.userName, options.userExchangeAddress,
                                                  options.userAddress, {L"SMTP:" + options.userAddress}});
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
        if (known.set == set && known.name == name && (!name.empty() || known.id == id))
            return known.propertyId;
    }
    if (!create)
        return 0;
    const ULONG propertyId = kFirstNamedPropertyId + static_cast<ULONG>(m_names.size());
    m_names.push_back({set, name.empty() ? id : 0, name, propertyId});
    return propertyId;
}

std::wstring CSimMapiSession::PropertyName(const GUID& set, ULONG propertyId) const
{
    for (const NamedProperty& known : m_names)
    {
        if (known.propertyId == propertyId && known.set == set)
            return known.name;
    }
    return std::wstring();
}

size_t CSimMapiSession::CountCalls(const std::wstring& prefix) const
{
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
    CComPtr<CComObject<CSimMapiSession>> self(static_cast<CComObject<CSimMapiSession>*>(this));
    CComPtr<CComObject<CSimMapiTable>> stores = CSimMapiTable::Make([self]() {
        std::vector<SimMapiRow> rows;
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
    if (!entryId || std::vector<BYTE>(bytes, bytes + entryIdSize) != StoreEntryId())
        return MAPI_E_NOT_FOUND;
    CComObject<CSimMsgStore>* made = nullptr;
    if (FAILED(CComObject<CSimMsgStore>::CreateInstance(&made)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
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
    m_calls.push_back(L"OpenAddressBook");
    if (!m_addressBook.available)
        return MAPI_E_NOT_FOUND;
    return MakeSimAddressBook(static_cast<CComObject<CSimMapiSession>*>(this), addressBook);
}

} // namespace simhost
