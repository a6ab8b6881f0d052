// The simulated host's Extended MAPI: property values and rows, entry identifiers of stores.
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
namespace
{
// Copies the value into `out`, its data allocated with `owner`.
HRESULT CopyValue(const SimMapiValue& value, SPropValue& out, void* owner)
{
    // Zeroing first means a type that is not handled below reaches the caller with only its tag
    // set and an all-zero value.
    out = SPropValue();
    out.ulPropTag = value.tag;
    switch (PROP_TYPE(value.tag))
    {
    // The data is chained to `owner` with MAPIAllocateMore, so freeing the buffer that owns the
    // whole property array also frees it. An empty binary still asks for one byte so zero is never
    // requested, but `cb` stays 0 and callers read nothing.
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
        // The size counts the terminator, so "abc" takes (3 + 1) * 2 = 8 bytes with the platform's
        // two-byte wchar_t. The memcpy below copies the terminating zero along with the text.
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
    // The pointer array and each string are separate allocations under the same owner. An empty
    // list still gets a one-slot array, while `cValues` reports 0.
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
    // Types with no case, such as PT_STRING8 or PT_I8, are not an error: the property goes out
    // with its tag and a zeroed value.
    default:
        return S_OK;
    }
}
} // namespace

namespace mapi_detail
{
std::vector<BYTE> EntryIdOf(CSimObject* object)
{
    // A missing, odd-length or non-hex "EntryID" gives an empty identifier, because HexBytes
    // returns no bytes in those cases.
    return HexBytes(object->ReadText(L"EntryID"));
}

// The order of the row is kept, so a table without columns lists each row's values in the order
// they were pushed.
std::vector<ULONG> TagsOf(const SimMapiRow& row)
{
    std::vector<ULONG> tags;
    for (const SimMapiValue& value : row)
        tags.push_back(value.tag);
    return tags;
}

// One MAPIAllocateBuffer holds every SPropValue, and CopyValue hangs all strings and binaries off
// it, so a single MAPIFreeBuffer on `values` releases everything. `values` is set only when every
// copy succeeded.
HRESULT CopyProperties(const SimMapiRow& row, const std::vector<ULONG>& tags, SPropValue*& values)
{
    CMapiBuffer<SPropValue> made;
    void* memory = nullptr;
    // An empty tag list still allocates one entry, so the caller always gets a buffer to free.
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
            // A missing tag keeps its identifier but takes the error type. For example,
            // PR_SUBJECT_W (0x0037001F) comes back as 0x0037000A holding MAPI_E_NOT_FOUND.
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
} // namespace mapi_detail

using namespace mapi_detail;

// Each builder fills only the member that matches its kind, and CopyValue picks the member by
// PROP_TYPE of the tag. A tag whose type does not match the builder therefore yields that member's
// default value.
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

// Null pointers in the source become empty values rather than failures: a null string gives "", a
// null binary gives no bytes, and a null multi-valued array gives an empty list.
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

// Matching uses the whole tag, type included, so PR_SUBJECT_W does not find a value stored under a
// PT_STRING8 tag of the same id. With duplicate tags the first one wins.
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
    // A null tag array means "everything the row has", in the row's own order.
    const std::vector<ULONG> wanted =
        tags ? std::vector<ULONG>(tags->aulPropTag, tags->aulPropTag + tags->cValues) : TagsOf(row);
    SPropValue* made = nullptr;
    HRESULT hr = CopyProperties(row, wanted, made);
    if (FAILED(hr))
        return hr;
    *count = static_cast<ULONG>(wanted.size());
    *values = made;
    // The row is scanned a second time only to choose the return code. Missing tags are still
    // handed out as PT_ERROR entries, and the call reports MAPI_W_ERRORS_RETURNED rather than
    // failing.
    const bool missing = std::any_of(wanted.begin(), wanted.end(),
                                     [&](ULONG tag) { return FindMapiValue(row, tag) == nullptr; });
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

// At least one byte is allocated so the caller always has a buffer to free, while `size` reports
// the true length, which may be 0.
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

// Upper- and lower-case digits are both accepted, for example "0aFF" becomes {0x0A, 0xFF}. Odd
// length or any non-hex character yields an empty vector, never a partial one.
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
    // The layout, in order: four flag bytes, the wrap UID, a version byte, a flag byte, the DLL
    // name in a fixed zero-padded field, four wrapped flag bytes, the wrapped UID and four fixed
    // type bytes.
    std::vector<BYTE> id;
    id.reserve(128);
    id.insert(id.end(), 4, 0); // flags
    AppendBytes(id, storeid::kStoreWrapUid, storeid::kUidSize);
    id.push_back(0); // version
    id.push_back(0); // flag
    BYTE name[storeid::kDllNameSize] = {};
    // The copy stops one byte short of the field, so an over-long name is cut off and the field
    // always ends in at least one zero byte.
    std::memcpy(name, dll, std::min(std::strlen(dll), sizeof(name) - 1));
    AppendBytes(id, name, sizeof(name));
    id.insert(id.end(), 4, 0); // wrapped flags
    AppendBytes(id, wrappedUid, storeid::kUidSize);
    const BYTE wrappedType[4] = {0x0c, 0, 0, 0};
    AppendBytes(id, wrappedType, sizeof(wrappedType));
    return id;
}

// Each text is written as its bytes followed by a single zero byte, which is how the trailing
// fields of the identifier are separated.
void AppendText(std::vector<BYTE>& to, const std::string& text)
{
    to.insert(to.end(), text.begin(), text.end());
    to.push_back(0);
}

// Only ASCII survives: any character at or above 0x80 becomes '?', so "Müller" turns into
// "M?ller".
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
    // The mailbox identifier is the shared header followed by two zero-terminated strings, the
    // server and then the mailbox DN.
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

// A configured identifier wins as given. Otherwise a mailbox identifier is built for the server
// "SIMSRV" from the narrowed Exchange address of the user.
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
    // If either conversion fails, `file` stays zeroed, so a bad DATE surfaces as a zero FILETIME
    // rather than an error.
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
    // Every row carries PR_ENTRYID and PR_SUBJECT_W. Only appointments add the five calendar
    // values below, with start and end moved from the host's local time to UTC.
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

} // namespace simhost
