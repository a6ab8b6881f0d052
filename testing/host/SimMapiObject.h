// What an item's or the session's MAPIOBJECT property hands out. For now a bare object
// that answers IUnknown only; the message and session interfaces come later.
#pragma once

#include "platform/atl/Atl.h"

namespace simhost
{

class CSimMapiObject : public CComObjectRootEx<CComSingleThreadModel>, public IUnknown
{
public:
    BEGIN_COM_MAP(CSimMapiObject)
    COM_INTERFACE_ENTRY(IUnknown)
    END_COM_MAP()

    static CComPtr<IUnknown> Make()
    {
        CComObject<CSimMapiObject>* object = nullptr;
        CComPtr<IUnknown> made;
        if (SUCCEEDED(CComObject<CSimMapiObject>::CreateInstance(&object)))
            made = static_cast<IUnknown*>(object);
        return made;
    }
};

} // namespace simhost
