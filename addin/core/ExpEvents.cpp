// One attached explorer window.
#include "addin/core/ExpEvents.h"

#include "addin/core/EventDispatcher.h"
#include "addin/core/ItemValues.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

using namespace hostmodel;

// Each handler returns S_OK whatever its member does, so a member's outcome never reaches the
// event source. Only BeforeFolderSwitch and the Deleted Items folder's ItemAdd read an argument,
// the dispatch at index 0. Both connections are made with this object's own IUnknown.
CExpEvents::CExpEvents()
    : m_explorerEvents(DIID_ExplorerEvents_10, GetUnknown()),
      m_deletedItemsEvents(DIID_ItemsEvents, GetUnknown())
{
    m_explorerEvents.Bind(dispid::ExplorerClose, [this](CDispEventArgs&) {
        OnExplorerClose();
        return S_OK;
    });
    m_explorerEvents.Bind(dispid::ViewSwitch, [this](CDispEventArgs&) {
        OnViewSwitch();
        return S_OK;
    });
    m_explorerEvents.Bind(dispid::FolderSwitch, [this](CDispEventArgs&) {
        OnFolderSwitch();
        return S_OK;
    });
    m_explorerEvents.Bind(dispid::SelectionChange, [this](CDispEventArgs&) {
        OnSelectionChange();
        return S_OK;
    });
    m_explorerEvents.Bind(dispid::BeforeFolderSwitch, [this](CDispEventArgs& args) {
        OnBeforeFolderSwitch(args.GetDispatch(0));
        return S_OK;
    });
    // BeforeItemPaste is bound to a handler that does nothing but answer S_OK.
    m_explorerEvents.Bind(dispid::BeforeItemPaste, [](CDispEventArgs&) { return S_OK; });
    // An item added to the Deleted Items collection is how a deletion reaches this sink.
    m_deletedItemsEvents.Bind(dispid::ItemAdd, [this](CDispEventArgs& args) {
        OnItemDeleted(args.GetDispatch(0));
        return S_OK;
    });
}

HRESULT CExpEvents::FinalConstruct() noexcept
{
    CAutoFunTrace trace(L"CExpEvents::FinalConstruct");
    return S_OK;
}

void CExpEvents::FinalRelease() noexcept
{
    // Uninit returns at once when no explorer is held, for example after it has already run. It
    // also never releases m_deletedItems. The second Unadvise and the Release here cover both
    // cases.
    Uninit();
    m_deletedItemsEvents.Unadvise();
    m_deletedItems.Release();
}

HRESULT CExpEvents::Init(IDispatch* explorer, const ExplorerSinkLinks& links)
{
    CAutoFunTrace trace(L"CExpEvents::Init");
    // The links are stored before the null check, so a failed Init still keeps them.
    m_links = links;
    m_explorer = explorer;
    if (!m_explorer)
        return E_FAIL;
    // A failed advise is only logged. The window is still announced and the Deleted Items folder
    // still sunk.
    LOG_IF_FAILED(m_explorerEvents.Advise(m_explorer), L"explorer events advise");
    if (m_links.dispatcher)
        m_links.dispatcher->OnNewExplorer(m_explorer);
    SinkDeletedItems();
    return S_OK;
}

HRESULT CExpEvents::Uninit()
{
    CAutoFunTrace trace(L"CExpEvents::Uninit");
    if (!m_explorer)
        return S_OK;
    // Events are dropped before the dispatcher hears of the close. The explorer is released last
    // because the dispatcher is handed it to find the window's service. Once it is released, a
    // second Uninit returns at once.
    m_explorerEvents.Unadvise();
    // The deleted-items connection holds this object; it goes with the window.
    m_deletedItemsEvents.Unadvise();
    if (m_links.dispatcher)
        m_links.dispatcher->OnCloseExplorer(m_explorer);
    m_explorer.Release();
    return S_OK;
}

HRESULT CExpEvents::GetSelectedAppts(std::vector<CComPtr<IDispatch>>& items)
{
    CAutoFunTrace trace(L"CExpEvents::GetSelectedAppts");
    if (!m_explorer)
        return S_OK;
    CComPtr<IDispatch> selection;
    // Having no selection is not an error: `items` is left as it was and the result is S_OK.
    if (FAILED(DispGetDispatch(m_explorer, L"Selection", &selection)) || !selection)
    {
        LOG_INFO << L"None selection";
        return S_OK;
    }
    // Every qualifying item counts, also those behind a mail message or a received request.
    ForEachElement(selection, [&items](IDispatch* element) {
        if (IsAppointmentItem(element) && !IsReceivedMeeting(element))
            items.push_back(CComPtr<IDispatch>(element));
    });
    return S_OK;
}

void CExpEvents::SinkDeletedItems()
{
    CComPtr<IDispatch> application;
    CComPtr<IDispatch> session;
    CComVariant folder;
    // Each step from application to session to the default Deleted Items folder must succeed. Any
    // failure leaves the folder unsunk, so WatchesDeletedItems stays false and this sink can never
    // be chosen as the deletion reporter.
    if (FAILED(DispGetDispatch(m_explorer, L"Application", &application)) || !application ||
        FAILED(DispGetDispatch(application, L"Session", &session)) || !session ||
        FAILED(DispCallMethod(session, L"GetDefaultFolder",
                              {CComVariant(static_cast<long>(olFolderDeletedItems))}, &folder)) ||
        V_VT(&folder) != VT_DISPATCH || !V_DISPATCH(&folder))
        return;
    CComPtr<IDispatch> items;
    if (FAILED(DispGetDispatch(V_DISPATCH(&folder), L"Items", &items)) || !items)
        return;
    // The collection is kept before advising, so WatchesDeletedItems is true whatever the advise
    // returns.
    m_deletedItems = items;
    LOG_IF_FAILED(m_deletedItemsEvents.Advise(m_deletedItems), L"deleted-items events advise");
}

void CExpEvents::OnExplorerClose()
{
    CAutoFunTrace trace(L"CExpEvents::OnExplorerClose");
    if (m_links.owner)
        m_links.owner->OnExplorerClose(this);
}

void CExpEvents::OnViewSwitch()
{
    CAutoFunTrace trace(L"CExpEvents::OnViewSwitch");
}

void CExpEvents::OnFolderSwitch()
{
    CAutoFunTrace trace(L"CExpEvents::OnFolderSwitch");
}

void CExpEvents::OnSelectionChange()
{
    CAutoFunTrace trace(L"CExpEvents::OnSelectionChange");
}

void CExpEvents::OnBeforeFolderSwitch(IDispatch* newFolder)
{
    CAutoFunTrace trace(L"CExpEvents::OnBeforeFolderSwitch");
    CComPtr<IUnknown> folder;
    // Only a new folder that answers IID_MAPIFolder passes on. Without an explorer, a folder or
    // that interface, nothing happens.
    if (!m_explorer || !newFolder ||
        FAILED(newFolder->QueryInterface(IID_MAPIFolder, reinterpret_cast<void**>(&folder))))
        return;
    if (m_links.appointments)
        m_links.appointments->PostDetachClosedAppts();
}

void CExpEvents::OnItemDeleted(IDispatch* item)
{
    CAutoFunTrace trace(L"CExpEvents::OnItemDeleted");
    if (!item)
        return;
    if (!IsAppointmentItem(item))
    {
        LOG_INFO << L"Not appointment item";
        return;
    }
    // An unreadable MeetingStatus falls back to olNonMeeting, so such an item is treated as not
    // received.
    if (ReadItemLong(item, L"MeetingStatus", olNonMeeting) == olMeetingReceived)
    {
        LOG_INFO << L"Is received item";
        return;
    }
    // Every attached window sinks the same folder; one of them reports the deletion.
    if (m_links.owner && !m_links.owner->IsDeletionReporter(this))
        return;
    // A sink without an owner reports every deletion itself.
    IAppointmentSide* appointments = m_links.appointments;
    if (!appointments)
        return;
    // An appointment the side has not attached yet is attached first, so the deletion event has an
    // appointment to go to.
    if (!appointments->IsAttached(item))
        appointments->OnAttachAppt(item);
    LOG_IF_FAILED(appointments->DispatchDeleteEventToAppointment(item), L"deletion of an appointment");
}
