// Application, namespace, language settings and time zones of the simulated host.
#include "testing/host/SimHost.h"

#include "support/Log.h"
#include "testing/host/SimMapi.h"

namespace simhost
{

// The members look the host's objects up each time they are called, so a script sees the current
// session, windows and options rather than a copy made at setup.
void CSimApplication::Setup()
{
    AnswerInterface(IID_Application);
    OfferEventPoint(m_events);
    CSimHost* host = m_host;
    AddValue(L"Version", CComVariant(host->Options().version.c_str()), false);
    AddValue(L"Name", CComVariant(host->Options().name.c_str()), false);
    AddObject(L"Application", [this] { return GetDispatch(); });
    AddObject(L"Session", [host] { return host->Session()->GetDispatch(); });
    AddObject(L"Explorers", [host] { return host->Explorers()->GetDispatch(); });
    AddObject(L"Inspectors", [host] { return host->Inspectors()->GetDispatch(); });
    AddMethod(
        L"GetNamespace",
        [this, host](CDispCallArgs& args, CComVariant& out) {
            std::wstring type;
            HRESULT hr = args.ToText(0, type);
            if (FAILED(hr))
                return hr;
            // The namespace type is compared ordinally without regard to case, so "mapi" also
            // works; any other type raises E_INVALIDARG.
            if (::CompareStringOrdinal(type.c_str(), -1, L"MAPI", -1, TRUE) != CSTR_EQUAL)
                return Raise(E_INVALIDARG, L"The namespace type is not supported.");
            SetResult(out, host->Session());
            return S_OK;
        },
        1, 1);
    AddMethod(L"ActiveExplorer", [host](CDispCallArgs&, CComVariant& out) {
        SetResult(out, host->ActiveExplorer());
        return S_OK;
    });
    AddMethod(L"ActiveInspector", [host](CDispCallArgs&, CComVariant& out) {
        SetResult(out, host->ActiveInspector());
        return S_OK;
    });
    AddMethod(
        L"CreateItem",
        [this, host](CDispCallArgs& args, CComVariant& out) {
            LONG type = 0;
            HRESULT hr = args.ToLong(0, type);
            if (FAILED(hr))
                return hr;
            // Only the appointment and mail item types are created; any other number raises
            // E_INVALIDARG.
            if (type == olAppointmentItem)
                SetResult(out, host->CreateAppointment());
            else if (type == olMailItem)
                SetResult(out, host->CreateMail());
            else
                return Raise(E_INVALIDARG, L"This kind of item is not supported.");
            return S_OK;
        },
        1, 1);

    m_languageSettings = host->Create<CSimObject>(L"LanguageSettings");
    m_languageSettings->AddProperty(
        L"LanguageID",
        [host](CDispCallArgs& args, CComVariant& out) {
            LONG which = 0;
            HRESULT hr = args.ToLong(0, which);
            if (FAILED(hr))
                return hr;
            // Only the UI selector reads the configured language; every other selector gets the
            // same fixed value.
            out = which == msoLanguageIDUI ? host->Options().uiLanguage : 0x0409L;
            return S_OK;
        },
        nullptr, 1, 1);
    AddObject(L"LanguageSettings", [this] { return m_languageSettings->GetDispatch(); });

    // TimeZones: Item(ID) (the base collection matches Name, which is the ID here), CurrentTimeZone.
    m_timeZones = host->Create<CSimCollection>(L"TimeZones");
    m_timeZones->AddProperty(
        L"Item",
        [host](CDispCallArgs& args, CComVariant& out) {
            std::wstring id;
            HRESULT hr = args.ToText(0, id);
            if (FAILED(hr))
                return hr;
            SetResult(out, host->TimeZone(id));
            return S_OK;
        },
        nullptr, 1, 1);
    // Gives a null dispatch when the host has no zone for the configured ID.
    m_timeZones->AddObject(L"CurrentTimeZone", [host]() -> IDispatch* {
        CSimTimeZone* zone = host->TimeZone(host->Options().timeZoneId);
        return zone ? zone->GetDispatch() : nullptr;
    });
    AddObject(L"TimeZones", [this] { return m_timeZones->GetDispatch(); });
}

HRESULT CSimApplication::FireReminder(CSimObject* item)
{
    CAutoFunTrace trace(L"CSimApplication::FireReminder");
    // The reminder is journaled before the event fires, so it appears ahead of the calls the
    // add-in's handler makes.
    m_host->Note(L"Reminder " + item->Label());
    return m_events.Fire(dispid::Reminder, {CComVariant(item->GetDispatch())});
}

void CSimNamespace::Setup()
{
    CSimHost* host = m_host;
    // The namespace makes its MAPI session once, at setup; MAPIOBJECT and MapiSession hand out
    // this same session.
    m_session = CSimMapiSession::Make(host);
    AddValue(L"Type", CComVariant(L"MAPI"), false);
    AddObject(L"Application", [host] { return host->Application()->GetDispatch(); });
    AddObject(L"Session", [this] { return GetDispatch(); });
    AddProperty(L"MAPIOBJECT", [this](CDispCallArgs&, CComVariant& out) {
        // The session is cast first to IMAPISession to pick that base, then to IUnknown, which is
        // what the variant holds.
        out = static_cast<IUnknown*>(static_cast<IMAPISession*>(m_session));
        return S_OK;
    });
    m_currentUser = host->Create<CSimRecipient>(L"Recipient");
    // The current user is a required recipient with the SMTP address type, built from the host's
    // user name and address.
    m_currentUser->Init(nullptr, host->Options().userName, host->Options().userAddress, olRequired, L"SMTP");
    AddObject(L"CurrentUser", [this] { return m_currentUser->GetDispatch(); });
    AddMethod(
        L"GetDefaultFolder",
        [this, host](CDispCallArgs& args, CComVariant& out) {
            LONG which = 0;
            HRESULT hr = args.ToLong(0, which);
            if (FAILED(hr))
                return hr;
            // Unknown folder numbers give a null folder, which is raised as E_INVALIDARG.
            CSimFolder* folder = host->Folder(which);
            if (!folder)
                return Raise(E_INVALIDARG, L"The folder does not exist.");
            SetResult(out, folder);
            return S_OK;
        },
        1, 1);
}

void CSimNamespace::Shutdown()
{
    // The session is disconnected before this reference is dropped, because the add-in may still
    // hold the session or objects made from it.
    if (m_session)
        m_session->Disconnect();
    m_session.Release();
    CSimObject::Shutdown();
}

void CSimTimeZone::Setup()
{
    // Both values start as empty text.
    AddValue(L"ID", CComVariant(L""), false);
    AddValue(L"Name", CComVariant(L""), false);
}

} // namespace simhost
