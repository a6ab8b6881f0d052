// Interface-map lookup and the class factory.
#include "platform/atl/ComObject.h"

HRESULT AtlInternalQueryInterface(void* object, const CComInterfaceEntry* entries, REFIID iid,
                                  void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!object || !entries)
        return E_NOINTERFACE;
    // IUnknown is answered from row 0 before the scan, so the first row should be a cast row; a
    // first row that chains leaves IUnknown to the loop.
    if (IsEqualIID(iid, IID_IUnknown) && entries[0].cast)
    {
        auto* unknown = static_cast<IUnknown*>(entries[0].cast(object));
        unknown->AddRef();
        *out = unknown;
        return S_OK;
    }
    // The loop runs until the row with neither cast nor chain; a chain row hands the question to a
    // base map, and a failure there moves on to the next row.
    for (const CComInterfaceEntry* entry = entries; entry->cast || entry->chain; ++entry)
    {
        if (entry->chain)
        {
            if (SUCCEEDED(entry->chain(object, iid, out)))
                return S_OK;
            continue;
        }
        if (IsEqualIID(iid, *entry->piid))
        {
            auto* unknown = static_cast<IUnknown*>(entry->cast(object));
            // The interface handed out is AddRef'd for the caller.
            unknown->AddRef();
            *out = unknown;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

HRESULT CComClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!m_create)
        return E_UNEXPECTED;
    return m_create(outer, iid, out);
}

HRESULT CComClassFactory::LockServer(BOOL lock)
{
    // Server locks are counted on the module lock shared with live objects; the result is S_OK
    // either way.
    if (lock)
        AtlModuleLock();
    else
        AtlModuleUnlock();
    return S_OK;
}
