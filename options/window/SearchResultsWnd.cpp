/*
 * Fills, sizes, shows and closes the people search popup. Rows are reused across fills:
 * FillResults hides every row, then rewrites them in order from the first and adds new rows only
 * past the existing ones, and ListHeight sizes the window from the rows left visible. A choice
 * made by a row's click or activation, or by Enter through HandleKey, reaches OnSearchedItemChosen
 * and goes to the sink together with the select box. CloseLater and OnFinalMessage share
 * m_deleteWhenDestroyed, so the object is deleted only after its window has received its final
 * message.
 */
#include "options/window/SearchResultsWnd.h"

#include "options/window/ListStepping.h"
#include "options/window/SearchedItem.h"
#include "support/Log.h"

using namespace UiKit;

namespace
{

// Posted to the popup by CloseLater.
constexpr UINT kDestroyLaterMessage = WM_APP + 0x128;
// The shadow's inset on each side; ShowAt also moves and narrows the window by it.
constexpr int kShadowInset = 3;
constexpr UINT kShowFlags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

} // namespace

CSearchResultsWnd::CSearchResultsWnd() = default;

CSearchResultsWnd::~CSearchResultsWnd() = default;

void CSearchResultsWnd::BindControls()
{
    m_list = dynamic_cast<CListUI*>(FindControl(L"list_searched_public_groups"));
}

void CSearchResultsWnd::GetShadowPicture(LPCWSTR& name, RECT& corners, RECT& margins)
{
    name = L"editdefaultbk_new.png";
    corners = RECT{kShadowInset, kShadowInset, kShadowInset, kShadowInset};
    margins = corners;
}

// The shadow sees every message first, and its result is not used; the popup's own cases follow.
LRESULT CSearchResultsWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    LRESULT shadowResult = 0;
    ProcessShadowMessage(GetHWND(), uMsg, wParam, lParam, shadowResult);
    switch (uMsg)
    {
    case WM_CREATE:
        CreatePopup();
        return 0;
    case WM_DESTROY:
        // Later FillResults, ListHeight and HandleKey calls then do nothing instead of touching
        // the destroyed layout.
        m_list = nullptr;
        break;
    case WM_MOUSEACTIVATE:
        // Clicking a row leaves the activation and the keyboard focus with the picker below it.
        return MA_NOACTIVATE;
    // Reached only after CloseLater; WndDestroy leads to OnFinalMessage, which then deletes the
    // object.
    case kDestroyLaterMessage:
        WndDestroy();
        return 0;
    default:
        break;
    }
    return CQUIWindowBaseImpl::HandleMessage(uMsg, wParam, lParam);
}

void CSearchResultsWnd::CloseLater()
{
    CAutoFunTrace trace(L"CSearchResultsWnd::CloseLater");
    // Dropped first, so nothing is reported to the sink or the box once closing has begun.
    m_sink = nullptr;
    m_box = nullptr;
    if (!WndIsWindow())
    {
        delete this;
        return;
    }
    m_deleteWhenDestroyed = true;
    WndShow(SW_HIDE);
    PostMessage(kDestroyLaterMessage);
}

void CSearchResultsWnd::OnFinalMessage(HWND hWnd)
{
    CQUIWindowBaseImpl::OnFinalMessage(hWnd);
    if (m_deleteWhenDestroyed)
        delete this;
}

// An empty list returns early and leaves the earlier rows as they were. Otherwise every row is
// hidden, and the first m_rowsInUse rows are rewritten in the order of emails.
void CSearchResultsWnd::FillResults(const std::vector<CMyString>& emails, bool selectFirst)
{
    CAutoFunTrace trace(L"CSearchResultsWnd::FillResults");
    if (!m_list || emails.empty())
        return;
    // Read before the rows are hidden so that, without selectFirst, the search for a selectable
    // row starts again from the old position.
    const int remembered = m_list->GetCurSel();
    for (int i = 0; i < m_list->GetCount(); ++i)
        m_list->GetItemAt(i)->SetVisible(false);
    m_rowsInUse = 0;
    int shown = 0;
    for (const CMyString& email : emails)
    {
        CSearchedItem* row = nullptr;
        if (m_rowsInUse < m_list->GetCount())
        {
            row = dynamic_cast<CSearchedItem*>(m_list->GetItemAt(m_rowsInUse));
        }
        else
        {
            row = new CSearchedItem(GetPaintManager(), this, this);
            if (!m_list->Add(row))
            {
                delete row;
                row = nullptr;
            }
        }
        if (row)
        {
            ++m_rowsInUse;
            BuddyInfo info;
            info.email = email;
            // Without a sink, or for a person the sink does not know, the row shows only what
            // BuddyInfo holds besides the e-mail.
            if (m_sink)
                m_sink->GetBuddyInfo(email, info);
            row->SetEmail(info.email);
            row->SetDisplayName(info.displayName);
            row->UpdateText();
            row->SetVisible(true);
            ++shown;
        }
        // The check comes after the increment, so at most kMaxSearchRowsShown + 1 rows are shown.
        if (shown > kMaxSearchRowsShown)
            break;
    }
    const int found = m_list->FindSelectable(selectFirst ? 0 : remembered, true);
    m_list->SelectItem(found, false);
}

int CSearchResultsWnd::ListHeight() const
{
    if (!m_list)
        return 0;
    std::vector<CControlUI*> visible;
    for (int i = 0; i < m_list->GetCount(); ++i)
        if (m_list->GetItemAt(i)->IsVisible())
            visible.push_back(m_list->GetItemAt(i));
    if (visible.empty())
        return 0;
    // Fewer rows than m_visibleRows: the window is exactly as tall as those rows. Otherwise it is
    // m_visibleRows times the first row's height, and the list scrolls through the rest.
    if (static_cast<int>(visible.size()) < m_visibleRows)
    {
        int height = 0;
        for (CControlUI* row : visible)
            height += row->GetFixedHeight();
        return height;
    }
    return m_list->GetItemAt(0)->GetFixedHeight() * m_visibleRows;
}

bool CSearchResultsWnd::ShowAt(POINT point, int width)
{
    CAutoFunTrace trace(L"CSearchResultsWnd::ShowAt");
    if (!WndIsWindow())
        return false;
    // Example: width 300 at point (100, 200) gives m_width 294 and a list rect of left 103, top
    // 203, right 397, bottom 203 plus ListHeight.
    m_width = width - 2 * kShadowInset;
    RECT rect = {0, 0, m_width, ListHeight()};
    ::OffsetRect(&rect, point.x + kShadowInset, point.y + kShadowInset);
    WndSetPosHdpi(nullptr, rect, kShowFlags);
    WndShow(SW_SHOWNOACTIVATE);
    return true;
}

void CSearchResultsWnd::HandleKey(UINT key)
{
    if (!m_list)
        return;
    CAutoFunTrace trace(L"CSearchResultsWnd::HandleKey");
    if (key == VK_RETURN)
    {
        // Enter counts only while the popup is shown and a row is selected.
        if (!WndIsWindow() || !WndIsVisible())
            return;
        const int selected = m_list->GetCurSel();
        if (selected < 0)
            return;
        if (auto* row = dynamic_cast<CSearchedItem*>(m_list->GetItemAt(selected)))
            OnSearchedItemChosen(CMyString(row->GetEmail()));
        return;
    }
    if (key == VK_UP || key == VK_DOWN)
        StepListSelection(*m_list, key == VK_DOWN ? 1 : -1);
}

void CSearchResultsWnd::OnSearchedItemChosen(const CMyString& email)
{
    CAutoFunTrace trace(L"CSearchResultsWnd::OnSearchedItemChosen");
    if (m_sink)
        m_sink->OnBuddyChosen(email, m_box);
}
