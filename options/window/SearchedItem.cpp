/*
 * Builds and runs one row of the people search popup. The constructor builds the row's layout into
 * the row itself, and DoInit then finds its background and name label by name. UpdateText and
 * UpdateBkColor keep the label and the highlight in step with the row's e-mail, name and
 * selection. A button press inside the row or the list's activation reports the e-mail to the
 * sink, and hovering over a row selects it.
 */
#include "options/window/SearchedItem.h"

#include "support/Log.h"
#include "uitoolkit/controls/ListRowState.h"

using namespace UiKit;

namespace
{

constexpr DWORD kNameColor = 0xFF666666;
constexpr DWORD kSelectedColor = 0xFFD5EDFF;

} // namespace

CSearchedItem::CSearchedItem(CPaintManagerUI* pm, IDialogBuilderCallback* callback, ISearchedItemSink* sink)
    : m_sink(sink)
{
    CDialogBuilder builder;
    // A failed build is only logged; the row keeps its fixed height, and the lookups in DoInit
    // then find nothing.
    if (!builder.Create(STRINGorID(kSearchedItemLayoutId), L"XML", callback, pm, this))
        LOG_ERROR << L"the search row layout could not be built";
    SetFixedHeight(kSearchedItemHeight);
}

void CSearchedItem::DoInit()
{
    CListContainerElementUI::DoInit();
    if (!m_pManager)
        return;
    m_background = m_pManager->FindSubControlByName(this, L"item_searched");
    m_nameLabel = dynamic_cast<CLabelUI*>(m_pManager->FindSubControlByName(this, L"lb_name"));
}

void CSearchedItem::UpdateText()
{
    SetEnabled(true);
    CMyString text = m_displayName;
    // The name and e-mail are compared without regard to case; when they differ the e-mail follows
    // in angle brackets. The row's own text and the label both get this string.
    if (m_displayName.CompareNoCase(m_email.GetString()) != 0)
    {
        text += L" <";
        text += m_email;
        text += L">";
    }
    SetText(text.GetString());
    if (m_nameLabel)
    {
        m_nameLabel->SetText(text.GetString());
        m_nameLabel->SetTextColor(kNameColor);
    }
}

void CSearchedItem::UpdateBkColor()
{
    // A selected row gets kSelectedColor; any other row gets colour 0.
    if (m_background)
        m_background->SetBkColor(IsSelected() ? kSelectedColor : 0);
}

void CSearchedItem::DoEvent(TEventUI& event)
{
    if (ForwardMouseWhenDisabled<CContainerUI>(event))
        return;
    CListContainerElementUI::DoEvent(event);
    // The base handles the event first. A press counts only inside m_rcItem, the row's rectangle.
    if (event.Type == UIEVT_BUTTONDOWN && ::PtInRect(&m_rcItem, event.ptMouse))
    {
        if (m_sink)
            m_sink->OnSearchedItemChosen(m_email);
    }
    else if (event.Type == UIEVT_MOUSEENTER && IsEnabled())
    {
        // Hovering moves the list's selection to this row, so Enter in HandleKey then chooses it.
        Select(true);
    }
    else if (event.Type == UIEVT_MOUSELEAVE && IsEnabled())
    {
        UpdateBkColor();
    }
}

bool CSearchedItem::Activate()
{
    CAutoFunTrace trace(L"CSearchedItem::Activate");
    if (m_sink)
        m_sink->OnSearchedItemChosen(m_email);
    return CListContainerElementUI::Activate();
}

// Each change of selection, from hover, keys or the list, repaints the highlight.
bool CSearchedItem::Select(bool bSelect)
{
    const bool result = CListContainerElementUI::Select(bSelect);
    UpdateBkColor();
    return result;
}

// Assistive tools read the label's text while the label is shown, and get an empty string
// otherwise.
CUiString CSearchedItem::GetAccDisplayName()
{
    if (m_nameLabel && m_nameLabel->IsVisible())
        return m_nameLabel->GetText();
    return CUiString();
}
