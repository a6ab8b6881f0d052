// Explorer and inspector windows of the simulated host.
#include "testing/host/SimHost.h"

#include "support/Log.h"

namespace simhost
{

void CSimExplorers::Setup()
{
    CSimCollection::Setup();
    OfferEventPoint(m_events);
    AddMethod(
        L"Add",
        [this](CDispCallArgs& args, CComVariant& out) {
            CComPtr<IDispatch> given;
            // A second argument is accepted but never read.
            HRESULT hr = args.ToDispatch(0, given);
            if (FAILED(hr))
                return hr;
            // FolderOf maps the given object back to one of the host's folders. Anything else,
            // Nothing included, raises E_INVALIDARG.
            CSimFolder* folder = m_host->FolderOf(given);
            if (!folder)
                return Raise(E_INVALIDARG, L"The folder does not exist.");
            SetResult(out, m_host->OpenExplorer(folder));
            return S_OK;
        },
        1, 2);
}

HRESULT CSimExplorers::FireNewExplorer(CSimObject* explorer)
{
    // The new explorer is passed to sinks as its dispatch interface.
    return m_events.Fire(dispid::NewExplorer, {CComVariant(explorer->GetDispatch())});
}

void CSimExplorer::Setup()
{
    AnswerInterface(IID_Explorer);
    OfferEventPoint(m_events);
    // The getters below use the host pointer captured here at Setup.
    CSimHost* host = m_host;
    AddObject(L"Application", [host] { return host->Application()->GetDispatch(); });
    AddObject(L"Session", [host] { return host->Session()->GetDispatch(); });
    // A late-bound put of CurrentFolder goes through SwitchFolder, so it fires the same events. A
    // cancellation reaches the caller as a raised E_ABORT, and other failures pass through
    // unchanged.
    const PutHandler switchFolder = [this](CDispCallArgs&, const VARIANT& value) {
        CComPtr<IDispatch> given;
        HRESULT hr = CDispCallArgs::ToDispatch(value, given);
        if (FAILED(hr))
            return hr;
        CSimFolder* folder = m_host->FolderOf(given);
        if (!folder)
            return Raise(E_INVALIDARG, L"The folder does not exist.");
        hr = SwitchFolder(folder);
        return hr == E_ABORT ? Raise(E_ABORT, L"The operation was cancelled.") : hr;
    };
    AddProperty(
        L"CurrentFolder",
        [this](CDispCallArgs&, CComVariant& out) {
            SetResult(out, m_folder);
            return S_OK;
        },
        switchFolder);
    AddObject(L"CurrentView",
              [this]() -> IDispatch* { return m_folder ? m_folder->View()->GetDispatch() : nullptr; });
    AddProperty(L"Selection", [this, host](CDispCallArgs&, CComVariant& out) {
        // Every read gives a new snapshot, as a real selection object is.
        CComPtr<CSimSelectionSnapshot> selection = host->CreateTransient<CSimSelectionSnapshot>(L"Selection");
        // Hold keeps a reference on each item, so the snapshot stays valid even after the
        // explorer's selection changes.
        for (CSimItem* item : m_selection)
            selection->Hold(item);
        SetResult(out, selection);
        return S_OK;
    });
    AddProperty(L"Caption", [this](CDispCallArgs&, CComVariant& out) {
        // The caption is the current folder's Name, read late-bound; it is empty while no folder
        // is open.
        out = (m_folder ? m_folder->ReadText(L"Name") : std::wstring()).c_str();
        return S_OK;
    });
    // Width and Height are writable plain values with no effect elsewhere here.
    AddValue(L"Width", CComVariant(1200L));
    AddValue(L"Height", CComVariant(800L));
    AddMethod(L"Close", [this](CDispCallArgs&, CComVariant&) { return Close(); });
    // Activate and Display act the same way: both only ask the host to activate this explorer.
    AddMethod(L"Activate", [this, host](CDispCallArgs&, CComVariant&) {
        host->Activate(this);
        return S_OK;
    });
    AddMethod(L"Display", [this, host](CDispCallArgs&, CComVariant&) {
        host->Activate(this);
        return S_OK;
    });
}

void CSimExplorer::Open(CSimFolder* folder)
{
    m_folder = folder;
    m_open = true;
}

HRESULT CSimExplorer::SwitchFolder(CSimFolder* folder)
{
    CAutoFunTrace trace(L"CSimExplorer::SwitchFolder");
    // A null folder gives E_INVALIDARG. Switching to the folder already open does nothing and
    // fires no events.
    if (!folder)
        return E_INVALIDARG;
    if (folder == m_folder)
        return S_OK;
    bool cancelled = false;
    m_host->Note(L"BeforeFolderSwitch " + Label() + L" to " + folder->Label());
    FireWithCancel(m_events, dispid::BeforeFolderSwitch, {CComVariant(folder->GetDispatch())}, cancelled);
    // A sink that sets Cancel stops the switch before any state has changed.
    if (cancelled)
    {
        m_host->Note(L"FolderSwitch cancelled " + Label());
        return E_ABORT;
    }
    // This is computed before m_folder is replaced. Going from a calendar folder to a mail folder
    // fires ViewSwitch after FolderSwitch; going from one calendar to another fires only
    // FolderSwitch. The first folder always counts as a change.
    const bool viewChanged = !m_folder || m_folder->View()->IsCalendar() != folder->View()->IsCalendar();
    m_folder = folder;
    // The old folder's selection is dropped without firing SelectionChange.
    m_selection.clear();
    m_host->Note(L"FolderSwitch " + Label());
    m_events.Fire(dispid::FolderSwitch);
    if (viewChanged)
    {
        m_host->Note(L"ViewSwitch " + Label());
        m_events.Fire(dispid::ViewSwitch);
    }
    return S_OK;
}

HRESULT CSimExplorer::Select(const std::vector<CSimItem*>& items)
{
    CAutoFunTrace trace(L"CSimExplorer::Select");
    // The items are stored as given, duplicates and an empty list included, and the event fires
    // even when nothing changed.
    m_selection = items;
    m_host->Note(L"SelectionChange " + Label());
    return m_events.Fire(dispid::SelectionChange);
}

HRESULT CSimExplorer::Close()
{
    CAutoFunTrace trace(L"CSimExplorer::Close");
    // A second Close does nothing and fires nothing.
    if (!m_open)
        return S_OK;
    m_host->Note(L"ExplorerClose " + Label());
    // Close is fired while the explorer is still open and listed; only after that is it removed.
    m_events.Fire(dispid::ExplorerClose);
    m_open = false;
    m_host->Explorers()->RemoveElement(this);
    return S_OK;
}

void CSimInspectors::Setup()
{
    CSimCollection::Setup();
    OfferEventPoint(m_events);
}

HRESULT CSimInspectors::FireNewInspector(CSimObject* inspector)
{
    return m_events.Fire(dispid::NewInspector, {CComVariant(inspector->GetDispatch())});
}

void CSimInspector::Setup()
{
    AnswerInterface(IID_Inspector);
    OfferEventPoint(m_events);
    CSimHost* host = m_host;
    // The editor kind is read once here, and EditorType is registered read-only.
    const bool word = host->Options().wordEditor;
    AddObject(L"Application", [host] { return host->Application()->GetDispatch(); });
    AddObject(L"Session", [host] { return host->Session()->GetDispatch(); });
    AddObject(L"CurrentItem", [this]() -> IDispatch* { return m_item ? m_item->GetDispatch() : nullptr; });
    AddValue(L"EditorType", CComVariant(static_cast<long>(word ? olEditorWord : olEditorText)), false);
    AddProperty(L"WordEditor", [this](CDispCallArgs&, CComVariant& out) {
        // Document may be null, which the caller sees as Nothing.
        SetResult(out, Document());
        return S_OK;
    });
    AddProperty(L"Caption", [this](CDispCallArgs&, CComVariant& out) {
        out = (m_item ? m_item->ReadText(L"Subject") : std::wstring()).c_str();
        return S_OK;
    });
    AddValue(L"Width", CComVariant(900L));
    AddValue(L"Height", CComVariant(700L));
    AddValue(L"Left", CComVariant(100L));
    AddValue(L"Top", CComVariant(100L));
    AddMethod(
        L"Close",
        [this](CDispCallArgs& args, CComVariant&) {
            LONG mode = olSave;
            // Exactly one argument is required, and the save mode is passed on to the item's
            // Close.
            HRESULT hr = args.ToLong(0, mode);
            if (FAILED(hr))
                return hr;
            // Once the inspector has no item, the call raises E_FAIL.
            return m_item ? m_item->Close(mode) : Raise(E_FAIL, L"The window is closed.");
        },
        1, 1);
    AddMethod(L"Activate", [this, host](CDispCallArgs&, CComVariant&) {
        host->Activate(this);
        return S_OK;
    });
    AddMethod(L"Display", [this](CDispCallArgs&, CComVariant&) {
        return m_item ? m_item->Display() : Raise(E_FAIL, L"The window is closed.");
    });
}

void CSimInspector::Shutdown()
{
    m_item = nullptr;
    m_document = nullptr;
    CSimObject::Shutdown();
}

CSimDocument* CSimInspector::Document()
{
    // The result is null when the host does not use the word editor, or when no item is set.
    if (!m_host->Options().wordEditor || !m_item)
        return nullptr;
    // The document is created on the first request, and the same one is given after that.
    if (!m_document)
    {
        m_document = m_host->Create<CSimDocument>(L"Document", this);
        m_document->SetItem(m_item);
    }
    return m_document;
}

HRESULT CSimInspector::FireClose()
{
    return m_events.Fire(dispid::InspectorClose);
}

} // namespace simhost
