// Member table, argument conversions and the dispatch logic of run-time registered members.
#include "testing/host/DynamicDispatch.h"

namespace simhost
{
namespace
{
// Absent, or VT_ERROR carrying DISP_E_PARAMNOTFOUND, which is how automation callers pass an
// omitted optional argument.
bool IsMissing(const VARIANT* value)
{
    return !value || (V_VT(value) == VT_ERROR && V_ERROR(value) == DISP_E_PARAMNOTFOUND);
}

// Follows one level of VT_VARIANT | VT_BYREF; a null reference or any other type returns the
// pointer unchanged.
const VARIANT* Follow(const VARIANT* value)
{
    if (value && V_VT(value) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(value))
        return V_VARIANTREF(value);
    return value;
}

HRESULT Convert(const VARIANT& value, VARTYPE type, CComVariant& out)
{
    // Every ChangeType failure, whether an overflow or an impossible conversion, becomes
    // DISP_E_TYPEMISMATCH.
    const HRESULT hr = out.ChangeType(type, &value);
    return SUCCEEDED(hr) ? S_OK : DISP_E_TYPEMISMATCH;
}

bool IsDispatchFacility(HRESULT hr)
{
    // Report uses this to pass DISP_E_* codes through without wrapping them in an exception.
    return HRESULT_FACILITY(hr) == FACILITY_DISPATCH;
}
} // namespace

bool CDispCallArgs::Has(UINT index) const
{
    // True only for an index in range whose argument, after following one reference, is not
    // missing.
    return index < m_args.size() && !IsMissing(Follow(m_args[index]));
}

const VARIANT* CDispCallArgs::Get(UINT index) const
{
    return index < m_args.size() ? Follow(m_args[index]) : nullptr;
}

HRESULT CDispCallArgs::Mark(UINT index, HRESULT hr) const
{
    // Records only the first failing index, so the argument reported to the caller is the earliest
    // bad one; it is updated from a const method.
    if (FAILED(hr) && m_badIndex < 0)
        m_badIndex = static_cast<int>(index);
    return hr;
}

HRESULT CDispCallArgs::ToLong(UINT index, LONG& out) const
{
    // An absent or missing argument gives DISP_E_PARAMNOTOPTIONAL without marking anything; a
    // present argument that fails to convert marks its index.
    return Has(index) ? Mark(index, ToLong(*Get(index), out)) : DISP_E_PARAMNOTOPTIONAL;
}

HRESULT CDispCallArgs::ToDouble(UINT index, double& out) const
{
    return Has(index) ? Mark(index, ToDouble(*Get(index), out)) : DISP_E_PARAMNOTOPTIONAL;
}

HRESULT CDispCallArgs::ToBool(UINT index, bool& out) const
{
    return Has(index) ? Mark(index, ToBool(*Get(index), out)) : DISP_E_PARAMNOTOPTIONAL;
}

HRESULT CDispCallArgs::ToDate(UINT index, DATE& out) const
{
    return Has(index) ? Mark(index, ToDate(*Get(index), out)) : DISP_E_PARAMNOTOPTIONAL;
}

HRESULT CDispCallArgs::ToText(UINT index, std::wstring& out) const
{
    return Has(index) ? Mark(index, ToText(*Get(index), out)) : DISP_E_PARAMNOTOPTIONAL;
}

HRESULT CDispCallArgs::ToDispatch(UINT index, CComPtr<IDispatch>& out) const
{
    return Has(index) ? Mark(index, ToDispatch(*Get(index), out)) : DISP_E_PARAMNOTOPTIONAL;
}

HRESULT CDispCallArgs::ToLong(const VARIANT& value, LONG& out)
{
    CComVariant converted;
    // Follow lets a by-reference variant convert as its target; for example, a reference to the
    // text "12" yields 12.
    const HRESULT hr = Convert(*Follow(&value), VT_I4, converted);
    if (SUCCEEDED(hr))
        out = V_I4(&converted);
    return hr;
}

HRESULT CDispCallArgs::ToDouble(const VARIANT& value, double& out)
{
    CComVariant converted;
    const HRESULT hr = Convert(*Follow(&value), VT_R8, converted);
    if (SUCCEEDED(hr))
        out = V_R8(&converted);
    return hr;
}

HRESULT CDispCallArgs::ToBool(const VARIANT& value, bool& out)
{
    CComVariant converted;
    const HRESULT hr = Convert(*Follow(&value), VT_BOOL, converted);
    if (SUCCEEDED(hr))
        out = V_BOOL(&converted) != VARIANT_FALSE;
    return hr;
}

HRESULT CDispCallArgs::ToDate(const VARIANT& value, DATE& out)
{
    CComVariant converted;
    const HRESULT hr = Convert(*Follow(&value), VT_DATE, converted);
    if (SUCCEEDED(hr))
        out = V_DATE(&converted);
    return hr;
}

HRESULT CDispCallArgs::ToText(const VARIANT& value, std::wstring& out)
{
    const VARIANT& source = *Follow(&value);
    // Objects are refused before conversion, so no object is ever turned into text.
    if (V_VT(&source) == VT_DISPATCH || V_VT(&source) == VT_UNKNOWN)
        return DISP_E_TYPEMISMATCH;
    CComVariant converted;
    const HRESULT hr = Convert(source, VT_BSTR, converted);
    if (SUCCEEDED(hr))
        out.assign(V_BSTR(&converted) ? V_BSTR(&converted) : L"", SysStringLen(V_BSTR(&converted)));
    return hr;
}

HRESULT CDispCallArgs::ToDispatch(const VARIANT& value, CComPtr<IDispatch>& out)
{
    const VARIANT& source = *Follow(&value);
    // Only objects and empty or null values are accepted; anything else, for example a number, is
    // a type mismatch.
    switch (V_VT(&source))
    {
    case VT_DISPATCH:
        out = V_DISPATCH(&source);
        return S_OK;
    case VT_UNKNOWN:
        out.Release();
        if (!V_UNKNOWN(&source))
            return S_OK;
        // Any QueryInterface result other than S_OK is reported as a type mismatch; out was
        // released above, so the query writes into an empty pointer.
        return V_UNKNOWN(&source)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out.p))
                   ? DISP_E_TYPEMISMATCH
                   : S_OK;
    // Empty and null both succeed with a null object.
    case VT_EMPTY:
    case VT_NULL:
        out.Release();
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

DISPID CDispatchMembers::AddProperty(LPCWSTR name, GetHandler get, PutHandler put, UINT minIndex,
                                     UINT maxIndex)
{
    // With no method handler the member is a property. A maxIndex below minIndex is raised to it,
    // so (2, 0) becomes 2 to 2.
    return Add({name, DISPID_UNKNOWN, std::move(get), std::move(put), nullptr, minIndex,
                maxIndex < minIndex ? minIndex : maxIndex});
}

DISPID CDispatchMembers::AddMethod(LPCWSTR name, MethodHandler call, UINT minArgs, UINT maxArgs)
{
    return Add({name, DISPID_UNKNOWN, nullptr, nullptr, std::move(call), minArgs,
                maxArgs < minArgs ? minArgs : maxArgs});
}

DISPID CDispatchMembers::Add(Member member)
{
    // Names compare without regard to case, so registering "Subject" after "subject" replaces that
    // member but keeps its DISPID, which callers may already hold.
    if (Member* existing = Find(member.name.c_str()))
    {
        member.id = existing->id;
        *existing = std::move(member);
        return existing->id;
    }
    // New members take increasing ids from m_nextId; push_back may move the table, which is why
    // DispInvoke invokes a copy.
    member.id = m_nextId++;
    m_members.push_back(std::move(member));
    return m_members.back().id;
}

DISPID CDispatchMembers::FindMember(LPCWSTR name) const
{
    const Member* member = Find(name);
    return member ? member->id : DISPID_UNKNOWN;
}

std::vector<std::wstring> CDispatchMembers::MemberNames() const
{
    std::vector<std::wstring> names;
    for (const Member& member : m_members)
        names.push_back(member.name);
    return names;
}

CDispatchMembers::Member* CDispatchMembers::Find(DISPID id)
{
    for (Member& member : m_members)
        if (member.id == id)
            return &member;
    return nullptr;
}

CDispatchMembers::Member* CDispatchMembers::Find(LPCWSTR name)
{
    return const_cast<Member*>(static_cast<const CDispatchMembers*>(this)->Find(name));
}

const CDispatchMembers::Member* CDispatchMembers::Find(LPCWSTR name) const
{
    if (!name)
        return nullptr;
    for (const Member& member : m_members)
        if (::CompareStringOrdinal(member.name.c_str(), -1, name, -1, TRUE) == CSTR_EQUAL)
            return &member;
    return nullptr;
}

HRESULT CDispatchMembers::Raise(HRESULT scode, LPCWSTR description)
{
    // The text is kept for Report, which puts it into the EXCEPINFO of the failing call;
    // DispInvoke clears it before each call.
    m_errorText = description ? description : L"";
    return scode;
}

HRESULT CDispatchMembers::DispGetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, DISPID* ids) const
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!names || !ids)
        return E_POINTER;
    if (count == 0)
        return S_OK;
    // Named arguments are not offered, so only the member name can be known.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    // Only a lone name can succeed: with a count of 2, a member name plus one argument name,
    // ids[0] is filled but DISP_E_UNKNOWNNAME is returned.
    ids[0] = FindMember(names[0]);
    return ids[0] != DISPID_UNKNOWN && count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT CDispatchMembers::DispInvoke(DISPID id, REFIID iid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* argumentError)
{
    if (!IsEqualIID(iid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    HRESULT hr = CheckCallable();
    if (FAILED(hr))
        return hr;
    Member* member = Find(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    hr = CheckMemberCall(member->name, flags);
    if (FAILED(hr))
        return hr;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // A null DISPPARAMS is treated as a call with no arguments.
    DISPPARAMS& call = params ? *params : none;
    if (call.cArgs && !call.rgvarg)
        return E_INVALIDARG;
    m_errorText.clear();
    // A copy: a handler may register members and so move the table.
    Member target = *member;
    hr = AtlGuardedCall([&] { return InvokeMember(target, flags, call, result, argumentError); });
    // Report decides whether a failure comes back as it is or as DISP_E_EXCEPTION with details.
    return Report(hr, exception);
}

HRESULT CDispatchMembers::InvokeMember(Member& member, WORD flags, DISPPARAMS& params, VARIANT* result,
                                       UINT* argumentError)
{
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (put)
    {
        // A put needs exactly one named argument, DISPID_PROPERTYPUT, and at least the value
        // itself, which sits in rgvarg[0].
        if (params.cNamedArgs != 1 || !params.rgdispidNamedArgs ||
            params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params.cArgs < 1)
            return DISP_E_PARAMNOTFOUND;
        if (!member.put)
            return DISP_E_MEMBERNOTFOUND;
    }
    else
    {
        if (params.cNamedArgs)
            return DISP_E_NONAMEDARGS;
        // A method answers only when DISPATCH_METHOD is set and a property only when
        // DISPATCH_PROPERTYGET is; a caller sending both flags reaches either kind.
        const bool wanted = member.call ? (flags & DISPATCH_METHOD) : (flags & DISPATCH_PROPERTYGET);
        if (!wanted || (!member.call && !member.get))
            return DISP_E_MEMBERNOTFOUND;
    }

    // Positional arguments are stored last to first, after the named (put) value.
    std::vector<VARIANT*> positional;
    // Skips the named slots at the front of rgvarg: with cArgs 3 and one named put value,
    // positional holds rgvarg[2] then rgvarg[1], in natural order.
    for (UINT i = params.cArgs; i > params.cNamedArgs; --i)
        positional.push_back(&params.rgvarg[i - 1]);
    // Trailing "missing" arguments count as not passed.
    while (!positional.empty() && IsMissing(Follow(positional.back())))
        positional.pop_back();
    // Counted after trailing omissions are dropped, so three arguments whose last is missing still
    // pass a maxArgs of 2.
    if (positional.size() > member.maxArgs)
        return DISP_E_BADPARAMCOUNT;
    CDispCallArgs args(positional);
    for (UINT i = 0; i < member.minArgs; ++i)
    {
        // A missing required argument among those passed is PARAMNOTOPTIONAL; one past the end
        // means too few arguments.
        if (!args.Has(i))
            return i < args.Count() ? DISP_E_PARAMNOTOPTIONAL : DISP_E_BADPARAMCOUNT;
    }

    CComVariant value;
    HRESULT hr;
    if (put)
        hr = member.put(args, *Follow(&params.rgvarg[0]));
    else if (member.call)
        hr = member.call(args, value);
    else
        hr = member.get(args, value);

    if (FAILED(hr))
    {
        if (argumentError && args.BadIndex() >= 0)
            *argumentError = params.cArgs - 1 - static_cast<UINT>(args.BadIndex());
        return hr;
    }
    if (result)
    {
        ::VariantInit(result);
        // Detach moves the value into result without copying, leaving value empty.
        value.Detach(result);
    }
    return hr;
}

HRESULT CDispatchMembers::Report(HRESULT hr, EXCEPINFO* exception)
{
    // Argument and member errors come back as they are; every other failure is raised the way
    // an automation object does it, as an exception carrying its scode.
    if (SUCCEEDED(hr) || IsDispatchFacility(hr) || !exception)
        return hr;
    // All fields are zeroed first; source and description are newly allocated BSTRs for the caller
    // of Invoke to free.
    ZeroMemory(exception, sizeof(*exception));
    exception->scode = hr;
    exception->bstrSource = ::SysAllocString(L"Simulated calendar host");
    exception->bstrDescription =
        ::SysAllocString(m_errorText.empty() ? L"The operation failed." : m_errorText.c_str());
    return DISP_E_EXCEPTION;
}

HRESULT FireWithCancel(CConnectionPoint& point, DISPID id, std::initializer_list<CComVariant> leading,
                       bool& cancelled)
{
    VARIANT_BOOL cancel = VARIANT_FALSE;
    std::vector<CComVariant> args(leading);
    CComVariant cancelArgument;
    // The cancel flag goes by reference as the last argument, after the leading ones, so that
    // sinks can set it. cancelled is read once Fire returns, whatever its result.
    V_VT(&cancelArgument) = VT_BOOL | VT_BYREF;
    V_BOOLREF(&cancelArgument) = &cancel;
    args.push_back(cancelArgument);
    const HRESULT hr = point.Fire(id, args.data(), static_cast<UINT>(args.size()));
    cancelled = cancel != VARIANT_FALSE;
    return hr;
}

} // namespace simhost
