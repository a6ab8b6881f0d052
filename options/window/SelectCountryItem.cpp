/*
 * Builds one row of the country picker from its layout and binds the row's check box when the
 * toolkit initialises the row. From then on the box's selection changes are passed, with the row's
 * code, to the click sink.
 */
#include "options/window/SelectCountryItem.h"

#include "support/Log.h"

using namespace UiKit;

CSelectCountryItem::CSelectCountryItem(CPaintManagerUI* pm, IDialogBuilderCallback* callback, IOnClickCountrySink* sink,
                                       const CMyString& code, const CMyString& name, bool checked)
    : m_code(code), m_name(name), m_initialCheck(checked), m_sink(sink)
{
    // A failed build is only logged, and the row is still given its fixed height.
    CDialogBuilder builder;
    if (!builder.Create(STRINGorID(kCountryItemLayoutId), L"xml", callback, pm, this))
        LOG_ERROR << L"the country row layout could not be built";
    SetFixedHeight(kCountryItemHeight);
}

CSelectCountryItem::~CSelectCountryItem()
{
    if (m_check)
        m_check->OnNotify -= MakeDelegate(this, &CSelectCountryItem::OnCheckNotify);
}

void CSelectCountryItem::DoInit()
{
    CListContainerElementUI::DoInit();
    // A second DoInit does nothing once the box is bound, so the delegate is never added twice.
    if (m_check || !m_pManager)
        return;
    m_check = dynamic_cast<COptionUI*>(m_pManager->FindSubControlByName(this, L"chk_country"));
    if (!m_check)
        return;
    // The starting state is set without a notification, so it never reaches the sink.
    m_check->SelectedWithoutNotify(m_initialCheck);
    m_check->SetText(m_name.GetString());
    m_check->OnNotify += MakeDelegate(this, &CSelectCountryItem::OnCheckNotify);
}

void CSelectCountryItem::SetEnabled(bool bEnable)
{
    if (m_check)
        m_check->SetEnabled(bEnable);
}

bool CSelectCountryItem::IsEnabled() const
{
    // Before the box is bound, the base class answers.
    return m_check ? m_check->IsEnabled() : CListContainerElementUI::IsEnabled();
}

CUiString CSelectCountryItem::GetAccDisplayName()
{
    return CUiString(m_name.GetString());
}

bool CSelectCountryItem::OnCheckNotify(void* param)
{
    auto* msg = static_cast<TNotifyUI*>(param);
    // Only selection changes of this row's own box are reported, with the box's new state; every
    // message is answered true.
    if (msg->pSender == m_check && msg->sType == UiNotify::kSelectChanged && m_sink)
        m_sink->OnClickCountry(m_code, m_check->IsSelected());
    return true;
}
