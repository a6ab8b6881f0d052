// An item's message: what the item's MAPIOBJECT hands out. It keeps the item's MAPI properties
// (PR_STORE_ENTRYID from the start, the store's entry identifier) and its named properties, whose
// identifiers the session gives out per name.
//
// What it answers (IMessage, IMAPIProp; anything else: MAPI_E_NO_SUPPORT):
// - GetIDsFromNames: identifiers of names in any property set, by string or number; MAPI_CREATE
//   gives a name without one an identifier, without it such a name comes back as PT_ERROR (and
//   the call MAPI_W_ERRORS_RETURNED). The tags carry PT_UNSPECIFIED.
// - GetProps (a missing tag as PT_ERROR, MAPI_W_ERRORS_RETURNED), SetProps, DeleteProps.
// - OpenProperty with IID_IStream: without MAPI_CREATE a missing property fails with
//   MAPI_E_NOT_FOUND; MAPI_CREATE starts from an empty value; writing needs MAPI_MODIFY (or
//   STGM_READWRITE/STGM_WRITE). The stream reads and writes the value's bytes (PT_UNICODE:
//   UTF-16LE without terminator) and answers Read, Write, Seek, SetSize, Stat and Commit; what
//   was written reaches the property at Commit, so a stream released without it changes nothing.
// - SaveChanges, GetRecipientTable (one row per recipient of the item: PR_DISPLAY_NAME_W,
//   PR_EMAIL_ADDRESS_W, PR_SMTP_ADDRESS_W for SMTP entries, PR_RECIPIENT_TYPE: required MAPI_TO,
//   optional MAPI_CC, resources MAPI_BCC).
// Once the item is gone every call fails with MAPI_E_NETWORK_ERROR.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "testing/host/SimMapi.h"

namespace simhost
{

class CSimItem;

class CSimMapiMessage : public CComObjectRootEx<CComSingleThreadModel>, public CSimMessageBase
{
public:
    BEGIN_COM_MAP(CSimMapiMessage)
    COM_INTERFACE_ENTRY_IID(hostmapi::kIidMessage, IMessage)
    COM_INTERFACE_ENTRY_IID(hostmapi::kIidMapiProp, IMessage)
    END_COM_MAP()

    static CComPtr<CComObject<CSimMapiMessage>> Make(CSimItem* item);
    // The item is going away.
    void Disconnect() { m_item = nullptr; }

    // Host side: the properties as they stand.
    const SimMapiValue* Property(ULONG tag) const;
    void SetProperty(const SimMapiValue& value);
    void RemoveProperty(ULONG tag);
    // The tag of a named property (its type bits from `type`); 0 when the name has no identifier.
    ULONG NamedTag(const GUID& set, const std::wstring& name, ULONG type, LONG id = 0) const;
    // A PS_PUBLIC_STRINGS text property by name; null when the message does not hold it.
    const SimMapiValue* NamedText(const std::wstring& name) const;
    void SetNamedText(const std::wstring& name, const std::wstring& text);
    // Every PS_PUBLIC_STRINGS text property the message holds, by name, in the order first set.
    std::vector<std::pair<std::wstring, std::wstring>> NamedTexts() const;
    void SetNamedValue(const GUID& set, LONG id, const std::wstring& name, SimMapiValue value);

    // What callers did, one line per call: "GetIDsFromNames mapi_ovInfo create",
    // "GetIDsFromNames #23", "GetProps", "SetProps", "DeleteProps", "OpenProperty 8500001F write",
    // "OpenProperty 8500001F read", "Read 1022", "Write 24", "Commit", "Stat", "SaveChanges 2",
    // "GetRecipientTable".
    std::vector<std::wstring>& Calls() { return m_calls; }
    size_t CountCalls(const std::wstring& prefix) const;
    // For the stream: stores what was written.
    void StoreStreamValue(ULONG tag, const std::vector<BYTE>& bytes);

    STDMETHOD(SaveChanges)(ULONG flags) override;
    STDMETHOD(GetProps)(LPSPropTagArray tags, ULONG flags, ULONG* count, LPSPropValue* values) override;
    STDMETHOD(OpenProperty)
    (ULONG tag, LPCIID iid, ULONG interfaceOptions, ULONG flags, LPUNKNOWN* object) override;
    STDMETHOD(SetProps)(ULONG count, LPSPropValue values, LPSPropProblemArray* problems) override;
    STDMETHOD(DeleteProps)(LPSPropTagArray tags, LPSPropProblemArray* problems) override;
    STDMETHOD(GetIDsFromNames)(ULONG count, LPMAPINAMEID* names, ULONG flags, LPSPropTagArray* tags) override;
    STDMETHOD(GetRecipientTable)(ULONG flags, LPMAPITABLE* table) override;

private:
    CSimMapiSession* Session() const;
    SimMapiValue* Find(ULONG propertyId);

    CSimItem* m_item = nullptr;
    SimMapiRow m_properties;
    std::vector<std::wstring> m_calls;
};

} // namespace simhost
