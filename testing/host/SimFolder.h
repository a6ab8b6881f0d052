// Folders, their item collections and their views.
#pragma once

#include "testing/host/SimCollection.h"
#include "testing/host/SimMapi.h"

namespace simhost
{

class CSimFolder;
class CSimItem;
class CSimView;

// The items of a folder: Count, Item(i), Add(type); events ItemsEvents (ItemAdd).
class CSimItems : public CSimCollection
{
public:
    void Setup() override;
    void SetFolder(CSimFolder* folder) { m_folder = folder; }
    // Adds the item and fires ItemAdd(item).
    void AddItem(CSimItem* item);
    void RemoveItem(CSimItem* item);

private:
    CConnectionPoint m_events{this, DIID_ItemsEvents};
    CSimFolder* m_folder = nullptr;
};

// MAPIFolder: Name, EntryID, FolderPath, DefaultItemType, Items, CurrentView, Parent.
class CSimFolder : public CSimObject
{
public:
    void Setup() override;
    void Init(long defaultFolder, const std::wstring& name, long defaultItemType);
    void Shutdown() override;
    long DefaultFolder() const { return m_defaultFolder; }
    CSimItems* Items() const { return m_items; }
    CSimView* View() const { return m_view; }
    // The folder's MAPI contents table (one row per item), made when first asked for.
    CSimMapiTable* ContentsTable();
    // Tells the contents table's sinks that a row was added, deleted or modified.
    void TableEvent(ULONG tableEvent);

private:
    long m_defaultFolder = 0;
    CSimItems* m_items = nullptr;
    CSimView* m_view = nullptr;
    CComPtr<CComObject<CSimMapiTable>> m_contentsTable;
};

// A folder's view: Name, ViewType; the calendar's view answers _CalendarView and tells the
// selected time slot (SelectedStartTime, SelectedEndTime, read-only; the host sets them).
class CSimView : public CSimObject
{
public:
    void Setup() override;
    void Init(bool calendar);
    bool IsCalendar() const { return m_calendar; }
    void SetSelectedSlot(DATE start, DATE end);

private:
    bool m_calendar = false;
};

} // namespace simhost
