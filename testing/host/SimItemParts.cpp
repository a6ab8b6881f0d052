// Recipients, user properties and attachments of the simulated host's items.
#include "testing/host/SimHost.h"

namespace simhost
{
namespace
{
// Values used for AddressEntryUserType and for the attachment Type.
constexpr long olExchangeUserAddressEntry = 0;
constexpr long olSmtpAddressEntry = 30;
constexpr long olByValue = 1;

// Case-insensitive, so "ex" and "Ex" also match. Every other type is treated as SMTP.
bool IsEx(const std::wstring& entryType)
{
    return ::CompareStringOrdinal(entryType.c_str(), -1, L"EX", -1, TRUE) == CSTR_EQUAL;
}

// The starting Value of a new user property: 0.0 for numbers, false for yes/no, date 0 for dates,
// and an empty string for text and any other type.
CComVariant InitialValue(long type)
{
    switch (type)
    {
    case olNumber:
        return CComVariant(0.0);
    case olYesNo:
        return CComVariant(false);
    case olDateTime:
        return DateValue(0);
    default:
        return CComVariant(L"");
    }
}

// The reverse of InitialValue for Set. Every variant type other than bool, date and string, VT_I4
// and VT_EMPTY included, counts as a number.
long TypeOf(const VARIANT& value)
{
    switch (V_VT(&value))
    {
    case VT_BOOL:
        return olYesNo;
    case VT_DATE:
        return olDateTime;
    case VT_BSTR:
        return olText;
    default:
        return olNumber;
    }
}
} // namespace

void CSimAddressEntry::Setup()
{
    AddValue(L"Name", CComVariant(L""), false);
    AddValue(L"Address", CComVariant(L""), false);
    AddValue(L"Type", CComVariant(L"SMTP"), false);
    AddValue(L"AddressEntryUserType", CComVariant(olSmtpAddressEntry), false);
    // Answers whatever m_exchangeUser holds. Only Exchange entries get one, from
    // CSimRecipient::Init.
    AddMethod(L"GetExchangeUser", [this](CDispCallArgs&, CComVariant& out) {
        SetResult(out, m_exchangeUser);
        return S_OK;
    });
}

void CSimRecipient::Setup()
{
    AddValue(L"Name", CComVariant(L""), false);
    AddValue(L"Address", CComVariant(L""), false);
    AddValue(L"Type", CComVariant(static_cast<long>(olRequired)));
    AddValue(L"Sendable", CComVariant(true));
    AddValue(L"Resolved", CComVariant(true), false);
    AddObject(L"AddressEntry", [this]() -> IDispatch* { return m_entry ? m_entry->GetDispatch() : nullptr; });
    // Resolve and Recipients.ResolveAll always answer true without changing anything.
    AddMethod(L"Resolve", [](CDispCallArgs&, CComVariant& out) {
        out = true;
        return S_OK;
    });
    // A recipient made without an item cannot be deleted. Deleting takes it out of the item's
    // Recipients and marks that field changed.
    AddMethod(L"Delete", [this](CDispCallArgs&, CComVariant&) {
        if (!m_item)
            return Raise(E_FAIL, L"The recipient belongs to no item.");
        m_item->Recipients()->RemoveElement(this);
        m_item->MarkChanged(L"Recipients");
        return S_OK;
    });
}

// The address entry and, for an Exchange entry, its ExchangeUser are made with this recipient as
// owner. They join its family, so Collect frees them with the item. The ExchangeUser's
// PrimarySmtpAddress is left empty.
void CSimRecipient::Init(CSimItem* item, const std::wstring& name, const std::wstring& address, long type,
                         const std::wstring& entryType)
{
    m_item = item;
    SetValue(L"Name", CComVariant(name.c_str()));
    SetValue(L"Address", CComVariant(address.c_str()));
    SetValue(L"Type", CComVariant(type));
    m_entry = m_host->Create<CSimAddressEntry>(L"AddressEntry", this);
    m_entry->SetValue(L"Name", CComVariant(name.c_str()));
    m_entry->SetValue(L"Address", CComVariant(address.c_str()));
    m_entry->SetValue(L"Type", CComVariant(IsEx(entryType) ? L"EX" : L"SMTP"));
    m_entry->SetValue(L"AddressEntryUserType",
                      CComVariant(IsEx(entryType) ? olExchangeUserAddressEntry : olSmtpAddressEntry));
    if (IsEx(entryType))
    {
        CSimObject* user = m_host->Create<CSimObject>(L"ExchangeUser", this);
        user->AddValue(L"Name", CComVariant(name.c_str()), false);
        user->AddValue(L"Address", CComVariant(address.c_str()), false);
        user->AddValue(L"PrimarySmtpAddress", CComVariant(L""), false);
        m_entry->SetExchangeUser(user);
    }
}

void CSimRecipients::Setup()
{
    CSimCollection::Setup();
    AddMethod(
        L"Add",
        [this](CDispCallArgs& args, CComVariant& out) {
            std::wstring name;
            HRESULT hr = args.ToText(0, name);
            if (FAILED(hr))
                return hr;
            const std::wstring address = name.find(L'@') != std::wstring::npos ? name : std::wstring();
            SetResult(out, m_item->AddRecipient(name, address));
            return S_OK;
        },
        1, 1);
    AddMethod(
        L"Remove",
        [this](CDispCallArgs& args, CComVariant&) {
            CSimObject* recipient = nullptr;
            HRESULT hr = ResolveIndex(args, 0, recipient);
            if (FAILED(hr))
                return hr;
            RemoveElement(recipient);
            m_item->MarkChanged(L"Recipients");
            return S_OK;
        },
        1, 1);
    AddMethod(L"ResolveAll", [](CDispCallArgs&, CComVariant& out) {
        out = true;
        return S_OK;
    });
}

// Delete with no owning collection does nothing but still succeeds.
void CSimUserProperty::Setup()
{
    AddValue(L"Name", CComVariant(L""), false);
    AddValue(L"Type", CComVariant(static_cast<long>(olText)), false);
    AddValue(L"Value", CComVariant(L""));
    AddMethod(L"Delete", [this](CDispCallArgs&, CComVariant&) {
        if (m_owner)
            m_owner->Remove(this);
        return S_OK;
    });
}

void CSimUserProperty::Init(CSimUserProperties* owner, const std::wstring& name, long type)
{
    m_owner = owner;
    SetValue(L"Name", CComVariant(name.c_str()));
    SetValue(L"Type", CComVariant(type));
    // Value gets the starting value for the given type, e.g. 0.0 for olNumber.
    AddValue(L"Value", InitialValue(type));
}

void CSimUserProperties::Setup()
{
    CSimCollection::Setup();
    AddMethod(
        L"Add",
        [this](CDispCallArgs& args, CComVariant& out) {
            // The name is required and the type defaults to text. A name that Find already
            // matches, ignoring case, raises E_INVALIDARG instead of making a second one.
            std::wstring name;
            HRESULT hr = args.ToText(0, name);
            if (FAILED(hr))
                return hr;
            LONG type = olText;
            if (args.Has(1) && FAILED(hr = args.ToLong(1, type)))
                return hr;
            if (Find(name))
                return Raise(E_INVALIDARG, L"A property of this name exists already.");
            SetResult(out, Add(name, type));
            return S_OK;
        },
        1, 4);
    AddMethod(
        L"Find",
        [this](CDispCallArgs& args, CComVariant& out) {
            std::wstring name;
            HRESULT hr = args.ToText(0, name);
            if (FAILED(hr))
                return hr;
            SetResult(out, Find(name));
            return S_OK;
        },
        1, 2);
    AddMethod(
        L"Remove",
        [this](CDispCallArgs& args, CComVariant&) {
            CSimObject* property = nullptr;
            HRESULT hr = ResolveIndex(args, 0, property);
            if (FAILED(hr))
                return hr;
            Remove(static_cast<CSimUserProperty*>(property));
            return S_OK;
        },
        1, 1);
}

// The property joins this collection's family. Adding marks the item unsaved when the collection
// belongs to one.
CSimUserProperty* CSimUserProperties::Add(const std::wstring& name, long type)
{
    CSimUserProperty* property = m_host->Create<CSimUserProperty>(L"UserProperty", this);
    property->Init(this, name, type);
    Append(property);
    if (m_item)
        m_item->MarkUnsaved();
    return property;
}

// Find-or-add: a new property takes its type from the value, e.g. a VT_BOOL value makes an olYesNo
// property. An existing one keeps its type whatever the value is.
CSimUserProperty* CSimUserProperties::Set(const std::wstring& name, const CComVariant& value)
{
    CSimUserProperty* property = Find(name);
    if (!property)
        property = Add(name, TypeOf(value));
    property->SetValue(L"Value", value);
    return property;
}

CSimUserProperty* CSimUserProperties::Find(const std::wstring& name) const
{
    // Linear, case-insensitive; the first matching name wins.
    for (CSimObject* element : Elements())
        if (::CompareStringOrdinal(element->ReadText(L"Name").c_str(), -1, name.c_str(), -1, TRUE) ==
            CSTR_EQUAL)
            return static_cast<CSimUserProperty*>(element);
    return nullptr;
}

// Only an actual removal marks the item unsaved.
void CSimUserProperties::Remove(CSimUserProperty* property)
{
    if (RemoveElement(property) && m_item)
        m_item->MarkUnsaved();
}

void CSimAttachment::Setup()
{
    AddValue(L"DisplayName", CComVariant(L""));
    AddValue(L"FileName", CComVariant(L""), false);
    AddValue(L"Position", CComVariant(0L));
    AddValue(L"Type", CComVariant(olByValue), false);
    // Index is read from the owner's current position of this attachment, so it follows removals.
    // It is 0 once detached.
    AddProperty(L"Index", [this](CDispCallArgs&, CComVariant& out) {
        out = m_owner ? m_owner->PositionOf(this) : 0L;
        return S_OK;
    });
    AddMethod(L"Delete", [this](CDispCallArgs&, CComVariant&) {
        if (m_owner)
            m_owner->RemoveElement(this);
        return S_OK;
    });
}

void CSimAttachment::Init(CSimAttachments* owner, const std::wstring& name, long position)
{
    m_owner = owner;
    SetValue(L"DisplayName", CComVariant(name.c_str()));
    SetValue(L"FileName", CComVariant(name.c_str()));
    SetValue(L"Position", CComVariant(position));
}

void CSimAttachments::Setup()
{
    CSimCollection::Setup();
    AddMethod(
        L"Add",
        [this](CDispCallArgs& args, CComVariant& out) {
            // Argument 1 is not read. Position comes from argument 2 (default 0) and the display
            // name from argument 3.
            std::wstring source;
            HRESULT hr = args.ToText(0, source);
            if (FAILED(hr))
                return hr;
            LONG position = 0;
            if (args.Has(2) && FAILED(hr = args.ToLong(2, position)))
                return hr;
            std::wstring name;
            if (args.Has(3) && FAILED(hr = args.ToText(3, name)))
                return hr;
            SetResult(out, Add(source, position, name));
            return S_OK;
        },
        1, 4);
    AddMethod(
        L"Remove",
        [this](CDispCallArgs& args, CComVariant&) {
            CSimObject* attachment = nullptr;
            HRESULT hr = ResolveIndex(args, 0, attachment);
            if (FAILED(hr))
                return hr;
            RemoveElement(attachment);
            return S_OK;
        },
        1, 1);
}

CSimAttachment* CSimAttachments::Add(const std::wstring& source, long position,
                                     const std::wstring& displayName)
{
    // Strips any directory part at the last backslash or slash: "C:\docs\plan.txt" becomes
    // "plan.txt", and a bare name stays as it is. FileName and DisplayName both start as that
    // name; a non-empty display name then replaces the latter.
    const size_t slash = source.find_last_of(L"\\/");
    const std::wstring file = slash == std::wstring::npos ? source : source.substr(slash + 1);
    CSimAttachment* attachment = m_host->Create<CSimAttachment>(L"Attachment", this);
    attachment->Init(this, file, position);
    if (!displayName.empty())
        attachment->SetValue(L"DisplayName", CComVariant(displayName.c_str()));
    Append(attachment);
    if (m_item)
        m_item->MarkUnsaved();
    return attachment;
}

} // namespace simhost
