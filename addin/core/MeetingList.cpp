// The calendar's meetings of the next day for the meeting client.
#include "addin/core/MeetingList.h"

#include <json/value.h>

#include <string>
#include <utility>

#include "addin/core/AddinState.h"
#include "addin/core/TimeHelpers.h"
#include "records/JsonText.h"
#include "support/Log.h"

using namespace hostmapi;

namespace
{
// Timer identifiers, one per purpose; OnTimer tells them apart by id alone, so the three values
// must stay distinct.
constexpr UINT kUpdateTimer = 100;
constexpr UINT kInitTimer = 101;
constexpr UINT kPeriodicTimer = 102;
// Both the update and the init delay are one second; kPeriodMs is 12 × 60 × 60 × 1000 = 43,200,000
// ms, the twelve-hour refresh.
constexpr UINT kUpdateDelayMs = 1000;
constexpr UINT kInitDelayMs = 1000;
constexpr UINT kPeriodMs = 12 * 60 * 60 * 1000;
// At most 1024 rows are read from the calendar table per update, so meetings past that count in
// the window are not seen.
constexpr LONG kMaxRows = 1024;
// Entry identifiers over 2048 bytes are not converted, which bounds the hexadecimal text at 4096
// characters.
constexpr ULONG kMaxEntryIdBytes = 2048;

// Also false when there is no add-in state instance, not only when its setting is off.
bool IsSyncPresence()
{
    CAddinState* addinState = CAddinState::Instance();
    return addinState && addinState->IsSyncPresence();
}

} // namespace

CMeetingList::CMeetingList() : CMyTimer<CMeetingList>(this) {}

CMeetingList::~CMeetingList()
{
    CAutoFunTrace trace(L"CMeetingList::~CMeetingList");
    // The table holds this object as its sink: the connection must not outlive it.
    if (m_table && m_connection)
        m_table->Unadvise(m_connection);
    m_connection = 0;
}

void CMeetingList::SetApplication(IDispatch* application)
{
    CAutoFunTrace trace(L"CMeetingList::SetApplication");
    m_application = application;
    // The calendar is not opened here; the init timer defers that work to PostInit one second
    // later.
    SetTimer(kInitTimer, kInitDelayMs);
}

void CMeetingList::PostInit()
{
    CAutoFunTrace trace(L"CMeetingList::PostInit");
    // Each early return leaves the object idle with no update timer set; nothing here retries
    // later.
    if (!IsSyncPresence() || !m_application)
        return;
    CComPtr<IMAPISession> session = GetSession();
    if (!session)
        return;
    // The results of these two steps are ignored and only m_calendar decides. A store already held
    // is kept, so a repeated PostInit does not reopen it.
    OpenDefaultMessageStore(session, m_store);
    OpenCalendarFolder(m_store, m_calendar);
    if (!m_calendar)
        return;
    // AdviseTable sets m_table; without it every later UpdateSingleMeetings returns at once.
    AdviseTable();
    // The first read comes a second later, then every twelve hours through the periodic timer,
    // which OnTimer never kills.
    SetTimer(kUpdateTimer, kUpdateDelayMs);
    SetTimer(kPeriodicTimer, kPeriodMs);
}

void CMeetingList::UpdateList()
{
    CAutoFunTrace trace(L"CMeetingList::UpdateList");
    if (IsSyncPresence())
        UpdateSingleMeetings();
}

void CMeetingList::UpdateSingleMeetings()
{
    CAutoFunTrace trace(L"CMeetingList::UpdateSingleMeetings");
    if (!m_table)
        return;
    // Drops the previous restriction before the columns are set; Restrict below then applies the
    // new window.
    m_table->Restrict(nullptr, 0);
    // This column order fixes ParseRow's indexes: 0 is the entry id, 1 the start, 2 the duration.
    SizedSPropTagArray(3, columns) = {3, {PR_ENTRYID, kTagCalendarStart, kTagCalendarDuration}};
    HRESULT hr = m_table->SetColumns(reinterpret_cast<LPSPropTagArray>(&columns), 0);
    if (FAILED(hr))
    {
        LOG_ERROR << L"SetColumns failed hr=" << static_cast<long>(hr);
        return;
    }
    SYSTEMTIME utcNow = {};
    GetUtcNow(&utcNow);
    FILETIME now = {};
    ::SystemTimeToFileTime(&utcNow, &now);
    // The window runs from now to one day later, both kept as FILETIME for the restriction.
    const uint64_t end = FileTimeAddDays(now.dwLowDateTime, now.dwHighDateTime, 1);
    FILETIME windowEnd = {};
    Int64ToFileTime(&end, &windowEnd);
    hr = Restrict(now, windowEnd);
    if (FAILED(hr))
    {
        LOG_ERROR << L"CMeetingList UpdateSingleMeetings Restrict failed";
        return;
    }
    CMapiRows rows;
    SRowSet* queried = nullptr;
    // TBL_NOADVANCE leaves the table's cursor where it was, so each update reads from the same
    // position.
    hr = m_table->QueryRows(kMaxRows, TBL_NOADVANCE, &queried);
    // rows takes ownership of the row set before the result is checked, so the set is freed on
    // every path.
    rows.Reset(queried);
    if (FAILED(hr) || !rows)
    {
        LOG_ERROR << L"CMeetinglist UpdateSingleMeetings QueryRows error = " << static_cast<long>(hr);
        return;
    }
    // The new list replaces the old one whole; rows that ParseRow rejects are left out.
    std::vector<MeetingEntry> meetings;
    for (ULONG i = 0; i < rows.Get()->cRows; ++i)
    {
        MeetingEntry entry;
        if (ParseRow(rows.Get()->aRow[i], entry))
            meetings.push_back(std::move(entry));
    }
    SetMeetings(std::move(meetings));
}

bool CMeetingList::ParseRow(const SRow& row, MeetingEntry& entry)
{
    // Fewer than three values means the columns are not as set, and the row is skipped.
    if (row.cValues < 3 || !row.lpProps)
    {
        LOG_ERROR << L"cannot get start time.";
        return false;
    }
    const SPropValue& start = row.lpProps[1];
    if (PROP_TYPE(start.ulPropTag) != PT_SYSTIME)
    {
        LOG_ERROR << L"cannot get start time.";
        return false;
    }
    FileTimeToDate(&start.Value.ft, &entry.start);
    const SPropValue& duration = row.lpProps[2];
    // A duration of another type leaves the entry's duration at 0 but keeps the entry.
    if (PROP_TYPE(duration.ulPropTag) == PT_LONG)
        entry.duration = duration.Value.l;
    else
        LOG_ERROR << L"cannot get duration..";
    const SPropValue& id = row.lpProps[0];
    CMyString text;
    if (PROP_TYPE(id.ulPropTag) == PT_BINARY)
        EntryIDtoString(id.Value.bin.cb, id.Value.bin.lpb, text);
    // An id that is not binary, is null or exceeds 2048 bytes leaves text empty, and the row is
    // dropped.
    if (text.IsEmpty())
    {
        LOG_ERROR << L"Cannot get Entry ID.";
        return false;
    }
    entry.entryId = text;
    return true;
}

void CMeetingList::EntryIDtoString(ULONG size, const BYTE* bytes, CMyString& text)
{
    if (!bytes || size > kMaxEntryIdBytes)
    {
        LOG_ERROR << L"EntryIDtoString: invalid parameters";
        return;
    }
    // The high nibble comes first: bytes 0x0A 0xF3 give "0AF3".
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring hex;
    hex.reserve(size * 2);
    for (ULONG i = 0; i < size; ++i)
    {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
    }
    text = hex.c_str();
}

void CMeetingList::SetMeetings(std::vector<MeetingEntry> meetings)
{
    m_meetings = std::move(meetings);
    // Each new list is sent at once, even when it equals the one sent before.
    NotifyKivoClient();
}

// changed is only ever set to true here, so the caller must start it at false. Example: the same
// id with a start one minute later updates start and duration and sets changed; an equal start to
// the second and an equal duration leave everything untouched.
void CMeetingList::AddOrUpdateMeeting(const MeetingEntry& entry, bool& changed)
{
    for (MeetingEntry& known : m_meetings)
    {
        if (known.entryId.Compare(entry.entryId) != 0)
            continue;
        if (DateDiffSeconds(entry.start, known.start) == 0 && entry.duration == known.duration)
            return;
        known.start = entry.start;
        known.duration = entry.duration;
        changed = true;
        return;
    }
    m_meetings.push_back(entry);
    changed = true;
}

void CMeetingList::NotifyKivoClient()
{
    CAutoFunTrace trace(L"CMeetingList::NotifyKivoClient");
    int64_t now = 0;
    NowUnixTime(&now);
    // Walks from the end so that erasing index i never shifts an entry still to be visited.
    // Example: start at 1,000 unix seconds with a duration of 30 minutes ends at 2,800; the entry
    // is dropped once now exceeds 2,800.
    for (size_t i = m_meetings.size(); i-- > 0;)
    {
        int64_t start = 0;
        DateToUnixTime(&m_meetings[i].start, &start);
        if (now > start + static_cast<int64_t>(m_meetings[i].duration) * 60)
            m_meetings.erase(m_meetings.begin() + static_cast<std::ptrdiff_t>(i));
    }
    m_notifier.Notify(BuildMeetingListJson(m_meetings));
}

CMyString CMeetingList::BuildMeetingListJson(const std::vector<MeetingEntry>& meetings)
{
    Json::Value list;
    for (const MeetingEntry& meeting : meetings)
    {
        int64_t start = 0;
        DateToUnixTime(&meeting.start, &start);
        CMyString startText;
        Int64ToString(start, startText);
        Json::Value entry(Json::objectValue);
        // Both values are written as strings, the duration in minutes and the start in unix
        // seconds; with no meetings, list stays a null value.
        entry["duration"] = std::to_string(meeting.duration);
        entry["startTime"] = startText.ToUtf8();
        list.append(entry);
    }
    return WriteCompactJsonText(list);
}

LRESULT CMeetingList::OnTimer(UINT, WPARAM id, LPARAM, BOOL&)
{
    switch (id)
    {
    case kUpdateTimer:
        // The update and init timers fire once, so they are killed before the work; the periodic
        // timer stays set.
        KillTimer(kUpdateTimer);
        UpdateList();
        break;
    case kInitTimer:
        KillTimer(kInitTimer);
        PostInit();
        break;
    case kPeriodicTimer:
        UpdateList();
        break;
    default:
        break;
    }
    return 0;
}

HRESULT CMeetingList::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Only IUnknown and the advise sink interface are answered, both with the same pointer.
    if (iid != IID_IUnknown && iid != kIidMapiAdviseSink)
        return E_NOINTERFACE;
    *out = static_cast<IMAPIAdviseSink*>(this);
    AddRef();
    return S_OK;
}

ULONG CMeetingList::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_references));
}

ULONG CMeetingList::Release()
{
    CAutoFunTrace trace(L"CMAPITableAdviseSink::Release");
    LONG count = ::InterlockedDecrement(&m_references);
    // The count never deletes the object; a decrement below zero is undone, so the returned count
    // stays at 0 or more.
    if (count < 0)
    {
        ::InterlockedIncrement(&m_references);
        count = 0;
    }
    return static_cast<ULONG>(count);
}

ULONG CMeetingList::OnNotify(ULONG count, LPNOTIFICATION notifications)
{
    CAutoFunTrace trace(L"CMeetingList::OnNotify");
    // A null array yields E_FAIL cast to the ULONG result; otherwise all count entries are
    // examined.
    if (!notifications)
        return static_cast<ULONG>(E_FAIL);
    for (ULONG i = 0; i < count; ++i)
    {
        // Only table-modified events matter; other event types and other table events are ignored.
        if (notifications[i].ulEventType != fnevTableModified)
            continue;
        switch (notifications[i].info.tab.ulTableEvent)
        {
        case TABLE_ROW_MODIFIED:
            LOG_DEBUG << L"CMAPITableAdviseSink::OnNotify TABLE_ROW_MODIFIED";
            [[fallthrough]];
        case TABLE_ROW_ADDED:
        case TABLE_ROW_DELETED:
            // A burst of changes gives one update, a second after the last.
            SetTimer(kUpdateTimer, kUpdateDelayMs);
            break;
        default:
            break;
        }
    }
    return S_OK;
}
