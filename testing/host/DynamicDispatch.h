// An IDispatch whose members are registered at run time by name, for test doubles of a
// late-bound object model: property gets and puts (also with index arguments, such as
// Item(1) or Item("name")), methods with optional trailing arguments, names matched without
// regard to case and DISPIDs handed out in registration order (stable for the object's
// life). A call fails as a real automation object's would: DISP_E_UNKNOWNNAME,
// DISP_E_MEMBERNOTFOUND (also for a get on a method or a call of a property), DISP_E_BADPARAMCOUNT,
// DISP_E_PARAMNOTOPTIONAL, DISP_E_TYPEMISMATCH (with the argument's position), and
// DISP_E_EXCEPTION carrying the scode and text of any other failure a handler reports.
//
//   class CThing : public CDynamicDispatchT<>
//   {
//   public:
//       CThing()
//       {
//           AddProperty(L"Name", [this](CDispCallArgs&, CComVariant& out) { out = m_name.c_str(); return
//           S_OK; },
//                       [this](CDispCallArgs& args, const VARIANT& value) { return args.ToText(value,
//                       m_name); });
//           AddMethod(L"Ping", [](CDispCallArgs&, CComVariant& out) { out = 1; return S_OK; });
//       }
//   };
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/atl/Atl.h"

namespace simhost
{

// The positional arguments of one call, first at index 0; a VARIANT passed by reference is
// followed. Conversions report DISP_E_TYPEMISMATCH and remember which argument failed.
class CDispCallArgs
{
public:
    CDispCallArgs() = default;
    explicit CDispCallArgs(std::vector<VARIANT*> args) : m_args(std::move(args)) {}

    UINT Count() const { return static_cast<UINT>(m_args.size()); }
    // False for an argument beyond the end or passed as "missing" (VT_ERROR DISP_E_PARAMNOTFOUND).
    bool Has(UINT index) const;
    // The argument (followed when by reference), or null when there is none.
    const VARIANT* Get(UINT index) const;
    // The argument as passed, for writing through a by-reference argument.
    VARIANT* GetRaw(UINT index) const { return index < m_args.size() ? m_args[index] : nullptr; }

    HRESULT ToLong(UINT index, LONG& out) const;
    HRESULT ToDouble(UINT index, double& out) const;
    HRESULT ToBool(UINT index, bool& out) const;
    HRESULT ToDate(UINT index, DATE& out) const;
    HRESULT ToText(UINT index, std::wstring& out) const;
    // An object or Nothing; a non-object fails.
    HRESULT ToDispatch(UINT index, CComPtr<IDispatch>& out) const;

    // The same conversions of a value (a put's right-hand side); they do not mark an index.
    static HRESULT ToLong(const VARIANT& value, LONG& out);
    static HRESULT ToDouble(const VARIANT& value, double& out);
    static HRESULT ToBool(const VARIANT& value, bool& out);
    static HRESULT ToDate(const VARIANT& value, DATE& out);
    static HRESULT ToText(const VARIANT& value, std::wstring& out);
    static HRESULT ToDispatch(const VARIANT& value, CComPtr<IDispatch>& out);

    // Position (natural order) of the argument whose conversion failed, or -1.
    int BadIndex() const { return m_badIndex; }

private:
    HRESULT Mark(UINT index, HRESULT hr) const;

    std::vector<VARIANT*> m_args;
    mutable int m_badIndex = -1;
};

using GetHandler = std::function<HRESULT(CDispCallArgs& args, CComVariant& result)>;
using PutHandler = std::function<HRESULT(CDispCallArgs& args, const VARIANT& value)>;
using MethodHandler = std::function<HRESULT(CDispCallArgs& args, CComVariant& result)>;

// The member table and the IDispatch logic over it.
class CDispatchMembers
{
public:
    CDispatchMembers() = default;
    CDispatchMembers(const CDispatchMembers&) = delete;
    CDispatchMembers& operator=(const CDispatchMembers&) = delete;
    virtual ~CDispatchMembers() = default;

    // A property; `put` null makes it read-only. minIndex..maxIndex index arguments are taken.
    // Registering a name again replaces its handlers and keeps its DISPID.
    DISPID AddProperty(LPCWSTR name, GetHandler get, PutHandler put = nullptr, UINT minIndex = 0,
                       UINT maxIndex = 0);
    // A method taking minArgs..maxArgs arguments (the later ones optional).
    DISPID AddMethod(LPCWSTR name, MethodHandler call, UINT minArgs = 0, UINT maxArgs = 0);
    // DISPID_UNKNOWN when there is no such member.
    DISPID FindMember(LPCWSTR name) const;
    // Registered names in registration order.
    std::vector<std::wstring> MemberNames() const;

    // For a handler: fails the running call with this scode and text; returns the scode.
    HRESULT Raise(HRESULT scode, LPCWSTR description);

    HRESULT DispGetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT DispInvoke(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argumentError);

protected:
    // Asked before every call; a failure is returned as it is (a host that has gone away).
    virtual HRESULT CheckCallable() { return S_OK; }
    // Asked before a call of a member that exists (flags as IDispatch::Invoke has them); a failure
    // fails the call with nothing done.
    virtual HRESULT CheckMemberCall(const std::wstring& /*member*/, WORD /*flags*/) { return S_OK; }

private:
    struct Member
    {
        std::wstring name;
        DISPID id;
        GetHandler get;
        PutHandler put;
        MethodHandler call;
        UINT minArgs;
        UINT maxArgs;
    };

    Member* Find(DISPID id);
    Member* Find(LPCWSTR name);
    const Member* Find(LPCWSTR name) const;
    DISPID Add(Member member);
    HRESULT InvokeMember(Member& member, WORD flags, DISPPARAMS& params, VARIANT* result,
                         UINT* argumentError);
    HRESULT Report(HRESULT hr, EXCEPINFO* exception);

    std::vector<Member> m_members;
    DISPID m_nextId = 0x100;
    std::wstring m_errorText;
};

// A COM object (create it through CComObject<>) whose dispatch interface TInterface (IDispatch
// or an interface derived from it) is answered from the member table. It also answers
// IConnectionPointContainer, and any interface identifier given to AnswerInterface with
// TInterface: the dispatch-only stand-ins of an object model's typed interfaces.
template <class TInterface = IDispatch>
class CDynamicDispatchT : public CComObjectRootEx<CComSingleThreadModel>,
                          public TInterface,
                          public CConnectionPointContainerImpl,
                          public CDispatchMembers
{
public:
    BEGIN_COM_MAP(CDynamicDispatchT)
    COM_INTERFACE_ENTRY2_IID(IID_IDispatch, IDispatch, TInterface)
    COM_INTERFACE_ENTRY(IConnectionPointContainer){nullptr, nullptr, &CDynamicDispatchT::QueryAnswered},
        END_COM_MAP()

        // The object's dispatch interface, without a new reference.
        TInterface* GetInterface()
    {
        return static_cast<TInterface*>(this);
    }
    IDispatch* GetDispatch() { return static_cast<IDispatch*>(static_cast<TInterface*>(this)); }

    void AnswerInterface(const IID& iid) { m_answered.push_back(iid); }
    bool Answers(const IID& iid) const
    {
        for (const IID& candidate : m_answered)
            if (IsEqualIID(candidate, iid))
                return true;
        return false;
    }
    // Registers a connection point that this object owns.
    void OfferEvents(CConnectionPoint* point) { AddConnectionPoint(point); }

    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(GetIDsOfNames)(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispGetIDsOfNames(iid, names, count, ids);
    }
    STDMETHOD(Invoke)
    (DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
     UINT* argumentError) override
    {
        // The object must survive a handler that makes the caller drop its reference.
        CComPtr<IDispatch> keepAlive(GetDispatch());
        return DispInvoke(id, iid, flags, params, result, exception, argumentError);
    }

private:
    static HRESULT QueryAnswered(void* object, REFIID iid, void** out) noexcept
    {
        auto* self = static_cast<CDynamicDispatchT*>(object);
        if (!self->Answers(iid))
            return E_NOINTERFACE;
        self->GetDispatch()->AddRef();
        *out = self->GetInterface();
        return S_OK;
    }

    std::vector<IID> m_answered;
};

// Fires `id` with the leading arguments and a by-reference VARIANT_BOOL Cancel (initially
// false) after them; `cancelled` tells whether a sink set it.
HRESULT FireWithCancel(CConnectionPoint& point, DISPID id, std::initializer_list<CComVariant> leading,
                       bool& cancelled);

// A VT_DATE value.
inline CComVariant DateValue(DATE date)
{
    CComVariant value;
    V_VT(&value) = VT_DATE;
    V_DATE(&value) = date;
    return value;
}

} // namespace simhost
