// Base of every object of the simulated calendar host: a dynamic dispatch object that belongs
// to one host, keeps plain values by name and can fire its events. The host holds a reference
// on every object it made until it is destroyed or, for the objects of an item, until its Collect
// finds nobody using the item any more; objects refer to each other with plain pointers, valid
// while the host keeps them. Once the host is gone, calls on objects that others still hold fail
// with RPC_E_DISCONNECTED, as calls into a host that went away do.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "testing/host/DynamicDispatch.h"

namespace simhost
{

class CSimHost;

class CSimObject : public CDynamicDispatchT<IDispatch>
{
public:
    ~CSimObject() override;
    // Called by the host right after creation, before the object registers its members.
    void Bind(CSimHost* host, std::wstring label);
    // The host holds no reference on this object and forgets it when it goes.
    void MarkTransient() { m_transient = true; }
    bool IsTransient() const { return m_transient; }
    // The item this object is part of (an item is its own), set at creation from the object that
    // made it; null for the host's own objects (application, folders, explorers), which live as
    // long as the host. The host frees an item together with every object of its family.
    virtual CSimObject* Family() { return m_family; }
    void SetFamily(CSimObject* family) { m_family = family; }
    CSimHost* Host() const { return m_host; }
    bool IsLive() const { return m_host != nullptr; }
    // A name for the host's journal ("Appointment 1").
    const std::wstring& Label() const { return m_label; }
    void SetLabel(std::wstring label) { m_label = std::move(label); }

    // Counted by the host (NameLookups), then answered from the member table.
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;

    // Registers the object's members; runs once, after Bind.
    virtual void Setup() {}
    // The host is going away: drops event connections and links to other objects.
    virtual void Shutdown();

    // Late-bound reads and writes through the object's own dispatch interface, as a caller
    // of the object model sees them. Read gives an empty value when the get fails.
    CComVariant Read(LPCWSTR name);
    HRESULT Write(LPCWSTR name, const CComVariant& value);
    std::wstring ReadText(LPCWSTR name);
    LONG ReadLong(LPCWSTR name);
    DATE ReadDate(LPCWSTR name);
    bool ReadBool(LPCWSTR name);

    // Sets a plain value from the host side, read-only ones too, converted to the value's type;
    // notifies like a late-bound put. E_INVALIDARG for a name that is no plain value.
    HRESULT SetValue(LPCWSTR name, const CComVariant& value);

    // Fires an event of this object (for events no host behaviour raises by itself).
    HRESULT FireEvent(const IID& events, DISPID id, std::initializer_list<CComVariant> args = {});
    CConnectionPoint* FindEvents(const IID& events);

    // A plain value read and (unless read-only) written by name.
    void AddValue(LPCWSTR name, const CComVariant& initial, bool writable = true);
    // A read-only property holding an object (Nothing when the getter gives null).
    void AddObject(LPCWSTR name, std::function<IDispatch*()> get);

protected:
    // Stores without notifying; for the host's own bookkeeping.
    void StoreValue(LPCWSTR name, const CComVariant& value);
    const CComVariant* FindValue(LPCWSTR name) const;
    // After a value changed by a put or SetValue.
    virtual void OnValueChanged(const std::wstring& name);
    // Registers a connection point this object fires.
    void OfferEventPoint(CConnectionPoint& point);

    HRESULT CheckCallable() override;
    HRESULT CheckMemberCall(const std::wstring& member, WORD flags) override;

    CSimHost* m_host = nullptr;

private:
    struct Value
    {
        std::wstring name;
        CComVariant value;
    };
    Value* FindSlot(LPCWSTR name);
    HRESULT Assign(Value& slot, const VARIANT& value);

    std::wstring m_label;
    bool m_transient = false;
    CSimObject* m_family = nullptr;
    std::vector<Value> m_values;
    std::vector<CConnectionPoint*> m_points;
};

// An object as a result (a counted reference), Nothing for null.
template <class T> void SetResult(CComVariant& result, T* object)
{
    result = object ? static_cast<IDispatch*>(object->GetDispatch()) : static_cast<IDispatch*>(nullptr);
}
template <class T> void SetResult(CComVariant& result, const CComPtr<T>& object)
{
    SetResult(result, object.p);
}

} // namespace simhost
