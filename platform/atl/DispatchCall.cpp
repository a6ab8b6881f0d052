// Late-bound IDispatch calls by name.
#include "platform/atl/DispatchCall.h"

#include "platform/atl/ComPtr.h"
#include "platform/atl/HResultGuard.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Frees what an exception report holds and turns it into one HRESULT.
HRESULT FromException(EXCEPINFO& info) noexcept
{
    // The deferred fill-in runs first so the strings it may produce are freed too; an exception
    // reported only by wCode has scode 0 and is answered as DISP_E_EXCEPTION.
    if (info.pfnDeferredFillIn)
        info.pfnDeferredFillIn(&info);
    ::SysFreeString(info.bstrSource);
    ::SysFreeString(info.bstrDescription);
    ::SysFreeString(info.bstrHelpFile);
    return FAILED(info.scode) ? info.scode : DISP_E_EXCEPTION;
}

// Up to this many arguments are reversed into a stack array; more go into a heap vector.
constexpr UINT kArgumentsOnStack = 8;

HRESULT Invoke(IDispatch* object, DISPID id, WORD flags, const VARIANT* args, UINT argCount,
               VARIANT* result) noexcept
{
    if (!object)
        return E_POINTER;
    // A count without an array is refused, while zero arguments with a null array are accepted.
    if (argCount && !args)
        return E_INVALIDARG;
    return AtlGuardedCall([&] {
        // The callee reads its arguments last to first; a few fit on the stack (shallow copies: the
        // caller keeps owning them).
        VARIANT few[kArgumentsOnStack];
        std::vector<VARIANT> many;
        VARIANT* reversed = few;
        if (argCount > kArgumentsOnStack)
        {
            many.resize(argCount);
            reversed = many.data();
        }
        // Natural order {a, b, c} becomes rgvarg {c, b, a}.
        std::reverse_copy(args, args + argCount, reversed);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params = {argCount ? reversed : nullptr, nullptr, argCount, 0};
        // A property put must name its value DISPID_PROPERTYPUT; the value is the last natural
        // argument, so it sits at rgvarg[0], which the named argument refers to. For Item(1) = x,
        // args {1, x} become {x, 1}.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF))
        {
            params.rgdispidNamedArgs = &named;
            params.cNamedArgs = 1;
        }
        if (result)
        {
            // Clearing the result before the call releases its former content; if clearing fails,
            // the object is not called.
            HRESULT hr = ::VariantClear(result);
            if (FAILED(hr))
                return hr;
        }
        // Zeroed so that FromException sees null strings and no fill-in function when the object
        // fills in nothing.
        EXCEPINFO exception = {};
        UINT argumentError = 0;
        HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, &exception,
                                    &argumentError);
        if (hr == DISP_E_EXCEPTION)
            return FromException(exception);
        return hr;
    });
}

constexpr WORD kGetFlags = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
} // namespace

HRESULT DispGetIdOfName(IDispatch* object, LPCOLESTR name, DISPID* id) noexcept
{
    if (!object || !name || !id)
        return E_POINTER;
    // GetIDsOfNames takes a non-const name array, hence the cast.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

HRESULT DispInvokeId(IDispatch* object, DISPID id, WORD flags, const VARIANT* args, UINT argCount,
                     VARIANT* result) noexcept
{
    return Invoke(object, id, flags, args, argCount, result);
}

HRESULT DispInvokeName(IDispatch* object, LPCOLESTR name, WORD flags, const VARIANT* args, UINT argCount,
                       VARIANT* result) noexcept
{
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = DispGetIdOfName(object, name, &id);
    if (FAILED(hr))
        return hr;
    return Invoke(object, id, flags, args, argCount, result);
}

HRESULT DispGetProperty(IDispatch* object, LPCOLESTR name, VARIANT* result) noexcept
{
    if (!result)
        return E_POINTER;
    return DispInvokeName(object, name, kGetFlags, nullptr, 0, result);
}

HRESULT DispGetIndexedProperty(IDispatch* object, LPCOLESTR name, const VARIANT& index,
                               VARIANT* result) noexcept
{
    if (!result)
        return E_POINTER;
    return DispInvokeName(object, name, kGetFlags, &index, 1, result);
}

HRESULT DispPutProperty(IDispatch* object, LPCOLESTR name, const VARIANT& value) noexcept
{
    return DispInvokeName(object, name, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

HRESULT DispPutPropertyRef(IDispatch* object, LPCOLESTR name, const VARIANT& value) noexcept
{
    return DispInvokeName(object, name, DISPATCH_PROPERTYPUTREF, &value, 1, nullptr);
}

HRESULT DispCallMethod(IDispatch* object, LPCOLESTR name, std::initializer_list<CComVariant> args,
                       VARIANT* result) noexcept
{
    // An empty list passes a null array with a count of zero.
    return DispInvokeName(object, name, kGetFlags, args.size() ? args.begin() : nullptr,
                          static_cast<UINT>(args.size()), result);
}

HRESULT DispGetDispatch(IDispatch* object, LPCOLESTR name, IDispatch** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    CComVariant value;
    HRESULT hr = DispGetProperty(object, name, &value);
    if (FAILED(hr))
        return hr;
    if (V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_NULL)
        return E_NOINTERFACE;
    // A VT_UNKNOWN holding null falls through to the VT_DISPATCH test and is answered
    // DISP_E_TYPEMISMATCH; a non-null one is asked for IDispatch, and *out stays null when it has
    // none.
    if (V_VT(&value) == VT_UNKNOWN && V_UNKNOWN(&value))
        return V_UNKNOWN(&value)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    if (V_VT(&value) != VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;
    if (!V_DISPATCH(&value))
        return E_NOINTERFACE;
    *out = V_DISPATCH(&value);
    V_VT(&value) = VT_EMPTY; // ownership moved to *out
    return S_OK;
}

HRESULT DispGetPath(IDispatch* root, LPCOLESTR path, VARIANT* result) noexcept
{
    if (!root || !path || !result)
        return E_POINTER;
    // Guarded because the path string and each segment copy allocate. For "A.B.C", A and B are
    // fetched as objects and C's value goes to result; an empty segment, as in "A..B", ".A" or
    // "A.", answers E_INVALIDARG.
    return AtlGuardedCall([&] {
        const std::wstring text(path);
        CComPtr<IDispatch> current(root);
        size_t start = 0;
        for (;;)
        {
            const size_t dot = text.find(L'.', start);
            const std::wstring name =
                text.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start);
            if (name.empty())
                return E_INVALIDARG;
            if (dot == std::wstring::npos)
                return DispGetProperty(current, name.c_str(), result);
            CComPtr<IDispatch> next;
            HRESULT hr = DispGetDispatch(current, name.c_str(), &next);
            if (FAILED(hr))
                return hr;
            // Each step replaces the current object, so only the object being queried is held
            // across the loop.
            current = next;
            start = dot + 1;
        }
    });
}
