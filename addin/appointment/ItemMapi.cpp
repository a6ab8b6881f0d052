// Extended MAPI behind the host's object model.
#include "addin/appointment/ItemMapi.h"

using namespace hostmapi;

namespace
{
// Reads the item's MAPIOBJECT property by late-bound dispatch and queries the object it holds for
// the asked interface.
HRESULT QueryMapiObject(IDispatch* owner, const IID& iid, void** out)
{
    CComVariant object;
    HRESULT hr = DispGetProperty(owner, L"MAPIOBJECT", &object);
    if (FAILED(hr))
        return hr;
    // VT_DISPATCH is accepted because an IDispatch pointer is also an IUnknown, so V_UNKNOWN reads
    // the same pointer; any other type, or a null pointer, gives E_NOINTERFACE.
    if ((V_VT(&object) != VT_UNKNOWN && V_VT(&object) != VT_DISPATCH) || !V_UNKNOWN(&object))
        return E_NOINTERFACE;
    return V_UNKNOWN(&object)->QueryInterface(iid, out);
}
} // namespace

HRESULT GetItemMapiObject(IDispatch* item, const IID& iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // The output is cleared before the item is checked, so a null item still leaves it null.
    if (!item)
        return E_POINTER;
    return QueryMapiObject(item, iid, out);
}

HRESULT GetNamedPropertyTag(IMAPIProp* prop, const GUID& set, const wchar_t* name, LONG id, bool create,
                            ULONG type, ULONG& tag)
{
    if (!prop)
        return E_POINTER;
    // Copied because MAPINAMEID takes a non-const GUID pointer.
    GUID propertySet = set;
    MAPINAMEID nameId = {};
    nameId.lpguid = &propertySet;
    if (name)
    {
        nameId.ulKind = MNID_STRING;
        nameId.Kind.lpwstrName = const_cast<LPWSTR>(name);
    }
    else
    {
        nameId.ulKind = MNID_ID;
        nameId.Kind.lID = id;
    }
    LPMAPINAMEID names[] = {&nameId};
    LPSPropTagArray tags = nullptr;
    HRESULT hr = prop->GetIDsFromNames(1, names, create ? MAPI_CREATE : 0, &tags);
    // The returned array is taken into CMapiBuffer right after the call, before any early return.
    CMapiBuffer<SPropTagArray> owned(tags);
    if (FAILED(hr))
        return hr;
    // A name that has no identifier comes back with PT_ERROR as its type, which is reported as
    // MAPI_E_NOT_FOUND.
    if (!tags || tags->cValues < 1 || PROP_TYPE(tags->aulPropTag[0]) == PT_ERROR)
        return MAPI_E_NOT_FOUND;
    // Only the identifier is kept and the caller's type is put on it: identifier 0x8123 with
    // PT_UNICODE (0x001F) gives 0x8123001F.
    tag = PROP_TAG(type, PROP_ID(tags->aulPropTag[0]));
    return S_OK;
}
