// The object model for our COM classes: a root that keeps the reference count, an
// interface map that answers QueryInterface from a table, the concrete object that
// adds IUnknown and the module lock, creators and the class factory, and the co-class
// base that ties a class to its class identifier and registration table.
//
//   class CThing : public CComObjectRootEx<CComSingleThreadModel>,
//                  public CComCoClass<CThing, &CLSID_Thing>,
//                  public IThing
//   {
//   public:
//       DECLARE_REGISTRY_CLASS(&CLSID_Thing, L"Product.Thing", L"Product.Thing.1", L"Thing Class",
//                              L"Apartment", &LIBID_ProductLib, false)
//       BEGIN_COM_MAP(CThing)
//           COM_INTERFACE_ENTRY(IThing)
//       END_COM_MAP()
//       ...
//   };
//
//   CComObject<CThing>* thing = nullptr;
//   HRESULT hr = CComObject<CThing>::CreateInstance(&thing);   // count 0 until AddRef
#pragma once

#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include <climits>
#include <new>

#include "platform/atl/ComPtr.h"
#include "platform/atl/HResultGuard.h"
#include "platform/atl/Registrar.h"

// The module lock: every live object and every LockServer(TRUE) holds one. They act on
// the module object of this image and do nothing when the image has none.
LONG AtlModuleLock() noexcept;
LONG AtlModuleUnlock() noexcept;

// Reference counting for objects used on one thread only (apartment objects).
class CComSingleThreadModel
{
public:
    static ULONG Increment(LONG* value) noexcept { return static_cast<ULONG>(++*value); }
    static ULONG Decrement(LONG* value) noexcept { return static_cast<ULONG>(--*value); }
};

// Reference counting for objects that may be called from several threads.
class CComMultiThreadModel
{
public:
    static ULONG Increment(LONG* value) noexcept { return static_cast<ULONG>(::InterlockedIncrement(value)); }
    static ULONG Decrement(LONG* value) noexcept { return static_cast<ULONG>(::InterlockedDecrement(value)); }
};

// One row of an interface map. A row either answers one interface identifier (cast
// finds the interface inside the object) or hands the question to a base class's map
// (chain). The table ends with a row that has neither.
struct CComInterfaceEntry
{
    const IID* piid;
    void* (*cast)(void* object) noexcept;
    HRESULT (*chain)(void* object, REFIID iid, void** out) noexcept;
};

// QueryInterface from a map: IUnknown is answered with the first row's interface.
HRESULT AtlInternalQueryInterface(void* object, const CComInterfaceEntry* entries, REFIID iid,
                                  void** out) noexcept;

template <class ThreadModel> class CComObjectRootEx
{
public:
    // Hooks run right after construction (with the count held at 1, so that the object
    // may hand itself out) and right before destruction.
    HRESULT FinalConstruct() noexcept { return S_OK; }
    void FinalRelease() noexcept {}

    ULONG InternalAddRef() noexcept { return ThreadModel::Increment(&m_dwRef); }
    ULONG InternalRelease() noexcept { return ThreadModel::Decrement(&m_dwRef); }
    void InternalFinalConstructAddRef() noexcept { InternalAddRef(); }
    void InternalFinalConstructRelease() noexcept { InternalRelease(); }

    LONG m_dwRef = 0;
};

using CComObjectRoot = CComObjectRootEx<CComSingleThreadModel>;

// Interface map. The class stays abstract (IUnknown is left to CComObject<>), so it can
// only be created through CComObject<> or a creator.
#define BEGIN_COM_MAP(x)                                                                                     \
public:                                                                                                      \
    using _ComMapClass = x;                                                                                  \
    IUnknown* GetUnknown() noexcept                                                                          \
    {                                                                                                        \
        return static_cast<IUnknown*>(_GetEntries()[0].cast(static_cast<void*>(this)));                      \
    }                                                                                                        \
    HRESULT _InternalQueryInterface(REFIID iid, void** out) noexcept                                         \
    {                                                                                                        \
        return AtlInternalQueryInterface(static_cast<void*>(this), _GetEntries(), iid, out);                 \
    }                                                                                                        \
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                                                            \
    virtual ULONG STDMETHODCALLTYPE Release() = 0;                                                           \
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) = 0;                                    \
    static const CComInterfaceEntry* _GetEntries() noexcept                                                  \
    {                                                                                                        \
        static const CComInterfaceEntry entries[] = {

// Answers `iid` with the interface I of the class.
#define COM_INTERFACE_ENTRY_IID(iid, I)                                                                      \
    {&(iid),                                                                                                 \
     [](void* object) noexcept -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(object)); },     \
     nullptr},
#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY_IID(__uuidof(I), I)
// Answers I through the base Via, for an interface (typically IDispatch) reachable
// through more than one base.
#define COM_INTERFACE_ENTRY2_IID(iid, I, Via)                                                                \
    {&(iid),                                                                                                 \
     [](void* object) noexcept -> void* {                                                                    \
         return static_cast<I*>(static_cast<Via*>(static_cast<_ComMapClass*>(object)));                      \
     },                                                                                                      \
     nullptr},
#define COM_INTERFACE_ENTRY2(I, Via) COM_INTERFACE_ENTRY2_IID(__uuidof(I), I, Via)
// Continues with the map of the base class `Base`.
#define COM_INTERFACE_ENTRY_CHAIN(Base)                                                                      \
    {nullptr, nullptr, [](void* object, REFIID iid, void** out) noexcept -> HRESULT {                        \
         return static_cast<Base*>(static_cast<_ComMapClass*>(object))                                       \
             ->Base::_InternalQueryInterface(iid, out);                                                      \
     }},

#define END_COM_MAP()                                                                                        \
    {                                                                                                        \
        nullptr, nullptr, nullptr                                                                            \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    return entries;                                                                                          \
    }

// Kept so that class declarations read as usual; every object here is protected during
// FinalConstruct and none is aggregatable.
#define DECLARE_PROTECT_FINAL_CONSTRUCT()
#define DECLARE_NOT_AGGREGATABLE(x)

// The concrete object: IUnknown on top of the class, one module lock while it lives.
template <class Base> class CComObject : public Base
{
public:
    CComObject() { AtlModuleLock(); }
    virtual ~CComObject()
    {
        // Keeps AddRef/Release during FinalRelease from deleting the object a second time.
        this->m_dwRef = -(LONG_MAX / 2);
        this->FinalRelease();
        AtlModuleUnlock();
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = this->InternalRelease();
        if (count == 0)
            delete this;
        return count;
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return this->_InternalQueryInterface(iid, out);
    }
    template <class Q> HRESULT QueryInterface(Q** out) noexcept
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }

    // Creates an object with a count of 0 (the caller takes the first reference) and
    // runs FinalConstruct; on failure nothing is left behind and *out is null.
    static HRESULT WINAPI CreateInstance(CComObject<Base>** out) noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        CComObject<Base>* object = nullptr;
        HRESULT hr = AtlGuardedCall([&] {
            object = new (std::nothrow) CComObject<Base>();
            return object ? S_OK : E_OUTOFMEMORY;
        });
        if (FAILED(hr))
            return hr;
        object->InternalFinalConstructAddRef();
        hr = object->FinalConstruct();
        object->InternalFinalConstructRelease();
        if (FAILED(hr))
        {
            delete object;
            return hr;
        }
        *out = object;
        return S_OK;
    }
};

// Creates T (a CComObject<>) and hands out the interface `iid`; what a class factory
// and the object map call. Aggregation is not offered.
template <class T> class CComCreator
{
public:
    static HRESULT WINAPI CreateInstance(void* outer, REFIID iid, void** out) noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* object = nullptr;
        HRESULT hr = T::CreateInstance(&object);
        if (FAILED(hr))
            return hr;
        object->AddRef();
        hr = object->QueryInterface(iid, out);
        object->Release();
        return hr;
    }
};

using AtlCreateFunction = HRESULT(WINAPI*)(void* outer, REFIID iid, void** out);

// The class object handed out by DllGetClassObject: creates through one creator.
class CComClassFactory : public CComObjectRootEx<CComSingleThreadModel>, public IClassFactory
{
public:
    BEGIN_COM_MAP(CComClassFactory)
    COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    void SetCreator(AtlCreateFunction create) noexcept { m_create = create; }

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** out) override;
    STDMETHOD(LockServer)(BOOL lock) override;

private:
    AtlCreateFunction m_create = nullptr;
};

// Ties a class to its class identifier; gives it a creator and a typed CreateInstance.
template <class T, const CLSID* pclsid> class CComCoClass
{
public:
    using _CreatorClass = CComCreator<CComObject<T>>;

    static const CLSID& WINAPI GetObjectCLSID() noexcept { return *pclsid; }
    template <class Q> static HRESULT CreateInstance(Q** out) noexcept
    {
        return _CreatorClass::CreateInstance(nullptr, __uuidof(Q), reinterpret_cast<void**>(out));
    }
};

// A class's registration: the usual class keys (see CClassRegistration), or none.
#define DECLARE_REGISTRY_CLASS(...)                                                                          \
    static CRegistrarTable GetRegistrarTable()                                                               \
    {                                                                                                        \
        return CRegistrarTable::ForClass(CClassRegistration{__VA_ARGS__});                                   \
    }
#define DECLARE_REGISTRY_TABLE(function)                                                                     \
    static CRegistrarTable GetRegistrarTable()                                                               \
    {                                                                                                        \
        return function();                                                                                   \
    }
#define DECLARE_NO_REGISTRY()                                                                                \
    static CRegistrarTable GetRegistrarTable()                                                               \
    {                                                                                                        \
        return CRegistrarTable();                                                                            \
    }
