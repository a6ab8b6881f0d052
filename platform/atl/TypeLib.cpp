// Type library loading, registration and the per-image type information cache.
#include "platform/atl/TypeLib.h"

#include "platform/atl/AtlModule.h"
#include "platform/atl/ComPtr.h"
#include "platform/atl/HResultGuard.h"
#include "platform/atl/RegKey.h"
#include "platform/atl/Registrar.h"

#include <cstdio>
#include <vector>

namespace
{
using RegisterForUserFunction = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnRegisterForUserFunction = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// Looks the export up at run time in oleaut32 only if it is already loaded. It yields null when
// the module or the export is absent, and callers then fall back to the machine-wide functions.
template <class F> F OleAutomationExport(const char* name)
{
    HMODULE oleaut = ::GetModuleHandleW(L"oleaut32.dll");
    return oleaut ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(oleaut, name))) : nullptr;
}

// Index 1 is the module path itself. Another index is appended as "\\N", e.g. "C:\\x.dll\\2",
// which LoadTypeLibEx reads as that TYPELIB resource.
HRESULT TypeLibPath(HINSTANCE module, UINT index, std::wstring& path)
{
    HRESULT hr = AtlGetModulePath(module, path);
    if (SUCCEEDED(hr) && index != 1)
        path += L"\\" + std::to_wstring(index);
    return hr;
}

// Whether TypeLib\{libid}\major.minor exists in the merged classes view.
bool IsTypeLibRegistered(const TLIBATTR& attributes)
{
    wchar_t version[32];
    // The registry spells the version in hexadecimal, so version 1.10 is looked up as "1.a".
    std::swprintf(version, 32, L"%x.%x", attributes.wMajorVerNum, attributes.wMinorVerNum);
    const std::wstring path = L"TypeLib\\" + AtlGuidText(attributes.guid) + L"\\" + version;
    CRegKey key;
    return key.Open(HKEY_CLASSES_ROOT, path.c_str(), KEY_READ) == ERROR_SUCCESS;
}

HRESULT ToVtableInterface(ITypeInfo* info, ITypeInfo** out)
{
    TYPEATTR* attributes = nullptr;
    HRESULT hr = info->GetTypeAttr(&attributes);
    if (FAILED(hr))
        return hr;
    // Only a dual dispinterface is redirected; any other kind of type information is handed back
    // itself with one more reference.
    const bool dual = attributes->typekind == TKIND_DISPATCH && (attributes->wTypeFlags & TYPEFLAG_FDUAL);
    info->ReleaseTypeAttr(attributes);
    if (!dual)
    {
        info->AddRef();
        *out = info;
        return S_OK;
    }
    HREFTYPE reference = 0;
    // For a dual interface, implemented type -1 refers to its interface (virtual table) side.
    hr = info->GetRefTypeOfImplType(static_cast<UINT>(-1), &reference);
    if (FAILED(hr))
        return hr;
    return info->GetRefTypeInfo(reference, out);
}

HRESULT LoadTypeInfo(const GUID& libid, const IID& iid, WORD major, WORD minor, ITypeInfo** out)
{
    CComPtr<ITypeLib> library;
    HRESULT hr = AtlLoadTypeLibFromModule(AtlGetModuleInstance(), &library);
    CComPtr<ITypeInfo> info;
    if (SUCCEEDED(hr))
        hr = library->GetTypeInfoOfGuid(iid, &info);
    if (FAILED(hr))
    {
        // Cleared so LoadRegTypeLib can fill the pointer even when the module's own library did
        // load but lacked `iid`.
        library.Release();
        hr = ::LoadRegTypeLib(libid, major, minor, LOCALE_NEUTRAL, &library);
        if (SUCCEEDED(hr))
            hr = library->GetTypeInfoOfGuid(iid, &info);
    }
    if (FAILED(hr))
        return hr;
    return ToVtableInterface(info, out);
}

// Type information per interface, kept until the image unloads.
class CTypeInfoCache
{
public:
    ~CTypeInfoCache()
    {
        for (Entry& entry : m_entries)
            entry.info->Release();
    }

    // The lock is held across loading, so two threads missing the same interface cannot both add
    // an entry for it.
    HRESULT Get(const GUID& libid, const IID& iid, WORD major, WORD minor, ITypeInfo** out) noexcept
    {
        ::AcquireSRWLockExclusive(&m_lock);
        HRESULT hr = Find(iid, out);
        if (FAILED(hr))
            hr = LoadAndKeep(libid, iid, major, minor, out);
        ::ReleaseSRWLockExclusive(&m_lock);
        return hr;
    }

private:
    struct Entry
    {
        IID iid;
        ITypeInfo* info;
    };

    HRESULT Find(const IID& iid, ITypeInfo** out)
    {
        for (Entry& entry : m_entries)
        {
            if (IsEqualIID(entry.iid, iid))
            {
                entry.info->AddRef();
                *out = entry.info;
                return S_OK;
            }
        }
        return E_FAIL;
    }

    HRESULT LoadAndKeep(const GUID& libid, const IID& iid, WORD major, WORD minor, ITypeInfo** out)
    {
        ITypeInfo* info = nullptr;
        // The reference from LoadTypeInfo becomes the cache's own. The AddRef below gives the
        // caller a second reference, released by the caller.
        HRESULT hr = LoadTypeInfo(libid, iid, major, minor, &info);
        if (FAILED(hr))
            return hr;
        // push_back may throw; if it fails, the loaded reference is released and nothing is
        // cached.
        hr = AtlGuardedCall([&] {
            m_entries.push_back(Entry{iid, info});
            return S_OK;
        });
        if (FAILED(hr))
        {
            info->Release();
            return hr;
        }
        info->AddRef();
        *out = info;
        return S_OK;
    }

    SRWLOCK m_lock = SRWLOCK_INIT;
    std::vector<Entry> m_entries;
};

// A single cache for the image; its destructor releases each cached entry when the image's statics
// are destroyed.
CTypeInfoCache g_typeInfoCache;
} // namespace

HRESULT AtlGetModulePath(HINSTANCE module, std::wstring& path) noexcept
{
    return AtlGuardedCall([&] {
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;)
        {
            // A truncated name returns the full buffer size, so length equal to size means retry
            // with twice the room: 260, then 520, then 1040 characters.
            const DWORD length = ::GetModuleFileNameW(module, &buffer[0], static_cast<DWORD>(buffer.size()));
            if (length == 0)
                return E_FAIL;
            if (length < buffer.size())
            {
                buffer.resize(length);
                path.swap(buffer);
                return S_OK;
            }
            buffer.resize(buffer.size() * 2);
        }
    });
}

bool AtlModuleHasTypeLib(HINSTANCE module, UINT index) noexcept
{
    return ::FindResourceW(module, MAKEINTRESOURCEW(index), L"TYPELIB") != nullptr;
}

HRESULT AtlLoadTypeLibFromModule(HINSTANCE module, ITypeLib** out, UINT index) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Checks the resource first, so a module without a TYPELIB fails without reading its path.
    if (!AtlModuleHasTypeLib(module, index))
        return TYPE_E_CANTLOADLIBRARY;
    return AtlGuardedCall([&] {
        std::wstring path;
        HRESULT hr = TypeLibPath(module, index, path);
        if (FAILED(hr))
            return hr;
        // REGKIND_NONE loads the library without registering it.
        return ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, out);
    });
}

HRESULT AtlRegisterTypeLib(HINSTANCE module, bool perUser) noexcept
{
    return AtlGuardedCall([&] {
        std::wstring path;
        HRESULT hr = TypeLibPath(module, 1, path);
        if (FAILED(hr))
            return hr;
        CComPtr<ITypeLib> library;
        hr = AtlLoadTypeLibFromModule(module, &library);
        if (FAILED(hr))
            return hr;
        // Windows writes the per-user variant under HKCU\Software\Classes. Wine (8.0)
        // exports it but registers machine-wide, the same keys as RegisterTypeLib; its
        // unregister counterpart likewise removes the machine-wide keys, so the pair
        // stays consistent there. Systems without the export register machine-wide.
        auto registerForUser = OleAutomationExport<RegisterForUserFunction>("RegisterTypeLibForUser");
        if (perUser && registerForUser)
            return registerForUser(library, &path[0], nullptr);
        return ::RegisterTypeLib(library, &path[0], nullptr);
    });
}

HRESULT AtlUnRegisterTypeLib(HINSTANCE module, bool perUser) noexcept
{
    CComPtr<ITypeLib> library;
    HRESULT hr = AtlLoadTypeLibFromModule(module, &library);
    if (FAILED(hr))
        return hr;
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (FAILED(hr))
        return hr;
    // The attribute block belongs to the library, so the fields are copied before it is released.
    const TLIBATTR copy = *attributes;
    library->ReleaseTLibAttr(attributes);
    bool registered = false;
    hr = AtlGuardedCall([&] {
        registered = IsTypeLibRegistered(copy);
        return S_OK;
    });
    // A library that is not registered returns the guard's S_OK without calling the unregister
    // functions.
    if (FAILED(hr) || !registered)
        return hr;
    auto unregisterForUser = OleAutomationExport<UnRegisterForUserFunction>("UnRegisterTypeLibForUser");
    if (perUser && unregisterForUser)
        return unregisterForUser(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
    return ::UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
}

HRESULT AtlGetDispatchTypeInfo(const GUID& libid, const IID& iid, WORD major, WORD minor,
                               ITypeInfo** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return g_typeInfoCache.Get(libid, iid, major, minor, out);
}
