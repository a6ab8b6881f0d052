// Owning smart pointers for COM interfaces: CComPtr holds one counted reference,
// CComQIPtr additionally obtains its interface from any other one by QueryInterface.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include <memory>
#include <utility>

// Holds at most one counted reference in p, which is public so out-parameter and QueryInterface
// calls can write straight into it. Construction or assignment from a raw pointer or another
// CComPtr adds a reference. Moves, Attach and Detach hand an existing reference over without
// changing the count. Release and the destructor drop it.
template <class T> class CComPtr
{
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* other) noexcept : p(other) { AddRefIfAny(p); }
    CComPtr(const CComPtr& other) noexcept : p(other.p) { AddRefIfAny(p); }
    // The source is left null so that only this owner releases the reference.
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* other) noexcept
    {
        if (p != other)
        {
            // AddRef comes before Reset releases the old pointer, because other may be kept alive
            // only by the object being released.
            AddRefIfAny(other);
            Reset(other);
        }
        return *this;
    }
    // Goes through the raw-pointer path, so assigning an owner to itself stops at the p != other
    // check.
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept
    {
        if (this != std::addressof(other))
        {
            // Reset adopts other's reference without an AddRef, and clearing other.p keeps the
            // count balanced.
            Reset(other.p);
            other.p = nullptr;
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    operator T*() const noexcept { return p; }
    T* operator->() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    bool operator!() const noexcept { return p == nullptr; }
    bool operator==(const T* other) const noexcept { return p == other; }
    bool operator!=(const T* other) const noexcept { return p != other; }
    bool operator==(std::nullptr_t) const noexcept { return p == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return p != nullptr; }

    // For out parameters: whatever was held is released first, so filling an owner
    // twice cannot leak.
    T** operator&() noexcept
    {
        Release();
        return &p;
    }

    void Release() noexcept
    {
        // p is cleared before the object's Release runs, so a re-entrant call from inside that
        // Release finds an empty owner and cannot release twice.
        T* old = p;
        p = nullptr;
        if (old)
            old->Release();
    }
    // Adopts the caller's reference as is: a pointer that arrives with a count of 1 still has a
    // count of 1 when held here.
    void Attach(T* other) noexcept { Reset(other); }
    T* Detach() noexcept
    {
        // The caller now owns the returned reference and must release it.
        T* old = p;
        p = nullptr;
        return old;
    }
    HRESULT CopyTo(T** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = p;
        // The caller receives its own reference, so the count goes from n to n+1. An empty owner
        // writes null and still returns S_OK.
        AddRefIfAny(p);
        return S_OK;
    }
    template <class Q> HRESULT QueryInterface(Q** out) const noexcept
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // *out is already null here, so the caller sees null on every failure path.
        if (!p)
            return E_POINTER;
        return p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(out));
    }
    // True when both pointers reach the same COM object (compared by IUnknown identity).
    bool IsEqualObject(IUnknown* other) const noexcept
    {
        // Two nulls count as the same object; a null and a non-null never do.
        if (!p || !other)
            return p == nullptr && other == nullptr;
        CComPtr<IUnknown> mine;
        CComPtr<IUnknown> theirs;
        // Querying for IUnknown gives a single identity pointer per object, so two different
        // interfaces of one object compare equal.
        p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&mine.p));
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs.p));
        return mine.p == theirs.p;
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        // Drops any held interface before ::CoCreateInstance overwrites p, so it cannot leak.
        Release();
        return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
    }
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) noexcept
    {
        CLSID clsid;
        HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
        // A ProgID that does not resolve returns here with the held pointer untouched, since only
        // the CLSID overload releases.
        if (FAILED(hr))
            return hr;
        return CoCreateInstance(clsid, outer, context);
    }

    T* p = nullptr;

private:
    static void AddRefIfAny(T* q) noexcept
    {
        if (q)
            q->AddRef();
    }
    void Reset(T* other) noexcept
    {
        // As in Release, p is updated before the old object's Release, for the same re-entrancy
        // reason.
        T* old = p;
        p = other;
        if (old)
            old->Release();
    }
};

// An owner that takes its interface by QueryInterface from whatever it is given.
// The identifier comes from the interface's declared uuid; pass it explicitly for an
// interface declared without one.
template <class T, const IID* piid = &__uuidof(T)> class CComQIPtr : public CComPtr<T>
{
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(std::nullptr_t) noexcept {}
    // A pointer of exactly type T is AddRef'd as in CComPtr and is not queried.
    CComQIPtr(T* other) noexcept : CComPtr<T>(other) {}
    CComQIPtr(const CComQIPtr& other) noexcept : CComPtr<T>(other.p) {}
    CComQIPtr(CComQIPtr&& other) noexcept : CComPtr<T>(std::move(other)) {}
    // Enabled only for pointers convertible to IUnknown*. For Q = T the non-template T* overload
    // wins, so the same interface is not queried again.
    template <class Q, typename = decltype(static_cast<IUnknown*>(static_cast<Q*>(nullptr)))>
    CComQIPtr(Q* other) noexcept
    {
        Query(other);
    }
    template <class Q> CComQIPtr(const CComPtr<Q>& other) noexcept { Query(other.p); }

    CComQIPtr& operator=(T* other) noexcept
    {
        CComPtr<T>::operator=(other);
        return *this;
    }
    CComQIPtr& operator=(const CComQIPtr& other) noexcept
    {
        CComPtr<T>::operator=(other.p);
        return *this;
    }
    CComQIPtr& operator=(CComQIPtr&& other) noexcept
    {
        CComPtr<T>::operator=(std::move(other));
        return *this;
    }
    template <class Q, typename = decltype(static_cast<IUnknown*>(static_cast<Q*>(nullptr)))>
    CComQIPtr& operator=(Q* other) noexcept
    {
        Query(other);
        return *this;
    }
    template <class Q> CComQIPtr& operator=(const CComPtr<Q>& other) noexcept
    {
        Query(other.p);
        return *this;
    }

private:
    template <class Q> void Query(Q* other) noexcept
    {
        // found stays null when other is null or does not answer the interface. Attach then still
        // releases the previous interface, leaving the owner empty. QueryInterface adds its
        // reference before Attach releases the old one, so querying from the object already held
        // is fine.
        T* found = nullptr;
        if (other)
            other->QueryInterface(*piid, reinterpret_cast<void**>(&found));
        this->Attach(found);
    }
};
