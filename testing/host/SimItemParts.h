// The parts of an item: recipients with their address entries, user properties, attachments.
#pragma once

#include "testing/host/SimCollection.h"

namespace simhost
{

class CSimItem;
class CSimUserProperties;
class CSimAttachments;

// AddressEntry: Name, Address, Type ("SMTP" or "EX"), AddressEntryUserType, GetExchangeUser().
class CSimAddressEntry : public CSimObject
{
public:
    void Setup() override;
    // An "EX" entry's user: Name, Address, PrimarySmtpAddress; null for other entries.
    void SetExchangeUser(CSimObject* user) { m_exchangeUser = user; }
    CSimObject* ExchangeUser() const { return m_exchangeUser; }

private:
    CSimObject* m_exchangeUser = nullptr;
};

// Recipient: Name, Address, Type (1 required, 2 optional, 3 resource), Sendable, Resolved,
// AddressEntry, Resolve(), Delete().
class CSimRecipient : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimItem* item, const std::wstring& name, const std::wstring& address, long type,
              const std::wstring& entryType);
    CSimAddressEntry* AddressEntry() const { return m_entry; }

private:
    CSimItem* m_item = nullptr;
    CSimAddressEntry* m_entry = nullptr;
};

// Recipients: Count, Item(i), Add(Name), Remove(i), ResolveAll().
class CSimRecipients : public CSimCollection
{
public:
    void Setup() override;
    void SetItem(CSimItem* item) { m_item = item; }

private:
    CSimItem* m_item = nullptr;
};

// UserProperty: Name, Type, Value, Delete().
class CSimUserProperty : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimUserProperties* owner, const std::wstring& name, long type);

private:
    CSimUserProperties* m_owner = nullptr;
};

// UserProperties: Count, Item(i or name), Add(Name, Type, AddToFolderFields, DisplayFormat),
// Find(Name, Custom) (Nothing when absent), Remove(i).
class CSimUserProperties : public CSimCollection
{
public:
    void Setup() override;
    void SetItem(CSimItem* item) { m_item = item; }
    // Host-side: adds (or replaces the value of) a property.
    CSimUserProperty* Set(const std::wstring& name, const CComVariant& value);
    CSimUserProperty* Find(const std::wstring& name) const;
    void Remove(CSimUserProperty* property);

private:
    CSimUserProperty* Add(const std::wstring& name, long type);

    CSimItem* m_item = nullptr;
};

// Attachment: DisplayName, FileName, Position, Type, Index, Delete().
class CSimAttachment : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimAttachments* owner, const std::wstring& name, long position);

private:
    CSimAttachments* m_owner = nullptr;
};

// Attachments: Count, Item(i), Add(Source, Type, Position, DisplayName), Remove(i).
class CSimAttachments : public CSimCollection
{
public:
    void Setup() override;
    void SetItem(CSimItem* item) { m_item = item; }
    CSimAttachment* Add(const std::wstring& source, long position, const std::wstring& displayName);

private:
    CSimItem* m_item = nullptr;
};

} // namespace simhost
