// The application object, its session (namespace), language settings and time zones.
#pragma once

#include "testing/host/SimCollection.h"
#include "testing/host/SimMapi.h"

namespace simhost
{

class CSimRecipient;

// Application: Version, Name, Session, GetNamespace("MAPI"), Explorers, Inspectors,
// ActiveExplorer(), ActiveInspector(), CreateItem(type), LanguageSettings, TimeZones;
// events ApplicationEvents_11.
class CSimApplication : public CSimObject
{
public:
    void Setup() override;
    // Fires Reminder(item).
    HRESULT FireReminder(CSimObject* item);

private:
    CConnectionPoint m_events{this, DIID_ApplicationEvents_11};
    CSimObject* m_languageSettings = nullptr;
    CSimCollection* m_timeZones = nullptr;
};

// The MAPI namespace: Type, CurrentUser, GetDefaultFolder(n), MAPIOBJECT (the MAPI session).
class CSimNamespace : public CSimObject
{
public:
    void Setup() override;
    void Shutdown() override;
    CSimRecipient* CurrentUser() const { return m_currentUser; }
    CSimMapiSession* MapiSession() const { return m_session; }

private:
    CSimRecipient* m_currentUser = nullptr;
    CComPtr<CComObject<CSimMapiSession>> m_session;
};

// A time zone: ID (the system's time-zone key name), Name.
class CSimTimeZone : public CSimObject
{
public:
    void Setup() override;
};

} // namespace simhost
