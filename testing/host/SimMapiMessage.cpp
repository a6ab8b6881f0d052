// An item's message in the simulated host.
#include "testing/host/SimMapiMessage.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "testing/host/SimHost.h"

using namespace hostmapi;

namespace simhost
{
namespace
{
// Implements the MAPI message the simulated host gives for an item: an in-memory list of property
// values, a property stream and a recipient table. Properties are keyed by property ID alone, so
// writing a value of another type replaces the old one. Named properties go through the session
// reached via the item's host, which gives out their identifiers. Without that session, named
// lookups find nothing and named writes are dropped. Streams from OpenProperty work on a copy of
// the bytes and write back only at Commit. Most members log a line to m_calls for tests to count,
// and fail with MAPI_E_NETWORK_ERROR when there is no item.
std::wstring Hex(ULONG value)
{
    wchar_t text[16] = {};
    // Eight upper-case digits, zero-padded: tag 0x0037001F gives "0037001F".
    swprintf(text, 16, L"%08lX", value);
    return text;
}

// A string name shows as its text, or "(null)"; a numeric one shows as '#' and unpadded
// hexadecimal, so lID 0x8218 gives "#8218".
std::wstring DescribeName(const MAPINAMEID& name)
{
    if (name.ulKind == MNID_STRING)
        return name.Kind.lpwstrName ? name.Kind.lpwstrName : L"(null)";
    wchar_t text[16] = {};
    swprintf(text, 16, L"#%lX", static_cast<unsigned long>(name.Kind.lID));
    return text;
}

SimMapiValue ValueFromBytes(ULONG tag, const std::vector<BYTE>& bytes)
{
    SimMapiValue value;
    value.tag = tag;
    if (PROP_TYPE(tag) == PT_UNICODE)
    {
        // The bytes are taken as whole wchar_t units, and a trailing partial character is dropped.
        // The memcpy is skipped when there is nothing to copy.
        value.text.resize(bytes.size() / sizeof(wchar_t));
        if (!value.text.empty())
            std::memcpy(&value.text[0], bytes.data(), value.text.size() * sizeof(wchar_t));
    }
    else if (PROP_TYPE(tag) == PT_STRING8)
        value.text.assign(bytes.begin(), bytes.end());
    else
        value.binary = bytes;
    return value;
}

std::vector<BYTE> BytesOf(const SimMapiValue& value)
{
    // The reverse of ValueFromBytes. An 8-bit string keeps only each character's low byte, so
    // characters above 0xFF lose their high bits.
    switch (PROP_TYPE(value.tag))
    {
    case PT_UNICODE: {
        const BYTE* start = reinterpret_cast<const BYTE*>(value.text.data());
        return std::vector<BYTE>(start, start + value.text.size() * sizeof(wchar_t));
    }
    case PT_STRING8: {
        std::vector<BYTE> bytes;
        for (wchar_t c : value.text)
            bytes.push_back(static_cast<BYTE>(c));
        return bytes;
    }
    default:
        return value.binary;
    }
}

// A property's value as a stream; what is written reaches the property at Commit.
class CSimPropertyStream : public CComObjectRootEx<CComSingleThreadModel>, public IStream
{
public:
    // QueryInterface answers both IStream and ISequentialStream with the same pointer.
    BEGIN_COM_MAP(CSimPropertyStream)
    COM_INTERFACE_ENTRY_IID(IID_IStream, IStream)
    COM_INTERFACE_ENTRY_IID(IID_ISequentialStream, IStream)
    END_COM_MAP()

    void Bind(CComObject<CSimMapiMessage>* message, ULONG tag, std::vector<BYTE> bytes, bool writable)
    {
        // The strong reference keeps the message alive, so Commit can still reach it.
        m_message = message;
        m_tag = tag;
        m_bytes = std::move(bytes);
        m_writable = writable;
    }

    STDMETHOD(Read)(void* buffer, ULONG size, ULONG* read) override
    {
        if (!buffer)
            return STG_E_INVALIDPOINTER;
        // Reading at or past the end copies nothing and still returns S_OK with a count of zero.
        const size_t left = m_position < m_bytes.size() ? m_bytes.size() - m_position : 0;
        const ULONG count = static_cast<ULONG>(std::min<size_t>(size, left));
        if (count)
            std::memcpy(buffer, m_bytes.data() + m_position, count);
        m_position += count;
        if (read)
            *read = count;
        m_message->Calls().push_back(L"Read " + std::to_wstring(count));
        return S_OK;
    }
    STDMETHOD(Write)(const void* buffer, ULONG size, ULONG* written) override
    {
        // Logged with the requested size before any check, so refused writes are counted too.
        m_message->Calls().push_back(L"Write " + std::to_wstring(size));
        if (written)
            *written = 0;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        if (!buffer && size)
            return STG_E_INVALIDPOINTER;
        // Writing past the end grows the buffer and zero-fills any gap: at position 10 of a 4-byte
        // buffer, writing 2 bytes gives 12 bytes, with bytes 4 to 9 zero.
        if (m_position + size > m_bytes.size())
            m_bytes.resize(m_position + size);
        if (size)
            std::memcpy(m_bytes.data() + m_position, buffer, size);
        m_position += size;
        if (written)
            *written = size;
        return S_OK;
    }
    STDMETHOD(Seek)(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override
    {
        LONGLONG base = 0;
        if (origin == STREAM_SEEK_CUR)
            base = static_cast<LONGLONG>(m_position);
        else if (origin == STREAM_SEEK_END)
            base = static_cast<LONGLONG>(m_bytes.size());
        else if (origin != STREAM_SEEK_SET)
            return STG_E_INVALIDFUNCTION;
        const LONGLONG target = base + move.QuadPart;
        // Only a negative target is refused; a position beyond the end is allowed, and a later
        // write fills the gap.
        if (target < 0)
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<size_t>(target);
        if (position)
            position->QuadPart = m_position;
        return S_OK;
    }
    STDMETHOD(SetSize)(ULARGE_INTEGER size) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        // The position stays where it is, even beyond the new size.
        m_bytes.resize(static_cast<size_t>(size.QuadPart));
        return S_OK;
    }
    STDMETHOD(CopyTo)(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHOD(Commit)(DWORD) override
    {
        m_message->Calls().push_back(L"Commit");
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        // The whole buffer replaces the property. Writes never committed are lost when the stream
        // goes away, and each Commit stores the buffer as it stands.
        m_message->StoreStreamValue(m_tag, m_bytes);
        return S_OK;
    }
    STDMETHOD(Revert)() override { return E_NOTIMPL; }
    STDMETHOD(LockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHOD(Stat)(STATSTG* stat, DWORD) override
    {
        m_message->Calls().push_back(L"Stat");
        if (!stat)
            return STG_E_INVALIDPOINTER;
        *stat = STATSTG();
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_bytes.size();
        stat->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }
    STDMETHOD(Clone)(IStream**) override { return E_NOTIMPL; }

private:
    CComPtr<CComObject<CSimMapiMessage>> m_message;
    ULONG m_tag = 0;
    std::vector<BYTE> m_bytes;
    size_t m_position = 0;
    bool m_writable = false;
};

// MAPI's recipient type of a recipient of the object model.
LONG RecipientTypeOf(LONG type)
{
    // olOptional maps to MAPI_CC, olResource to MAPI_BCC, and any other type to MAPI_TO.
    switch (type)
    {
    case olOptional:
        return MAPI_CC;
    case olResource:
        return MAPI_BCC;
    default:
        return MAPI_TO;
    }
}

SimMapiRow RecipientRowOf(CSimRecipient* recipient)
{
    SimMapiRow row = {MapiText(PR_DISPLAY_NAME_W, recipient->ReadText(L"Name")),
                      MapiText(PR_EMAIL_ADDRESS_W, recipient->ReadText(L"Address"))};
    CSimAddressEntry* entry = recipient->AddressEntry();
    // The SMTP address column appears only when the address entry's type is "SMTP"; otherwise the
    // row lacks it.
    if (entry && entry->ReadText(L"Type") == L"SMTP")
        row.push_back(MapiText(kTagSmtpAddress, entry->ReadText(L"Address")));
    row.push_back(MapiLong(PR_RECIPIENT_TYPE, RecipientTypeOf(recipient->ReadLong(L"Type"))));
    return row;
}
} // namespace

// Returns null when creation fails. Every message starts with the default store's
// PR_STORE_ENTRYID, which requires the item to have a host.
CComPtr<CComObject<CSimMapiMessage>> CSimMapiMessage::Make(CSimItem* item)
{
    CComObject<CSimMapiMessage>* made = nullptr;
    CComPtr<CComObject<CSimMapiMessage>> message;
    if (SUCCEEDED(CComObject<CSimMapiMessage>::CreateInstance(&made)))
    {
        message = made;
        message->m_item = item;
        message->m_properties.push_back(
            MapiBinary(PR_STORE_ENTRYID, DefaultStoreEntryId(item->Host()->Options())));
    }
    return message;
}

CSimMapiSession* CSimMapiMessage::Session() const
{
    // Null when there is no item, no host or no host session; named-property calls then find or
    // store nothing.
    CSimHost* host = m_item ? m_item->Host() : nullptr;
    return host && host->Session() ? host->Session()->MapiSession() : nullptr;
}

SimMapiValue* CSimMapiMessage::Find(ULONG propertyId)
{
    // Matches on property ID only, so a value held under another type of the same ID is found.
    for (SimMapiValue& value : m_properties)
    {
        if (PROP_ID(value.tag) == propertyId)
            return &value;
    }
    return nullptr;
}

const SimMapiValue* CSimMapiMessage::Property(ULONG tag) const
{
    return FindMapiValue(m_properties, tag);
}

void CSimMapiMessage::SetProperty(const SimMapiValue& value)
{
    // A value with the same ID is overwritten in place, keeping its position; a new ID is
    // appended.
    if (SimMapiValue* held = Find(PROP_ID(value.tag)))
        *held = value;
    else
        m_properties.push_back(value);
}

void CSimMapiMessage::RemoveProperty(ULONG tag)
{
    // Removes every held value with the tag's ID, whatever its type.
    m_properties.erase(std::remove_if(m_properties.begin(), m_properties.end(),
                                      [&](const SimMapiValue& value) { return PROP_ID(value.tag) == PROP_ID(tag); }),
                       m_properties.end());
}

ULONG CSimMapiMessage::NamedTag(const GUID& set, const std::wstring& name, ULONG type, LONG id) const
{
    CSimMapiSession* session = Session();
    // Looks the name up without creating it; 0 for an unknown name. For example, a name given
    // 0x8501 with PT_UNICODE yields tag 0x8501001F.
    const ULONG propertyId = session ? session->NamedPropertyId(set, id, name, false) : 0;
    return propertyId ? PROP_TAG(type, propertyId) : 0;
}

const SimMapiValue* CSimMapiMessage::NamedText(const std::wstring& name) const
{
    const ULONG tag = NamedTag(kPsPublicStrings, name, PT_UNICODE);
    return tag ? Property(tag) : nullptr;
}

std::vector<std::pair<std::wstring, std::wstring>> CSimMapiMessage::NamedTexts() const
{
    std::vector<std::pair<std::wstring, std::wstring>> texts;
    CSimMapiSession* session = Session();
    for (const SimMapiValue& value : m_properties)
    {
        // Pairs each Unicode property whose ID was given for a string name in the public-strings
        // set with that name, in property order.
        const std::wstring name = session && PROP_TYPE(value.tag) == PT_UNICODE
                                      ? session->PropertyName(kPsPublicStrings, PROP_ID(value.tag))
                                      : std::wstring();
        if (!name.empty())
            texts.emplace_back(name, value.text);
    }
    return texts;
}

void CSimMapiMessage::SetNamedText(const std::wstring& name, const std::wstring& text)
{
    // The tag given to MapiText carries only the type; SetNamedValue supplies the ID.
    SetNamedValue(kPsPublicStrings, 0, name, MapiText(PT_UNICODE, text));
}

void CSimMapiMessage::SetNamedValue(const GUID& set, LONG id, const std::wstring& name, SimMapiValue value)
{
    CSimMapiSession* session = Session();
    if (!session)
        return;
    // Creates the name if it is new, so the same name always reaches the same ID within a session.
    value.tag = PROP_TAG(PROP_TYPE(value.tag), session->NamedPropertyId(set, id, name, true));
    SetProperty(value);
}

size_t CSimMapiMessage::CountCalls(const std::wstring& prefix) const
{
    return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(), [&](const std::wstring& call) {
        return call.compare(0, prefix.size(), prefix) == 0;
    }));
}

void CSimMapiMessage::StoreStreamValue(ULONG tag, const std::vector<BYTE>& bytes)
{
    // With no item the committed bytes are dropped.
    if (m_item)
        SetProperty(ValueFromBytes(tag, bytes));
}

HRESULT CSimMapiMessage::SaveChanges(ULONG flags)
{
    m_calls.push_back(L"SaveChanges " + std::to_wstring(flags));
    // Nothing is persisted, since properties already live in memory; the call only logs and
    // reports whether the item remains.
    return m_item ? S_OK : MAPI_E_NETWORK_ERROR;
}

HRESULT CSimMapiMessage::GetProps(LPSPropTagArray tags, ULONG, ULONG* count, LPSPropValue* values)
{
    m_calls.push_back(L"GetProps");
    if (!m_item)
        return MAPI_E_NETWORK_ERROR;
    return GetMapiRowProps(m_properties, tags, count, values);
}

HRESULT CSimMapiMessage::OpenProperty(ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags,
                                      LPUNKNOWN* object)
{
    // The stream is writable when the flags ask to modify or create, or when the stream mode asks
    // for write access.
    const bool writable =
        (flags & (MAPI_MODIFY | MAPI_CREATE)) != 0 || (interfaceOptions & (STGM_READWRITE | STGM_WRITE)) != 0;
    // Logged before the argument checks, so rejected opens are counted as well.
    m_calls.push_back(L"OpenProperty " + Hex(tag) + (writable ? L" write" : L" read") +
                      ((flags & MAPI_CREATE) ? L" create" : L""));
    if (!object || !iid)
        return MAPI_E_INVALID_PARAMETER;
    *object = nullptr;
    if (!m_item)
        return MAPI_E_NETWORK_ERROR;
    if (!InlineIsEqualGUID(*iid, IID_IStream))
        return MAPI_E_INTERFACE_NOT_SUPPORTED;
    const ULONG type = PROP_TYPE(tag);
    // Only string and binary properties open as streams.
    if (type != PT_UNICODE && type != PT_STRING8 && type != PT_BINARY)
        return MAPI_E_INVALID_PARAMETER;
    const SimMapiValue* held = Property(tag);
    // A missing property opens only with MAPI_CREATE.
    if (!held && !(flags & MAPI_CREATE))
        return MAPI_E_NOT_FOUND;
    CComObject<CSimPropertyStream>* stream = nullptr;
    if (FAILED(CComObject<CSimPropertyStream>::CreateInstance(&stream)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    // The AddRef is the caller's reference; the stream in turn holds the message.
    stream->AddRef();
    // MAPI_CREATE discards the value held so far.
    stream->Bind(static_cast<CComObject<CSimMapiMessage>*>(this), tag,
                 held && !(flags & MAPI_CREATE) ? BytesOf(*held) : std::vector<BYTE>(), writable);
    *object = static_cast<IStream*>(stream);
    return S_OK;
}

HRESULT CSimMapiMessage::SetProps(ULONG count, LPSPropValue values, LPSPropProblemArray* problems)
{
    m_calls.push_back(L"SetProps");
    if (problems)
        *problems = nullptr;
    if (!values && count)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_item)
        return MAPI_E_NETWORK_ERROR;
    // Values are applied in order, so a later value with the same ID wins; no problem array is
    // ever returned.
    for (ULONG i = 0; i < count; ++i)
        SetProperty(MapiValueOf(values[i]));
    return S_OK;
}

HRESULT CSimMapiMessage::DeleteProps(LPSPropTagArray tags, LPSPropProblemArray* problems)
{
    m_calls.push_back(L"DeleteProps");
    if (problems)
        *problems = nullptr;
    if (!tags)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_item)
        return MAPI_E_NETWORK_ERROR;
    // Tags the message does not hold are passed over without error.
    for (ULONG i = 0; i < tags->cValues; ++i)
        RemoveProperty(tags->aulPropTag[i]);
    return S_OK;
}

HRESULT CSimMapiMessage::GetIDsFromNames(ULONG count, LPMAPINAMEID* names, ULONG flags, LPSPropTagArray* tags)
{
    const bool create = (flags & MAPI_CREATE) != 0;
    std::wstring call = L"GetIDsFromNames";
    // The log line lists every name, then "create" when the names may be created.
    for (ULONG i = 0; names && i < count; ++i)
        call += L" " + (names[i] ? DescribeName(*names[i]) : std::wstring(L"(null)"));
    m_calls.push_back(call + (create ? L" create" : L""));
    if (!tags || !names || count == 0)
        return MAPI_E_INVALID_PARAMETER;
    CSimMapiSession* session = Session();
    if (!session)
        return MAPI_E_NETWORK_ERROR;
    void* memory = nullptr;
    // One block sized for `count` tags, which the caller frees with MAPIFreeBuffer.
    if (FAILED(::MAPIAllocateBuffer(CbNewSPropTagArray(count), &memory)))
        return MAPI_E_NOT_ENOUGH_MEMORY;
    SPropTagArray* made = static_cast<SPropTagArray*>(memory);
    made->cValues = count;
    bool missing = false;
    for (ULONG i = 0; i < count; ++i)
    {
        const MAPINAMEID* name = names[i];
        ULONG id = 0;
        // A name counts only with a property set and either a numeric kind or a non-null string;
        // anything else stays at 0.
        if (name && name->lpguid && (name->ulKind == MNID_ID || (name->ulKind == MNID_STRING && name->Kind.lpwstrName)))
            id = session->NamedPropertyId(*name->lpguid, name->ulKind == MNID_ID ? name->Kind.lID : 0,
                                          name->ulKind == MNID_STRING ? name->Kind.lpwstrName : L"", create);
        // Found names get PT_UNSPECIFIED with their ID, and the caller adds the type; others get
        // PROP_TAG(PT_ERROR, 0). Two names with the second unknown give 0x85000000 and 0x0000000A,
        // and MAPI_W_ERRORS_RETURNED.
        made->aulPropTag[i] = id ? PROP_TAG(PT_UNSPECIFIED, id) : PROP_TAG(PT_ERROR, 0);
        missing = missing || id == 0;
    }
    *tags = made;
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

HRESULT CSimMapiMessage::GetRecipientTable(ULONG, LPMAPITABLE* table)
{
    m_calls.push_back(L"GetRecipientTable");
    if (!table)
        return MAPI_E_INVALID_PARAMETER;
    if (!m_item)
        return MAPI_E_NETWORK_ERROR;
    // The lambda's reference keeps the message alive as long as the table; rows are rebuilt from
    // the item's recipients on every read, so later changes show.
    CComPtr<CComObject<CSimMapiMessage>> self(static_cast<CComObject<CSimMapiMessage>*>(this));
    CComPtr<CComObject<CSimMapiTable>> recipients = CSimMapiTable::Make([self]() {
        std::vector<SimMapiRow> rows;
        if (self->m_item && self->m_item->Recipients())
        {
            for (CSimObject* recipient : self->m_item->Recipients()->Elements())
                rows.push_back(RecipientRowOf(static_cast<CSimRecipient*>(recipient)));
        }
        return rows;
    });
    if (!recipients)
        return MAPI_E_NOT_ENOUGH_MEMORY;
    *table = recipients.Detach();
    return S_OK;
}

} // namespace simhost
