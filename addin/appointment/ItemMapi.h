// Reaching Extended MAPI from the host's object model: an item's message (its MAPIOBJECT) and the
// tags of named properties.
#pragma once

#include "platform/atl/Atl.h"
#include "platform/host/HostMapi.h"

// The item's MAPIOBJECT queried for `iid` (hostmapi::kIidMapiProp, kIidMessage). E_POINTER for a
// null item or out argument; the object model's failure when MAPIOBJECT cannot be read;
// E_NOINTERFACE when it holds nothing.
HRESULT GetItemMapiObject(IDispatch* item, const IID& iid, void** out);

// The tag of a named property of `prop` with its type bits set to `type`. `name` null: the numeric
// `id` names it. MAPI_E_NOT_FOUND when the name has no identifier (and `create` is false).
HRESULT GetNamedPropertyTag(IMAPIProp* prop, const GUID& set, const wchar_t* name, LONG id, bool create,
                            ULONG type, ULONG& tag);
