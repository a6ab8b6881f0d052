/*
 * A person element in the picker, a button with an e-mail, and the way it removes itself when
 * clicked. DoInit subscribes the element's own OnNotify handler once. That handler, on a click
 * sent by this element, asks the owner picker to remove it. BuildFromLayout builds an element from
 * resource layout 500 and returns it only when the layout's root really is a person element.
 * MarkRefused recolours the element and sets its tooltip.
 */
#include "options/window/BuddySelectBoxElementUI.h"

#include "options/window/BuddySelectBoxUI.h"
#include "support/Log.h"

#include <cwchar>

using namespace UiKit;

namespace
{

constexpr DWORD kRefusedText = 0xFFB3261E;
constexpr DWORD kRefusedBackground = 0xFFFCE8E6;
constexpr DWORD kRefusedHotBackground = 0xFFF8D7D3;

} // namespace

CBuddySelectBoxElementUI::CBuddySelectBoxElementUI() = default;

CBuddySelectBoxElementUI::~CBuddySelectBoxElementUI()
{
    // The handler is removed only if DoInit added it, since an element can be destroyed without
    // ever being initialised.
    if (m_subscribed)
        OnNotify -= MakeDelegate(this, &CBuddySelectBoxElementUI::OnOwnNotify);
}

CBuddySelectBoxElementUI* CBuddySelectBoxElementUI::BuildFromLayout(CPaintManagerUI* pm, IDialogBuilderCallback* callback)
{
    CAutoFunTrace trace(L"CBuddySelectBoxElementUI::BuildFromLayout");
    CDialogBuilder builder;
    CControlUI* control = builder.Create(STRINGorID(kBuddyElementLayoutId), L"XML", callback, pm);
    if (!control)
        return nullptr;
    // The builder returns a base control; a root of any other class is deleted here, so the caller
    // gets either a person element or null.
    auto* element = dynamic_cast<CBuddySelectBoxElementUI*>(control);
    if (!element)
    {
        LOG_ERROR << L"the person element layout has no person element at its root";
        delete control;
    }
    return element;
}

LPVOID CBuddySelectBoxElementUI::GetInterface(LPCWSTR pstrName)
{
    // Returns the pointer adjusted to the IBuddySelectBoxElementUI base; the picker finds its
    // elements through this name instead of by concrete class.
    if (pstrName && wcscmp(pstrName, kBuddyElementInterface) == 0)
        return static_cast<IBuddySelectBoxElementUI*>(this);
    return CButtonUI::GetInterface(pstrName);
}

UINT CBuddySelectBoxElementUI::GetControlFlags() const
{
    return CTRLFLAG_SETCURSOR;
}

void CBuddySelectBoxElementUI::DoInit()
{
    CButtonUI::DoInit();
    // DoInit can run more than once, and the flag keeps the element from adding its click handler
    // twice.
    if (!m_subscribed)
    {
        OnNotify += MakeDelegate(this, &CBuddySelectBoxElementUI::OnOwnNotify);
        m_subscribed = true;
    }
    SetAutoWidth(true);
}

void CBuddySelectBoxElementUI::MarkRefused(const CMyString& reason)
{
    // Sets the text, background, hover, pressed and border colours together, and replaces any
    // tooltip with the reason.
    m_refused = true;
    SetTextColor(kRefusedText);
    SetBkColor(kRefusedBackground);
    SetHotBkColor(kRefusedHotBackground);
    SetPushedBkColor(kRefusedHotBackground);
    SetBorderColor(kRefusedText);
    SetToolTip(reason.GetString());
}

bool CBuddySelectBoxElementUI::OnOwnNotify(void* param)
{
    auto* msg = static_cast<TNotifyUI*>(param);
    // Clicks from other controls, other kinds of notification and elements with no owner pass
    // through untouched.
    if (msg->pSender != this || msg->sType != UiNotify::kClick || !m_ownerBox)
        return true;
    CAutoFunTrace trace(L"CBuddySelectBoxElementUI::OnOwnNotify");
    // The picker hands the element to the manager's delayed cleanup: it lives until this click is over.
    m_ownerBox->Remove(this);
    // The element is now removed and awaiting cleanup; clearing the sender stops later handlers of
    // this same notification from acting on it.
    msg->pSender = nullptr;
    return true;
}
