// Values, late-bound access and events common to the simulated host's objects.
#include "testing/host/SimObject.h"

#include "testing/host/SimHost.h"

namespace simhost
{

// A transient object has no reference held on it by the host, so on destruction it removes itself
// from the host's records. This is skipped once Shutdown has cleared m_host, because the host is
// then already gone.
CSimObject::~CSimObject()
{
    if (m_transient && m_host)
        m_host->ForgetTransient(this);
}

void CSimObject::Bind(CSimHost* host, std::wstring label)
{
    m_host = host;
    m_label = std::move(label);
}

void CSimObject::Shutdown()
{
    // Every event connection this object offers is broken before the host link is dropped. From
    // then on, CheckCallable answers RPC_E_DISCONNECTED.
    for (CConnectionPoint* point : m_points)
        point->UnadviseAll();
    m_host = nullptr;
}

HRESULT CSimObject::CheckCallable()
{
    return m_host ? S_OK : RPC_E_DISCONNECTED;
}

HRESULT CSimObject::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids)
{
    // Name lookups are counted only while a host is attached. The IDs themselves always come from
    // the base member table.
    if (m_host)
        m_host->CountNameLookup();
    return CDynamicDispatchT<IDispatch>::GetIDsOfNames(iid, names, count, locale, ids);
}

HRESULT CSimObject::CheckMemberCall(const std::wstring& member, WORD flags)
{
    // With a host, the host's BeforeCall decides whether the member call goes ahead. Without one,
    // this check passes it through.
    return m_host ? m_host->BeforeCall(*this, member, flags) : S_OK;
}

CComVariant CSimObject::Read(LPCWSTR name)
{
    CComVariant value;
    // On any failure, Clear leaves an empty variant, whatever the get may have written into it.
    if (FAILED(DispGetProperty(GetDispatch(), name, &value)))
        value.Clear();
    return value;
}

HRESULT CSimObject::Write(LPCWSTR name, const CComVariant& value)
{
    // A value holding an object goes through the by-reference put; any other value goes through
    // the plain put.
    if (V_VT(&value) == VT_DISPATCH)
        return DispPutPropertyRef(GetDispatch(), name, value);
    return DispPutProperty(GetDispatch(), name, value);
}

std::wstring CSimObject::ReadText(LPCWSTR name)
{
    std::wstring text;
    // The conversion result is not checked. The caller gets whatever ToText leaves in text, which
    // starts out empty; the other Read helpers work the same way with 0 or false.
    CDispCallArgs::ToText(Read(name), text);
    return text;
}

LONG CSimObject::ReadLong(LPCWSTR name)
{
    LONG number = 0;
    CDispCallArgs::ToLong(Read(name), number);
    return number;
}

DATE CSimObject::ReadDate(LPCWSTR name)
{
    DATE date = 0;
    CDispCallArgs::ToDate(Read(name), date);
    return date;
}

bool CSimObject::ReadBool(LPCWSTR name)
{
    bool flag = false;
    CDispCallArgs::ToBool(Read(name), flag);
    return flag;
}

HRESULT CSimObject::SetValue(LPCWSTR name, const CComVariant& value)
{
    // Only values registered with AddValue are found here, and the dispatch put is bypassed, so
    // values registered as read-only can change too.
    Value* slot = FindSlot(name);
    if (!slot)
        return E_INVALIDARG;
    const HRESULT hr = Assign(*slot, value);
    // The notification carries the registered spelling. FindSlot ignores case, so
    // SetValue(L"SUBJECT") reports "Subject".
    if (SUCCEEDED(hr))
        OnValueChanged(slot->name);
    return hr;
}

HRESULT CSimObject::FireEvent(const IID& events, DISPID id, std::initializer_list<CComVariant> args)
{
    CConnectionPoint* point = FindEvents(events);
    // If no connection point was offered for that event IID, the result is CONNECT_E_NOCONNECTION.
    return point ? point->Fire(id, args) : CONNECT_E_NOCONNECTION;
}

CConnectionPoint* CSimObject::FindEvents(const IID& events)
{
    for (CConnectionPoint* point : m_points)
        if (IsEqualIID(point->GetEventIid(), events))
            return point;
    return nullptr;
}

void CSimObject::AddValue(LPCWSTR name, const CComVariant& initial, bool writable)
{
    // Adding a name that already exists overwrites its stored value instead of adding a second
    // slot; AddProperty is still called again for it.
    Value* slot = FindSlot(name);
    if (slot)
        slot->value = initial;
    else
        m_values.push_back({name, initial});
    // The handlers capture the name as a string and look the slot up on every call. They do not
    // keep a slot pointer, because push_back on m_values may reallocate and move the slots.
    const std::wstring key = name;
    PutHandler put;
    // A read-only value gets no put handler, but it can still change through SetValue or
    // StoreValue.
    if (writable)
    {
        put = [this, key](CDispCallArgs&, const VARIANT& value) {
            Value* target = FindSlot(key.c_str());
            const HRESULT hr = target ? Assign(*target, value) : DISP_E_MEMBERNOTFOUND;
            if (SUCCEEDED(hr))
                OnValueChanged(key);
            return hr;
        };
    }
    AddProperty(
        name,
        [this, key](CDispCallArgs&, CComVariant& out) {
            const CComVariant* value = FindValue(key.c_str());
            if (!value)
                return DISP_E_MEMBERNOTFOUND;
            out = *value;
            return S_OK;
        },
        put);
}

void CSimObject::AddObject(LPCWSTR name, std::function<IDispatch*()> get)
{
    AddProperty(name, [get](CDispCallArgs&, CComVariant& out) {
        out = get();
        return S_OK;
    });
}

void CSimObject::StoreValue(LPCWSTR name, const CComVariant& value)
{
    // Unknown names and failed conversions are ignored here, and OnValueChanged is not called.
    if (Value* slot = FindSlot(name))
        Assign(*slot, value);
}

const CComVariant* CSimObject::FindValue(LPCWSTR name) const
{
    // The const_cast lets one lookup serve both forms; FindSlot does not modify the object.
    const Value* slot = const_cast<CSimObject*>(this)->FindSlot(name);
    return slot ? &slot->value : nullptr;
}

void CSimObject::OnValueChanged(const std::wstring&) {}

void CSimObject::OfferEventPoint(CConnectionPoint& point)
{
    OfferEvents(&point);
    // The point is kept so that Shutdown can unadvise it and FindEvents can find it by its event
    // IID.
    m_points.push_back(&point);
}

CSimObject::Value* CSimObject::FindSlot(LPCWSTR name)
{
    for (Value& slot : m_values)
        if (::CompareStringOrdinal(slot.name.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL)
            return &slot;
    return nullptr;
}

HRESULT CSimObject::Assign(Value& slot, const VARIANT& value)
{
    // A value keeps the type it was registered with; an empty one takes what it is given.
    const VARTYPE type = V_VT(&slot.value);
    // For example, a slot registered as VT_I4 and given the string "42" stores 42. Given "abc", it
    // fails with DISP_E_TYPEMISMATCH and keeps its old value.
    if (type == VT_EMPTY || type == V_VT(&value))
    {
        slot.value = value;
        return S_OK;
    }
    CComVariant converted;
    if (FAILED(converted.ChangeType(type, &value)))
        return DISP_E_TYPEMISMATCH;
    slot.value = converted;
    return S_OK;
}

} // namespace simhost
