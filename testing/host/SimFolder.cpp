// Folders, their items and views.
#include "testing/host/SimHost.h"

namespace simhost
{

// Registers the collection's own members first, then the ItemsEvents source, then Add. Add's item
// type is optional and defaults to an appointment. An appointment is created in this folder. A
// mail goes through CreateMail and so lands in Drafts whichever folder's Items was asked. Any
// other type raises E_INVALIDARG. The new item is not put into this collection here: it is
// unsaved, and AddItem does that.
void CSimItems::Setup()
{
    CSimCollection::Setup();
    OfferEventPoint(m_events);
    AddMethod(
        L"Add",
        [this](CDispCallArgs& args, CComVariant& out) {
            LONG type = olAppointmentItem;
            if (args.Has(0))
            {
                HRESULT hr = args.ToLong(0, type);
                if (FAILED(hr))
                    return hr;
            }
            if (type == olAppointmentItem)
                SetResult(out, m_host->CreateAppointment(m_folder));
            else if (type == olMailItem)
                SetResult(out, m_host->CreateMail());
            else
                return Raise(E_INVALIDARG, L"This kind of item is not supported.");
            return S_OK;
        },
        0, 1);
}

// A null item, or one already in the collection, changes nothing and writes no journal line or
// event. The order is append, journal, table row-added, then ItemAdd. A sink handling ItemAdd
// therefore already finds the item in Items and in the contents table.
void CSimItems::AddItem(CSimItem* item)
{
    if (!item || Contains(item))
        return;
    Append(item);
    // Without a folder the name part is empty, e.g. "ItemAdd  Appointment 1".
    m_host->Note(L"ItemAdd " + (m_folder ? m_folder->ReadText(L"Name") : std::wstring()) + L" " +
                 item->Label());
    if (m_folder)
        m_folder->TableEvent(TABLE_ROW_ADDED);
    m_events.Fire(dispid::ItemAdd, {CComVariant(item->GetDispatch())});
}

// The row-deleted table event goes out only when the item really was in the collection. Removal
// writes no journal line and fires no ItemsEvents event.
void CSimItems::RemoveItem(CSimItem* item)
{
    if (RemoveElement(item) && m_folder)
        m_folder->TableEvent(TABLE_ROW_DELETED);
}

// The Items and CurrentView getters read m_items and m_view only when called, so they can be
// registered before those objects exist below. Each folder takes its own EntryID from the host's
// counter at setup. Parent answers the session, not another folder.
void CSimFolder::Setup()
{
    AnswerInterface(IID_MAPIFolder);
    CSimHost* host = m_host;
    AddValue(L"Name", CComVariant(L""), false);
    AddValue(L"EntryID", CComVariant(host->NewEntryId().c_str()), false);
    AddValue(L"FolderPath", CComVariant(L""), false);
    AddValue(L"DefaultItemType", CComVariant(0L), false);
    AddObject(L"Application", [host] { return host->Application()->GetDispatch(); });
    AddObject(L"Session", [host] { return host->Session()->GetDispatch(); });
    AddObject(L"Parent", [host] { return host->Session()->GetDispatch(); });
    AddObject(L"Items", [this] { return m_items->GetDispatch(); });
    AddObject(L"CurrentView", [this] { return m_view->GetDispatch(); });
    // Made with no owner, so the items collection and the view are host objects outside any item
    // family, and Collect never frees them.
    m_items = host->Create<CSimItems>(L"Items");
    m_items->SetFolder(this);
    m_view = host->Create<CSimView>(L"View");
}

void CSimFolder::Init(long defaultFolder, const std::wstring& name, long defaultItemType)
{
    m_defaultFolder = defaultFolder;
    SetLabel(name);
    StoreValue(L"Name", CComVariant(name.c_str()));
    StoreValue(L"FolderPath", CComVariant((L"\\\\" + m_host->Options().userAddress + L"\\" + name).c_str()));
    StoreValue(L"DefaultItemType", CComVariant(defaultItemType));
    // Only a folder whose default item type is the appointment gets a calendar view.
    m_view->Init(defaultItemType == olAppointmentItem);
}

// The table is made on the first request and then reused. Its row source runs each time rows are
// asked for. It gives one row per element in collection order, and no rows once the folder is no
// longer live or has no items.
CSimMapiTable* CSimFolder::ContentsTable()
{
    if (!m_contentsTable)
    {
        m_contentsTable = CSimMapiTable::Make([this]() {
            std::vector<SimMapiRow> rows;
            if (IsLive() && m_items)
                for (CSimObject* element : m_items->Elements())
                    rows.push_back(MapiRowOf(static_cast<CSimItem*>(element)));
            return rows;
        });
    }
    return m_contentsTable;
}

// Before anyone asked for the contents table there are no sinks, so events are dropped.
void CSimFolder::TableEvent(ULONG tableEvent)
{
    if (m_contentsTable)
        m_contentsTable->FireTableEvent(tableEvent);
}

// The table is disconnected before the folder lets go of it, so its row source no longer reaches
// this folder after shutdown. The base shutdown runs last.
void CSimFolder::Shutdown()
{
    if (m_contentsTable)
        m_contentsTable->Disconnect();
    m_contentsTable.Release();
    m_items = nullptr;
    m_view = nullptr;
    CSimObject::Shutdown();
}

void CSimView::Setup()
{
    AddValue(L"Name", CComVariant(L""), false);
    AddValue(L"ViewType", CComVariant(static_cast<long>(olTableView)), false);
}

// A list view only gets its name. A calendar view also answers _CalendarView, becomes a calendar
// view type, and gains the two selection values, which stay empty until SetSelectedSlot.
void CSimView::Init(bool calendar)
{
    m_calendar = calendar;
    if (!calendar)
    {
        StoreValue(L"Name", CComVariant(L"List"));
        return;
    }
    AnswerInterface(IID_CalendarView);
    StoreValue(L"Name", CComVariant(L"Calendar"));
    StoreValue(L"ViewType", CComVariant(static_cast<long>(olCalendarView)));
    AddValue(L"SelectedStartTime", CComVariant(), false);
    AddValue(L"SelectedEndTime", CComVariant(), false);
}

// Requires a view initialised as a calendar: only then do the two selection values exist.
void CSimView::SetSelectedSlot(DATE start, DATE end)
{
    StoreValue(L"SelectedStartTime", DateValue(start));
    StoreValue(L"SelectedEndTime", DateValue(end));
}

} // namespace simhost
