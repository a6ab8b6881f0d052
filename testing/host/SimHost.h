// The simulated calendar host: the object model's root and its plain C++ state, which a test
// or a script builds, drives and inspects. It owns every object it makes, except the views it
// makes for one caller at a time (text ranges and their parts), which go with the caller's last
// reference; it keeps a journal of what it did and fired, and offers the user's actions (open a
// window, show an item) that the object model alone does not. Collect frees the items nobody uses
// any more, with everything that belongs to them (their windows, documents, recipients and other
// parts), as the real host lets a closed, unsaved item go once the last reference to it is gone.
//
//   CSimHost host;                                   // application, folders, one calendar explorer
//   CSimAppointment* item = host.CreateAppointment();
//   item->Write(L"Subject", CComVariant(L"Review"));
//   CSimInspector* window = item->Display();         // NewInspector, then the item's Open
//   item->Save();                                    // Write (a sink may cancel it), ItemAdd
//   host.Journal();                                  // {"NewInspector Inspector 1 (Appointment 1)", ...}
#pragma once

#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "testing/host/HostIds.h"
#include "testing/host/SimApplication.h"
#include "testing/host/SimFolder.h"
#include "testing/host/SimItems.h"
#include "testing/host/SimItemParts.h"
#include "testing/host/SimWindows.h"
#include "testing/host/SimWordDocument.h"
#include "testing/host/SimWordParts.h"

namespace simhost
{

struct SimHostOptions
{
    std::wstring version = L"16.0.0.0";
    std::wstring name = L"Calendar Host";
    std::wstring userName = L"Sim User";
    std::wstring userAddress = L"sim.user@example.com";
    // The user's Exchange address (distinguished name): the mailbox of the default store's entry
    // identifier and the user's entry in the address book.
    std::wstring userExchangeAddress = L"/o=Sim/ou=Exchange Administrative Group/cn=Recipients/cn=sim.user";
    // The default store's entry identifier, every item's PR_STORE_ENTRYID; empty: the user's
    // mailbox on the server "SIMSRV".
    std::vector<BYTE> storeEntryId;
    // Time zone of new appointments; empty: they have none.
    std::wstring timeZoneId = L"UTC";
    // LanguageSettings.LanguageID of the user interface.
    long uiLanguage = 0x0409;
    // Inspectors edit with a word-processor document (EditorType 4); otherwise plain text.
    bool wordEditor = true;
    // An explorer on the calendar exists from the start.
    bool openExplorer = true;
    // The host's clock (local time); 0: the system's.
    DATE now = 0;
};

class CSimHost
{
public:
    explicit CSimHost(const SimHostOptions& options = SimHostOptions());
    ~CSimHost();
    CSimHost(const CSimHost&) = delete;
    CSimHost& operator=(const CSimHost&) = delete;

    const SimHostOptions& Options() const { return m_options; }
    CSimApplication* Application() const { return m_application; }
    CSimNamespace* Session() const { return m_session; }
    CSimExplorers* Explorers() const { return m_explorers; }
    CSimInspectors* Inspectors() const { return m_inspectors; }
    // A default folder (olFolderCalendar, olFolderDeletedItems, ...); null for others.
    CSimFolder* Folder(long defaultFolder) const;
    CSimFolder* Calendar() const { return Folder(olFolderCalendar); }
    CSimFolder* DeletedItems() const { return Folder(olFolderDeletedItems); }
    // The folder that is this object; null for anything else.
    CSimFolder* FolderOf(IDispatch* object) const;

    // Windows. Opening an explorer fires NewExplorer; the last shown or activated open window
    // is the active one.
    CSimExplorer* OpenExplorer(CSimFolder* folder, const std::wstring& label = std::wstring());
    CSimExplorer* ActiveExplorer() const;
    CSimInspector* ActiveInspector() const;
    void Activate(CSimExplorer* explorer);
    void Activate(CSimInspector* inspector);

    // Items, new and unsaved (as CreateItem makes them); shown with their Display.
    CSimAppointment* CreateAppointment(CSimFolder* folder = nullptr);
    CSimMailItem* CreateMail();
    // An occurrence of a recurring series: its Parent is the master, it shares the master's
    // EntryID and CreationTime; the master becomes recurring.
    CSimAppointment* AddOccurrence(CSimAppointment* master, DATE start);
    CSimTimeZone* TimeZone(const std::wstring& id);

    // The host's clock for creation and modification times and default appointment times;
    // the system time unless set (here or in the options).
    DATE Now() const;
    void SetNow(DATE now) { m_now = now; }

    // One line per thing the host did or fired, in order.
    void Note(const std::wstring& line) { m_journal.push_back(line); }
    const std::vector<std::wstring>& Journal() const { return m_journal; }
    std::vector<std::wstring> TakeJournal();

    // Called after an explorer or inspector was shown (the add-in host loads ribbons there).
    using WindowHook = std::function<void(CSimObject* window)>;
    void SetWindowShownHook(WindowHook hook) { m_windowShown = std::move(hook); }
    void WindowShown(CSimObject* window);

    // Faults: a hook asked before every late-bound call of a member of the host's objects (flags as
    // IDispatch::Invoke has them); a failure it gives fails the call with nothing done. Null: none.
    using CallHook = std::function<HRESULT(CSimObject& object, const std::wstring& member, WORD flags)>;
    void SetCallHook(CallHook hook) { m_callHook = std::move(hook); }
    HRESULT BeforeCall(CSimObject& object, const std::wstring& member, WORD flags)
    {
        ++m_memberCalls;
        return m_callHook ? m_callHook(object, member, flags) : S_OK;
    }

    // Late-bound calls made on this host's objects so far: member calls (IDispatch::Invoke of a
    // member that exists) and look-ups of a member name's identifier (IDispatch::GetIDsOfNames).
    size_t MemberCalls() const { return m_memberCalls; }
    void CountNameLookup() { ++m_nameLookups; }
    size_t NameLookups() const { return m_nameLookups; }

    // For the objects: a new object of this host with a journal label "<kind> <n>", part of the
    // family of `owner` (the object that makes it; null: one of the host's own objects).
    template <class T> T* Create(const wchar_t* kind, CSimObject* owner = nullptr);
    // The same, for one caller: the host keeps no reference on it, so it goes with the last one
    // (one that outlives the host is shut down with it).
    template <class T> CComPtr<T> CreateTransient(const wchar_t* kind, CSimObject* owner = nullptr);
    void ForgetTransient(CSimObject* object) { m_transients.erase(object); }
    std::wstring NewEntryId();
    // Objects of this host that are still alive.
    size_t ObjectCount() const { return m_objects.size() + m_transients.size(); }
    // Whether an object with this journal label is still alive.
    bool HasObject(const std::wstring& label) const;

    // Frees every item nobody uses, with the objects of its family, and gives their number. An item
    // is in use while anyone but the host holds a reference on it or on one of its objects, while it
    // lies in a folder, is shown, is selected in an explorer or belongs to a recurring series. Plain
    // pointers the caller kept to the freed objects are invalid afterwards, so a driver collects
    // only where it holds none (between the rounds of a soak).
    size_t Collect();

private:
    // The item of a family is in use by the host itself (see Collect).
    bool IsInUse(CSimObject* family) const;

    SimHostOptions m_options;
    std::vector<CComPtr<IDispatch>> m_objects;
    std::set<CSimObject*> m_transients;
    std::map<std::wstring, int> m_labelCounts;
    std::vector<std::wstring> m_journal;
    std::map<long, CSimFolder*> m_folders;
    std::map<std::wstring, CSimTimeZone*> m_zones;
    CSimApplication* m_application = nullptr;
    CSimNamespace* m_session = nullptr;
    CSimExplorers* m_explorers = nullptr;
    CSimInspectors* m_inspectors = nullptr;
    CSimExplorer* m_activeExplorer = nullptr;
    CSimInspector* m_activeInspector = nullptr;
    WindowHook m_windowShown;
    CallHook m_callHook;
    size_t m_memberCalls = 0;
    size_t m_nameLookups = 0;
    DATE m_now = 0;
    unsigned m_nextEntry = 1;
};

template <class T> T* CSimHost::Create(const wchar_t* kind, CSimObject* owner)
{
    CComObject<T>* object = nullptr;
    if (FAILED(CComObject<T>::CreateInstance(&object)))
        throw std::bad_alloc();
    m_objects.push_back(CComPtr<IDispatch>(object->GetDispatch()));
    object->Bind(this, std::wstring(kind) + L" " + std::to_wstring(++m_labelCounts[kind]));
    if (owner)
        object->SetFamily(owner->Family());
    object->Setup();
    return object;
}

template <class T> CComPtr<T> CSimHost::CreateTransient(const wchar_t* kind, CSimObject* owner)
{
    CComObject<T>* object = nullptr;
    if (FAILED(CComObject<T>::CreateInstance(&object)))
        throw std::bad_alloc();
    CComPtr<T> held(object);
    m_transients.insert(object);
    object->Bind(this, std::wstring(kind) + L" " + std::to_wstring(++m_labelCounts[kind]));
    if (owner)
        object->SetFamily(owner->Family());
    object->MarkTransient();
    object->Setup();
    return held;
}

} // namespace simhost
