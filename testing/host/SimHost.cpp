// The simulated host's root: set-up, windows, items, clock and journal.
#include "testing/host/SimHost.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "support/Log.h"

namespace simhost
{
namespace
{
// One default folder: its identifier, display name and the default item type passed to
// CSimFolder::Init.
struct FolderInfo
{
    long id;
    const wchar_t* name;
    long itemType;
};
// Creation order is this array's order, so journal labels follow it: "Folder 1" is Deleted Items
// and "Folder 5" is Calendar.
const FolderInfo kFolders[] = {
    {olFolderDeletedItems, L"Deleted Items", olMailItem}, {olFolderOutbox, L"Outbox", olMailItem},
    {olFolderSentMail, L"Sent Items", olMailItem},        {olFolderInbox, L"Inbox", olMailItem},
    {olFolderCalendar, L"Calendar", olAppointmentItem},   {olFolderDrafts, L"Drafts", olMailItem},
};

// References on a COM object, the caller's included.
ULONG References(IUnknown* object)
{
    // Release returns the count after undoing this AddRef, i.e. the count as it was before the
    // call.
    object->AddRef();
    return object->Release();
}

// The next full half hour after `now`, as new appointments and the calendar's selection get it.
DATE NextHalfHour(DATE now)
{
    // A DATE counts days, so one day holds 48 half-hour slots. E.g. now = 0.5 (noon): floor(24 +
    // 1e-7) + 1 = 25, and 25/48 is 12:30. A time exactly on a half hour still moves to the next
    // one. The small epsilon keeps a value rounded just below a boundary from counting as before
    // it.
    const double slots = std::floor(now * 48.0 + 1e-7) + 1.0;
    return slots / 48.0;
}
} // namespace

// The application, namespace and window collections exist before the folders, and the folders
// before any explorer. The calendar's selection is the next half hour. 30/1440 of a day is 30
// minutes.
CSimHost::CSimHost(const SimHostOptions& options) : m_options(options), m_now(options.now)
{
    CAutoFunTrace trace(L"CSimHost::CSimHost");
    m_application = Create<CSimApplication>(L"Application");
    m_session = Create<CSimNamespace>(L"Namespace");
    m_explorers = Create<CSimExplorers>(L"Explorers");
    m_inspectors = Create<CSimInspectors>(L"Inspectors");
    for (const FolderInfo& info : kFolders)
    {
        CSimFolder* folder = Create<CSimFolder>(L"Folder");
        folder->Init(info.id, info.name, info.itemType);
        m_folders[info.id] = folder;
    }
    const DATE slot = NextHalfHour(Now());
    Calendar()->View()->SetSelectedSlot(slot, slot + 30.0 / 1440.0);
    if (m_options.openExplorer)
        OpenExplorer(Calendar());
}

// The window hook is cleared first so shutdown calls no test code. Iterating a copy keeps the loop
// valid if shutting an object down changes m_transients. Owned objects are all shut down before
// clear drops the host's references.
CSimHost::~CSimHost()
{
    CAutoFunTrace trace(L"CSimHost::~CSimHost");
    m_windowShown = nullptr;
    // Views still held by callers go first: they point into the objects below.
    const std::set<CSimObject*> transients = m_transients;
    m_transients.clear();
    for (CSimObject* object : transients)
        object->Shutdown();
    for (const auto& object : m_objects)
        static_cast<CSimObject*>(object.p)->Shutdown();
    m_objects.clear();
}

CSimFolder* CSimHost::Folder(long defaultFolder) const
{
    const auto found = m_folders.find(defaultFolder);
    return found == m_folders.end() ? nullptr : found->second;
}

// Compares COM identity, so any interface of the folder matches. A null argument matches nothing.
CSimFolder* CSimHost::FolderOf(IDispatch* object) const
{
    const CComPtr<IDispatch> given(object);
    for (const auto& entry : m_folders)
        if (given && given.IsEqualObject(entry.second->GetDispatch()))
            return entry.second;
    return nullptr;
}

// A null folder opens the calendar. A non-empty label replaces the automatic "Explorer <n>". The
// explorer is in Explorers and active before NewExplorer fires. The window hook runs after the
// event's sinks.
CSimExplorer* CSimHost::OpenExplorer(CSimFolder* folder, const std::wstring& label)
{
    CAutoFunTrace trace(L"CSimHost::OpenExplorer");
    CSimExplorer* explorer = Create<CSimExplorer>(L"Explorer");
    if (!label.empty())
        explorer->SetLabel(label);
    explorer->Open(folder ? folder : Calendar());
    m_explorers->Append(explorer);
    m_activeExplorer = explorer;
    Note(L"NewExplorer " + explorer->Label());
    m_explorers->FireNewExplorer(explorer);
    WindowShown(explorer);
    return explorer;
}

// Falls back to the last element of the Explorers collection; null when it is empty.
CSimExplorer* CSimHost::ActiveExplorer() const
{
    if (m_activeExplorer && m_activeExplorer->IsOpen())
        return m_activeExplorer;
    // The newest open one stands in for a closed active window.
    const auto& open = m_explorers->Elements();
    return open.empty() ? nullptr : static_cast<CSimExplorer*>(open.back());
}

CSimInspector* CSimHost::ActiveInspector() const
{
    if (m_activeInspector && m_activeInspector->IsShown())
        return m_activeInspector;
    const auto& open = m_inspectors->Elements();
    return open.empty() ? nullptr : static_cast<CSimInspector*>(open.back());
}

void CSimHost::Activate(CSimExplorer* explorer)
{
    m_activeExplorer = explorer;
}

void CSimHost::Activate(CSimInspector* inspector)
{
    m_activeInspector = inspector;
}

// Null folder means the calendar. The appointment starts at the next half hour after the host's
// clock and gets the options' time zone. It is not put into any folder's Items.
CSimAppointment* CSimHost::CreateAppointment(CSimFolder* folder)
{
    CAutoFunTrace trace(L"CSimHost::CreateAppointment");
    CSimAppointment* item = Create<CSimAppointment>(L"Appointment");
    item->SetFolder(folder ? folder : Calendar());
    item->SetTimes(NextHalfHour(Now()), 30);
    item->SetStartTimeZone(m_options.timeZoneId);
    Note(L"CreateItem " + item->Label());
    return item;
}

// Always made in Drafts.
CSimMailItem* CSimHost::CreateMail()
{
    CAutoFunTrace trace(L"CSimHost::CreateMail");
    CSimMailItem* item = Create<CSimMailItem>(L"Mail");
    item->SetFolder(Folder(olFolderDrafts));
    Note(L"CreateItem " + item->Label());
    return item;
}

CSimAppointment* CSimHost::AddOccurrence(CSimAppointment* master, DATE start)
{
    CAutoFunTrace trace(L"CSimHost::AddOccurrence");
    // A null master creates nothing.
    if (!master)
        return nullptr;
    CSimAppointment* occurrence = Create<CSimAppointment>(L"Appointment");
    occurrence->MakeOccurrence(master, start);
    return occurrence;
}

// One zone object per identifier, cached. operator[] inserts a null entry on first use, and that
// entry is then filled, so later calls return the same object. The identifier also serves as the
// Name.
CSimTimeZone* CSimHost::TimeZone(const std::wstring& id)
{
    if (id.empty())
        return nullptr;
    CSimTimeZone*& zone = m_zones[id];
    if (!zone)
    {
        zone = Create<CSimTimeZone>(L"TimeZone");
        zone->SetValue(L"ID", CComVariant(id.c_str()));
        zone->SetValue(L"Name", CComVariant(id.c_str()));
    }
    return zone;
}

DATE CSimHost::Now() const
{
    // A set clock of exactly 0 cannot be told from an unset one and reads the system time.
    if (m_now != 0)
        return m_now;
    SYSTEMTIME local;
    ::GetLocalTime(&local);
    DATE now = 0;
    ::SystemTimeToVariantTime(&local, &now);
    return now;
}

std::vector<std::wstring> CSimHost::TakeJournal()
{
    std::vector<std::wstring> taken;
    // The swap leaves the journal empty for the next round.
    taken.swap(m_journal);
    return taken;
}

void CSimHost::WindowShown(CSimObject* window)
{
    if (m_windowShown)
        m_windowShown(window);
}

bool CSimHost::HasObject(const std::wstring& label) const
{
    for (const auto& object : m_objects)
        if (static_cast<CSimObject*>(object.p)->Label() == label)
            return true;
    for (CSimObject* object : m_transients)
        if (object->Label() == label)
            return true;
    return false;
}

// Any family head that is not an item counts as used, so Collect only ever frees item families. A
// MAPI message with more than one reference is held by someone besides its first holder. Folder
// contents and every explorer's selection are scanned.
bool CSimHost::IsInUse(CSimObject* family) const
{
    CSimItem* item = dynamic_cast<CSimItem*>(family);
    if (!item || item->IsInSeries() || item->ShownInspector())
        return true;
    if (item->MapiMessage() && References(item->MapiMessage()->GetUnknown()) > 1)
        return true;
    for (const auto& entry : m_folders)
        if (entry.second->Items() && entry.second->Items()->Contains(item))
            return true;
    for (const auto& object : m_objects)
    {
        const CSimExplorer* explorer = dynamic_cast<const CSimExplorer*>(static_cast<CSimObject*>(object.p));
        if (explorer && std::count(explorer->Selection().begin(), explorer->Selection().end(), item) > 0)
            return true;
    }
    return false;
}

// Objects are grouped by family; ones with no family are never freed. A family is used when any
// member has a reference beyond the host's, when a transient belongs to it, or when IsInUse says
// so. A freed active inspector is cleared so ActiveInspector never returns it.
size_t CSimHost::Collect()
{
    CAutoFunTrace trace(L"CSimHost::Collect");
    std::map<CSimObject*, std::vector<CSimObject*>> families;
    std::set<CSimObject*> used;
    for (const auto& held : m_objects)
    {
        CSimObject* object = static_cast<CSimObject*>(held.p);
        CSimObject* family = object->Family();
        if (!family)
            continue;
        families[family].push_back(object);
        // The host's own reference and the one taken here.
        if (References(held.p) > 1)
            used.insert(family);
    }
    for (CSimObject* transient : m_transients)
        if (CSimObject* family = transient->Family())
            used.insert(family);
    std::set<CSimObject*> freed;
    for (const auto& family : families)
    {
        if (used.count(family.first) || IsInUse(family.first))
            continue;
        freed.insert(family.second.begin(), family.second.end());
    }
    if (freed.empty())
        return 0;
    if (freed.count(m_activeInspector))
        m_activeInspector = nullptr;
    // All freed objects are shut down while the host still holds them. Only then does erase drop
    // the references.
    for (CSimObject* object : freed)
        object->Shutdown();
    // Released after every one was shut down: their plain pointers to each other are not followed.
    m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                   [&freed](const CComPtr<IDispatch>& object) {
                                       return freed.count(static_cast<CSimObject*>(object.p)) > 0;
                                   }),
                    m_objects.end());
    return freed.size();
}

// 44 fixed hex digits plus four for the counter make 48 characters and the terminator. The first
// identifier ends "0001". Only the low 16 bits of the counter are used, so identifiers repeat
// after 65536 calls.
std::wstring CSimHost::NewEntryId()
{
    wchar_t text[49];
    swprintf(text, 49, L"00000000534D484F5354000000000000000000000000%04X", m_nextEntry++ & 0xFFFF);
    return text;
}

} // namespace simhost
