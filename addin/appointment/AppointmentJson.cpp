// The appointment service's JSON texts: the appointment's data, the mailbox owner's addresses,
// the rooms and the invitees.
#include "addin/appointment/AppointmentService.h"

#include <algorithm>
#include <cstdint>

#include <json/value.h>

#include "addin/core/ItemValues.h"
#include "addin/core/TimeHelpers.h"
#include "records/JsonText.h"
#include "support/Log.h"

namespace
{
// Recipient Type value that IsResource takes as a resource; such recipients feed GetMeetingRooms
// and are left out of GetInvitees.
constexpr LONG kResourceRecipient = 3;
// RecurrenceState value that GetApptInfo reports as "recurrence": true, the same value
// RecurrenceStateName calls "master".
constexpr LONG kSeriesMaster = 1;
// get_Owner writes at most this many addresses: with 35 found, only the first 30 in GetOwner's
// order are kept.
constexpr size_t kMaxOwnerAddresses = 30;

// Gives null for any state outside 0 to 3, and GetApptInfo then leaves "recurrenceState" out of
// the JSON altogether.
const char* RecurrenceStateName(LONG state)
{
    switch (state)
    {
    case 0:
        return "notRecurring";
    case 1:
        return "master";
    case 2:
        return "occurrence";
    case 3:
        return "exception";
    default:
        return nullptr;
    }
}

// The item's start (local wall-clock time) as UTC unix seconds in decimal, by the computer's zone
// with the daylight bias of that date.
std::string StartTimeText(DATE localStart)
{
    DATE utc = localStart;
    LocalDateToUtc(&utc, nullptr);
    int64_t seconds = 0;
    // DATE counts days; DateToUnixTime turns the converted UTC date into whole seconds, which
    // Int64ToString writes as decimal text.
    DateToUnixTime(&utc, &seconds);
    CMyString text;
    Int64ToString(seconds, text);
    return text.ToUtf8();
}

CMyString StartTimeZoneId(IDispatch* item)
{
    CComPtr<IDispatch> zone;
    // Without an item, a StartTimeZone object or a readable ID, the identifier is empty and
    // GetApptInfo writes an empty "timezone".
    if (!item || FAILED(DispGetDispatch(item, L"StartTimeZone", &zone)) || !zone)
        return CMyString();
    return ReadItemText(zone, L"ID");
}

// The item's recipients and how many there are; 0 without.
LONG RecipientsOf(IDispatch* item, CComPtr<IDispatch>& recipients)
{
    // On any failure the count is 0 and `recipients` may stay null, so the visiting loop runs zero
    // times.
    if (!item || FAILED(DispGetDispatch(item, L"Recipients", &recipients)) || !recipients)
        return 0;
    return ReadItemLong(recipients, L"Count", 0);
}

// Calls `visit` for each of the `count` recipients from the last to the first.
template <class Visit> void VisitRecipientsBackwards(IDispatch* recipients, LONG count, Visit visit)
{
    // Recipient indexes are 1-based, so the loop runs count down to 1; entries that cannot be read
    // or are not objects are skipped. Walking backwards is why rooms and invitees come out last
    // recipient first.
    for (LONG index = count; index >= 1; --index)
    {
        CComVariant recipient;
        if (SUCCEEDED(DispGetIndexedProperty(recipients, L"Item", CComVariant(index), &recipient)) &&
            V_VT(&recipient) == VT_DISPATCH && V_DISPATCH(&recipient))
            visit(V_DISPATCH(&recipient));
    }
}

bool IsResource(IDispatch* recipient)
{
    return ReadItemLong(recipient, L"Type", 0) == kResourceRecipient;
}

bool IsSendable(IDispatch* recipient)
{
    // A recipient whose Sendable cannot be read counts as not sendable and is left out of both
    // rooms and invitees.
    return ReadItemBool(recipient, L"Sendable", false);
}

void CopyOut(const CMyString& text, BSTR* out)
{
    // With a null out-pointer the JSON text is still built and then dropped, and the callers still
    // return S_OK.
    if (out)
        *out = text.AllocSysString();
}
} // namespace

HRESULT CAppointmentService::GetApptInfo(BSTR* lpbJsonApptInfo)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::GetApptInfo");
        const CMyString subject = ReadItemText(m_item, L"Subject");
        const CComVariant start = ReadItemValue(m_item, L"Start", VT_DATE);
        const LONG duration = ReadItemLong(m_item, L"Duration", 0);
        const LONG state = ReadItemLong(m_item, L"RecurrenceState", 0);
        const CMyString zone = StartTimeZoneId(m_item);

        Json::Value info(Json::objectValue);
        info["subject"] = subject.ToUtf8();
        // When Start is missing or not a date, the OLE date 0 is converted instead, so "startTime"
        // is always present.
        info["startTime"] = StartTimeText(V_VT(&start) == VT_DATE ? V_DATE(&start) : 0);
        // Duration goes out as text, not a number: 90 minutes becomes "90".
        info["duration"] = std::to_string(duration);
        info["recurrence"] = state == kSeriesMaster;
        if (const char* name = RecurrenceStateName(state))
            info["recurrenceState"] = name;
        info["timezone"] = zone.ToUtf8();
        CopyOut(WriteStyledJsonText(info), lpbJsonApptInfo);
        return S_OK;
    });
}

HRESULT CAppointmentService::get_Owner(BSTR* pVal)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::get_Owner");
        if (!pVal)
            return E_POINTER;
        // The text is built once and cached in m_owner; later calls hand out copies of it. An
        // empty address list returns E_FAIL and caches nothing, so the next call tries again.
        if (m_owner.IsEmpty())
        {
            std::vector<CMyString> addresses;
            GetOwner(addresses);
            if (addresses.empty())
                return E_FAIL;
            Json::Value owner(Json::arrayValue);
            for (size_t i = 0; i < addresses.size() && i < kMaxOwnerAddresses; ++i)
            {
                Json::Value entry(Json::objectValue);
                entry["smtp"] = addresses[i].ToUtf8();
                owner.append(entry);
            }
            m_owner = WriteCompactJsonText(owner);
        }
        *pVal = m_owner.AllocSysString();
        return S_OK;
    });
}

HRESULT CAppointmentService::GetResourceNames(std::vector<CMyString>& names)
{
    CAutoFunTrace trace(L"CAppointmentService::GetResourceNames");
    CComPtr<IDispatch> recipients;
    const LONG count = RecipientsOf(m_item, recipients);
    // With no recipients `names` is returned as the caller passed it; it is cleared only when
    // recipients exist.
    if (count <= 0)
        return S_OK;
    names.clear();
    VisitRecipientsBackwards(recipients, count, [&](IDispatch* recipient) {
        if (IsResource(recipient) && IsSendable(recipient))
            names.push_back(ReadItemText(recipient, L"Name"));
    });
    return S_OK;
}

HRESULT CAppointmentService::GetMeetingRooms(BSTR* lpbstrRooms)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::GetMeetingRooms");
        std::vector<CMyString> names;
        GetResourceNames(names);
        // Sorting then std::unique drops repeated names, so two recipients with the same room name
        // give one entry; the last-first order of GetResourceNames is replaced by sorted order.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        // A null value becomes an array on the first append; with no rooms the JSON text is null
        // rather than an empty array.
        Json::Value rooms(Json::nullValue);
        for (const CMyString& name : names)
        {
            Json::Value room(Json::objectValue);
            room["displayName"] = name.ToUtf8();
            rooms.append(room);
        }
        CopyOut(WriteStyledJsonText(rooms), lpbstrRooms);
        return S_OK;
    });
}

HRESULT CAppointmentService::GetInvitees(BSTR* lpbstrInvitees)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::GetInvitees");
        Json::Value invitees(Json::arrayValue);
        CComPtr<IDispatch> recipients;
        const LONG count = RecipientsOf(m_item, recipients);
        VisitRecipientsBackwards(recipients, count, [&](IDispatch* recipient) {
            if (IsResource(recipient) || !IsSendable(recipient))
                return;
            const CMyString name = ReadItemText(recipient, L"Name");
            CComPtr<IDispatch> entry;
            // Recipients without an address entry are skipped, as are address types other than
            // SMTP and Exchange below.
            if (FAILED(DispGetDispatch(recipient, L"AddressEntry", &entry)) || !entry)
                return;
            const CMyString type = ReadItemText(entry, L"Type");
            CMyString email;
            if (type.CompareNoCase(L"smtp") == 0)
                email = ReadItemText(entry, L"Address");
            else if (type.CompareNoCase(L"ex") == 0)
            {
                std::vector<CMyString> addresses;
                // An Exchange address is turned into SMTP addresses and only the first is used; no
                // result leaves `email` empty and the invitee skipped.
                ResolveName(ReadItemText(entry, L"Address"), addresses);
                if (!addresses.empty())
                    email = addresses.front();
            }
            if (email.IsEmpty())
                return;
            Json::Value invitee(Json::objectValue);
            invitee["displayName"] = name.ToUtf8();
            invitee["email"] = email.ToUtf8();
            invitees.append(invitee);
        });
        // With no invitee the out-parameter is not written at all, yet S_OK is returned.
        if (!invitees.empty())
            CopyOut(WriteStyledJsonText(invitees), lpbstrInvitees);
        return S_OK;
    });
}
