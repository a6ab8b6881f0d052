/*
 * Keeps this controller tied to one picker. Attaching subscribes to the picker's destruction and
 * notifications, to its edit's notifications and to its manager's key filter; detaching, or the
 * picker's destruction, undoes that. Each text change or focus gain in the edit rebuilds a sorted
 * suggestion list from the buddies and shows those not yet chosen in a popup under the picker.
 * While that popup is visible, it takes Return, the arrows and Escape. A choice reported through
 * the sink adds an element, clears the typed text and refreshes the list.
 */
#include "options/window/BuddySelectHandler.h"

#include "options/window/BuddySelectBoxUI.h"
#include "options/window/SearchResultsWnd.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"

#include <algorithm>
#include <set>

using namespace UiKit;

namespace
{

// The gap between the picker's bottom and the popup, in the units of the picker's logical
// position.
constexpr int kPopupGap = 2;

CMyString Lowered(const CMyString& text)
{
    CMyString lowered = text;
    lowered.MakeLower();
    return lowered;
}

// True when loweredFilter occurs in text without regard to case; an empty filter occurs in every
// non-empty text.
bool Contains(const CMyString& text, const CMyString& loweredFilter)
{
    return !text.IsEmpty() && Lowered(text).Find(loweredFilter.GetString()) >= 0;
}

} // namespace

CBuddySelectHandler::CBuddySelectHandler(CPaintManagerUI* pm, IDialogBuilderCallback* callback)
    : m_pm(pm), m_callback(callback)
{
}

CBuddySelectHandler::~CBuddySelectHandler()
{
    // The popup goes first, then every subscription to the picker, its edit and the key filter is
    // dropped before the handler goes.
    HidePopup();
    Detach();
}

void CBuddySelectHandler::Detach()
{
    if (!m_box)
        return;
    m_box->OnDestroy -= MakeDelegate(this, &CBuddySelectHandler::OnBoxDestroyed);
    if (CRichEditUI* edit = m_box->GetEdit())
    {
        // The filter is removed from the manager stored at attach time, which may no longer be the
        // picker's manager.
        if (m_filterManager)
            m_filterManager->RemovePreMessageFilter(this);
        m_box->OnNotify -= MakeDelegate(this, &CBuddySelectHandler::OnBoxNotify);
        edit->OnNotify -= MakeDelegate(this, &CBuddySelectHandler::OnEditNotify);
    }
    m_box = nullptr;
    m_filterManager = nullptr;
}

bool CBuddySelectHandler::OnBoxDestroyed(void*)
{
    // The picker went with its layout before the handler: nothing of it may be touched any more.
    HidePopup();
    if (m_filterManager)
        m_filterManager->RemovePreMessageFilter(this);
    m_box = nullptr;
    m_filterManager = nullptr;
    return true;
}

void CBuddySelectHandler::AttachSelectBox(CBuddySelectBoxUI* box)
{
    CAutoFunTrace trace(L"CBuddySelectHandler::AttachSelectBox");
    // The previous picker's popup goes before its subscriptions are dropped; a null box leaves the
    // handler detached.
    HidePopup();
    Detach();
    m_box = box;
    if (!m_box)
        return;
    m_box->OnDestroy += MakeDelegate(this, &CBuddySelectHandler::OnBoxDestroyed);
    m_box->OnNotify += MakeDelegate(this, &CBuddySelectHandler::OnBoxNotify);
    m_box->GetEdit()->OnNotify += MakeDelegate(this, &CBuddySelectHandler::OnEditNotify);
    // Key messages of this manager reach MessageHandler before the edit sees them, so the popup
    // can take the arrows and Return.
    m_filterManager = m_box->GetManager();
    if (m_filterManager)
        m_filterManager->AddPreMessageFilter(this);
}

void CBuddySelectHandler::SetBuddies(const std::vector<BuddyInfo>& buddies)
{
    CAutoFunTrace trace(L"CBuddySelectHandler::SetBuddies");
    m_buddies = buddies;
}

void CBuddySelectHandler::HidePopup()
{
    if (!m_popup)
        return;
    CAutoFunTrace trace(L"CBuddySelectHandler::HidePopup");
    // The popup may be the one running this call (a click on one of its rows): it goes when its own
    // message handling has ended.
    m_popup.release()->CloseLater();
}

bool CBuddySelectHandler::IsPopupVisible() const
{
    return m_popup && m_popup->WndIsWindow() && m_popup->WndIsVisible();
}

bool CBuddySelectHandler::OnBoxNotify(void*)
{
    return true;
}

bool CBuddySelectHandler::OnEditNotify(void* param)
{
    auto* msg = static_cast<TNotifyUI*>(param);
    // Notifications on the edit's event from any other sender are ignored.
    if (!m_box || msg->pSender != m_box->GetEdit())
        return true;
    if (msg->sType == UiNotify::kTextChanged || msg->sType == UiNotify::kSetFocus)
    {
        RefreshSuggestions();
        ShowSuggestions();
    }
    else if (msg->sType == UiNotify::kKillFocus && !m_box->GetEdit()->IsFocused())
    {
        HidePopup();
    }
    return true;
}

void CBuddySelectHandler::RefreshSuggestions()
{
    m_suggestions.clear();
    if (!m_box)
        return;
    CMyString filter = m_box->GetEdit()->GetText().GetData();
    filter.TrimSpaces();
    filter.MakeLower();
    for (const BuddyInfo& buddy : m_buddies)
        if (Contains(buddy.email, filter) || Contains(buddy.displayName, filter))
            InsertSuggestion(buddy.email);
}

void CBuddySelectHandler::InsertSuggestion(const CMyString& email)
{
    if (email.IsEmpty())
        return;
    // Duplicates are found without regard to case: "Ann@x" is dropped while "ann@x" is present.
    for (const CMyString& present : m_suggestions)
        if (present.CompareNoCase(email.GetString()) == 0)
            return;
    // Searches from the back for the last entry that sorts before email and inserts right after
    // it. With {amy, cat}, "Bob" stops at "amy" and gives {amy, Bob, cat}; when no entry sorts
    // before it, rend's base is begin and it goes first.
    const auto after = std::find_if(m_suggestions.rbegin(), m_suggestions.rend(), [&](const CMyString& present) {
        return present.CompareNoCase(email.GetString()) < 0;
    });
    m_suggestions.insert(after.base(), email);
}

void CBuddySelectHandler::ShowSuggestions()
{
    if (!m_box || !m_box->GetManager())
        return;
    // A full picker takes nobody more; it says so itself.
    if (m_box->IsFull())
    {
        HidePopup();
        return;
    }
    std::set<CMyString> chosen;
    m_box->CollectEmails(chosen);
    std::vector<CMyString> shown;
    // Suggestions already in the picker are left out; when none remain, the popup is hidden rather
    // than shown empty.
    for (const CMyString& email : m_suggestions)
        if (chosen.count(email) == 0)
            shown.push_back(email);
    if (shown.empty())
    {
        HidePopup();
        return;
    }
    CAutoFunTrace trace(L"CBuddySelectHandler::ShowSuggestions");
    const HWND pickerWindow = m_box->GetManager()->GetPaintWindow();
    // The popup goes at the picker's left edge, kPopupGap below its bottom, in screen coordinates
    // of the picker's window, and is as wide as the picker.
    const RECT box = CHighDpi::ToLogic(m_box->GetPos());
    POINT point = {box.left, box.bottom + kPopupGap};
    CHighDpi::ClientToScreenHdpi(pickerWindow, &point);
    if (!m_popup)
    {
        auto popup = std::make_unique<CSearchResultsWnd>();
        // On failure m_popup stays null, so the next notification tries to create it again.
        if (!popup->Create(pickerWindow, nullptr, kSearchPopupStyle, kSearchPopupExStyle))
        {
            LOG_ERROR << L"the search popup could not be created";
            return;
        }
        m_popup = std::move(popup);
    }
    // Sink, picker, rows and row count are given again on every show, so a reused popup shows the
    // current list.
    m_popup->SetSink(this);
    m_popup->SetSelectBox(m_box);
    m_popup->FillResults(shown, true);
    m_popup->SetVisibleRows(m_visibleRows);
    m_popup->ShowAt(point, box.right - box.left);
}

LRESULT CBuddySelectHandler::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool& bHandled)
{
    // Keys reach the popup only while it is visible; otherwise every message passes on untouched.
    if (uMsg != WM_KEYDOWN || !IsPopupVisible())
        return 0;
    switch (wParam)
    {
    case VK_RETURN:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        m_popup->HandleKey(static_cast<UINT>(wParam));
        bHandled = true;
        break;
    case VK_ESCAPE:
        HidePopup();
        bHandled = true;
        break;
    // Every other key, typing included, is left to the edit, which then reports the text change.
    default:
        break;
    }
    return 0;
}

void CBuddySelectHandler::OnBuddyChosen(const CMyString& email, CBuddySelectBoxUI* box)
{
    CAutoFunTrace trace(L"CBuddySelectHandler::OnBuddyChosen");
    if (!box || box != m_box || !box->GetEdit())
        return;
    CRichEditUI* edit = box->GetEdit();
    // Focus returns to the edit before any early return, so the user can go on typing after a
    // choice.
    edit->SetFocus();
    std::set<CMyString> chosen;
    box->CollectEmails(chosen);
    // Nothing is added for an e-mail already chosen or for a picker that does not take several
    // elements.
    if (chosen.count(email) != 0 || !box->IsMultiElements())
        return;
    BuddyInfo info;
    GetBuddyInfo(email, info);
    // When no buddy has this e-mail, info keeps its default, and an empty name makes the element
    // show the e-mail.
    const CMyString text = info.displayName.IsEmpty() ? email : info.displayName;
    if (box->AddPersonElement(text, email, m_callback, m_pm))
        edit->SetText(L"");
    // The list is rebuilt for the current text, and the person just added is left out of the
    // popup.
    RefreshSuggestions();
    ShowSuggestions();
}

void CBuddySelectHandler::GetBuddyInfo(const CMyString& email, BuddyInfo& info)
{
    for (const BuddyInfo& buddy : m_buddies)
    {
        // The first buddy whose e-mail is exactly equal wins; with none, info is left unchanged.
        if (buddy.email == email)
        {
            info = buddy;
            return;
        }
    }
}
