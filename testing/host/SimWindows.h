// Windows: explorers (folder windows) and inspectors (item windows) with their collections.
#pragma once

#include "testing/host/SimCollection.h"

namespace simhost
{

class CSimFolder;
class CSimItem;
class CSimDocument;

// Explorers: Count, Item(i), Add(Folder, DisplayMode); events ExplorersEvents (NewExplorer).
class CSimExplorers : public CSimCollection
{
public:
    void Setup() override;
    HRESULT FireNewExplorer(CSimObject* explorer);

private:
    CConnectionPoint m_events{this, DIID_ExplorersEvents};
};

// What an explorer's Selection gives: a snapshot that holds its items for as long as it lives.
class CSimSelectionSnapshot : public CSimCollection
{
public:
    void Hold(CSimObject* item)
    {
        Append(item);
        m_held.push_back(item->GetDispatch());
    }
    void Shutdown() override
    {
        m_held.clear();
        CSimCollection::Shutdown();
    }

private:
    std::vector<CComPtr<IDispatch>> m_held;
};

// _Explorer: Application, Session, CurrentFolder (get, put), CurrentView, Selection, Caption,
// Width, Height, Close(), Activate(), Display(); events ExplorerEvents_10.
class CSimExplorer : public CSimObject
{
public:
    void Setup() override;
    void Open(CSimFolder* folder);
    CSimFolder* CurrentFolder() const { return m_folder; }
    bool IsOpen() const { return m_open; }
    // BeforeFolderSwitch(NewFolder, Cancel) (E_ABORT when cancelled), FolderSwitch, and
    // ViewSwitch when the kind of view changed.
    HRESULT SwitchFolder(CSimFolder* folder);
    // Replaces the selection and fires SelectionChange.
    HRESULT Select(const std::vector<CSimItem*>& items);
    const std::vector<CSimItem*>& Selection() const { return m_selection; }
    // Fires Close and removes the explorer from Explorers.
    HRESULT Close();

private:
    CConnectionPoint m_events{this, DIID_ExplorerEvents_10};
    CSimFolder* m_folder = nullptr;
    std::vector<CSimItem*> m_selection;
    bool m_open = false;
};

// Inspectors: Count, Item(i); events InspectorsEvents (NewInspector).
class CSimInspectors : public CSimCollection
{
public:
    void Setup() override;
    HRESULT FireNewInspector(CSimObject* inspector);

private:
    CConnectionPoint m_events{this, DIID_InspectorsEvents};
};

// _Inspector: Application, Session, CurrentItem, EditorType, WordEditor (the
// document, Nothing for a plain-text editor), Caption, Width, Height, Close(SaveMode),
// Activate(), Display(); events InspectorEvents (Close).
class CSimInspector : public CSimObject
{
public:
    void Setup() override;
    void Shutdown() override;
    void SetItem(CSimItem* item) { m_item = item; }
    CSimItem* Item() const { return m_item; }
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    // Null for a plain-text editor.
    CSimDocument* Document();
    HRESULT FireClose();

private:
    CConnectionPoint m_events{this, DIID_InspectorEvents};
    CSimItem* m_item = nullptr;
    CSimDocument* m_document = nullptr;
    bool m_shown = false;
};

} // namespace simhost
