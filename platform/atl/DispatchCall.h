// Late-bound calls into an object model by member name through IDispatch: property get
// and put, method calls, indexed properties (Item(1)) and dotted property paths.
//
// Arguments are given in their natural order. A result VARIANT must hold a valid value
// (a CComVariant, or one passed through VariantInit); its former content is released.
// Gets and calls are made with DISPATCH_METHOD | DISPATCH_PROPERTYGET, as script hosts
// do, so a member declared either way answers. Nothing throws; the results are the
// object's HRESULTs, with an exception raised by the object reported as its scode
// (DISP_E_EXCEPTION when it gave none), E_POINTER for a null object or name.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <initializer_list>

#include "platform/atl/ComVariant.h"

HRESULT DispGetIdOfName(IDispatch* object, LPCOLESTR name, DISPID* id) noexcept;
HRESULT DispInvokeId(IDispatch* object, DISPID id, WORD flags, const VARIANT* args, UINT argCount,
                     VARIANT* result) noexcept;
HRESULT DispInvokeName(IDispatch* object, LPCOLESTR name, WORD flags, const VARIANT* args, UINT argCount,
                       VARIANT* result) noexcept;

HRESULT DispGetProperty(IDispatch* object, LPCOLESTR name, VARIANT* result) noexcept;
// A property with one index argument, e.g. Item(1) of a collection.
HRESULT DispGetIndexedProperty(IDispatch* object, LPCOLESTR name, const VARIANT& index,
                               VARIANT* result) noexcept;
HRESULT DispPutProperty(IDispatch* object, LPCOLESTR name, const VARIANT& value) noexcept;
// Assigns an object reference (DISPATCH_PROPERTYPUTREF).
HRESULT DispPutPropertyRef(IDispatch* object, LPCOLESTR name, const VARIANT& value) noexcept;
// `result` may be null when the caller does not want it.
HRESULT DispCallMethod(IDispatch* object, LPCOLESTR name, std::initializer_list<CComVariant> args = {},
                       VARIANT* result = nullptr) noexcept;

// The object held by a property; DISP_E_TYPEMISMATCH when it holds something else, and
// E_NOINTERFACE (with *out null) when it is empty or null.
HRESULT DispGetDispatch(IDispatch* object, LPCOLESTR name, IDispatch** out) noexcept;
// Follows "A.B.C" from `root` by property gets; every step but the last must be an object.
HRESULT DispGetPath(IDispatch* root, LPCOLESTR path, VARIANT* result) noexcept;
