#pragma once

// Delegates bind an object to one of its member functions taking an untyped parameter and answering
// bool; an event source is an ordered list of owned delegates. Controls publish OnInit, OnDestroy,
// OnSize, OnAfterSetPos, OnEvent and OnNotify this way.

#include "uitoolkit/core/Liveness.h"
#include "uitoolkit/core/UiTypes.h"

#include <cstring>

namespace UiKit
{

class CDelegateBase
{
public:
    CDelegateBase(void* pObject, void* pFn) noexcept : m_pObject(pObject), m_pFn(pFn) {}
    CDelegateBase(const CDelegateBase& rhs) noexcept : m_pObject(rhs.m_pObject), m_pFn(rhs.m_pFn) {}
    virtual ~CDelegateBase() = default;

    bool Equals(const CDelegateBase& rhs) const noexcept
    {
        return m_pObject == rhs.m_pObject && m_pFn == rhs.m_pFn;
    }
    bool operator()(void* param) { return Invoke(param); }
    virtual CDelegateBase* Copy() const = 0;
    void* GetObjectW() const noexcept { return m_pObject; }

protected:
    void* GetFn() const noexcept { return m_pFn; }
    virtual bool Invoke(void* param) = 0;

private:
    void* m_pObject;
    void* m_pFn;
};

// The identity of a member-function pointer as an untyped pointer, for Equals: the pointer's leading
// bytes (the code address, or the virtual-table offset for virtual functions).
template <class F> void* MemberFunctionIdentity(F fn) noexcept
{
    void* identity = nullptr;
    static_assert(sizeof(F) >= sizeof(void*), "member function pointer smaller than a pointer");
    std::memcpy(&identity, &fn, sizeof(identity));
    return identity;
}

template <class O, class T> class CDelegate : public CDelegateBase
{
    typedef bool (T::*Fn)(void*);

public:
    CDelegate(O* pObj, Fn pFn) noexcept : CDelegateBase(pObj, MemberFunctionIdentity(pFn)), m_pFn(pFn) {}
    CDelegate(const CDelegate& rhs) noexcept : CDelegateBase(rhs), m_pFn(rhs.m_pFn) {}
    CDelegateBase* Copy() const override { return new CDelegate(*this); }

protected:
    bool Invoke(void* param) override
    {
        O* pObject = static_cast<O*>(GetObjectW());
        return (pObject->*m_pFn)(param);
    }

private:
    Fn m_pFn;
};

template <class O, class T> CDelegate<O, T> MakeDelegate(O* pObject, bool (T::*pFn)(void*))
{
    return CDelegate<O, T>(pObject, pFn);
}

// An ordered list of owned delegates. Raising it calls them in order until one answers false. A
// delegate may remove itself or others while the source is being raised: removed slots are nulled
// during a raise and compacted when the outermost raise ends.
class CEventSource
{
public:
    CEventSource() noexcept = default;
    CEventSource(const CEventSource&) = delete;
    CEventSource& operator=(const CEventSource&) = delete;
    ~CEventSource();

    operator bool() const noexcept;
    void operator+=(const CDelegateBase& d);
    void operator-=(const CDelegateBase& d);
    bool operator()(void* param);
    int GetCount() const noexcept;

private:
    void Compact() noexcept;

    CStdPtrArray m_aDelegates;
    CStdPtrArray m_aRetired; // removed while raising, destroyed when the raise ends
    int m_nRaising = 0;
    // A delegate may destroy the source (with the control that owns it) while it is being raised.
    CLiveness m_liveness;
};

} // namespace UiKit
