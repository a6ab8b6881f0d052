/*
 * Implements the accessible objects of the simple controls. Most overrides first look up their
 * control's interface with ControlInterface and fall back to the base class's answer when it is
 * missing. They give roles through AnswerRole, names through GetControlText and states through
 * GetControlStatus, which each subclass extends from its parent's result. Text controls are named
 * with WithoutMarkup, and progress bars with ProgressShareText. The native-window host takes its
 * role and its single child from the hosted window's own accessible object, fetched with
 * AccessibleObjectFromWindow.
 */
#include "uitoolkit/controls/AccControlProxies.h"

#include "platform/OnDemandCalls.h"
#include "platform/atl/ComPtr.h"
#include "platform/atl/HResultGuard.h"
#include "support/Log.h"
#include "uitoolkit/controls/ButtonUI.h"
#include "uitoolkit/controls/NativeEditUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/controls/ProgressUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/controls/WinObjectUI.h"

#include <string>

namespace UiKit
{

// Braces do not nest: "a{b}c" gives "ac", and "a{b{c}d}e" gives "ade", because the first closing
// brace ends the skip. In "a{b" there is no closing brace, so everything after the brace is
// dropped, giving "a".
CUiString WithoutMarkup(LPCWSTR text)
{
    std::wstring plain;
    bool inBraces = false;
    // A null text is read as empty, giving an empty string.
    for (const wchar_t* p = text ? text : L""; *p; ++p)
    {
        if (*p == L'{')
            inBraces = true;
        else if (*p == L'}')
            inBraces = false;
        else if (!inBraces)
            plain += *p;
    }
    return CUiString(plain.c_str());
}

CUiString ProgressShareText(int value, int minValue, int maxValue)
{
    // An empty or inverted range gives no name at all, and this also keeps the divisor passed to
    // MulDiv above zero.
    if (maxValue <= minValue)
        return CUiString();
    // MulDiv multiplies before it divides, so precision is kept. For value 30 in 10..90, it
    // computes 20 * 100 / 80 = 25, giving "25%". A value outside the range is not clamped, so the
    // share can fall below 0 or go above 100.
    const int share = ::MulDiv(value - minValue, 100, maxValue - minValue);
    return CUiString((std::to_wstring(share) + L"%").c_str());
}

// --- labels and texts ----------------------------------------------------------------------------------

STDMETHODIMP CAccLabelProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccLabelProxy::get_accRole");
    // ControlInterface<void> serves only as a test that the interface is present.
    if (!ControlInterface<void>(UiInterface::kLabel))
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_STATICTEXT);
}

CUiString CAccLabelProxy::GetControlText()
{
    auto* label = ControlInterface<CLabelUI>(UiInterface::kLabel);
    if (!label)
        return CAccProxyObject::GetControlText();
    return CUiString(label->GetDisplayText().c_str());
}

STDMETHODIMP CAccLinkProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccLinkProxy::get_accRole");
    auto* text = ControlInterface<CTextUI>(UiInterface::kText);
    if (!text)
        return CAccLabelProxy::get_accRole(varChild, pvarRole);
    // The role is a link only while the text holds at least one link item.
    return AnswerRole(varChild, pvarRole,
                      text->GetLinkItemCount() > 0 ? ROLE_SYSTEM_LINK : ROLE_SYSTEM_STATICTEXT);
}

CUiString CAccLinkProxy::GetControlText()
{
    auto* text = ControlInterface<CTextUI>(UiInterface::kText);
    if (!text)
        return CAccLabelProxy::GetControlText();
    // The display text is stripped of its brace markup, so the name holds only what is shown.
    return WithoutMarkup(text->GetDisplayText().c_str());
}

// --- edits ---------------------------------------------------------------------------------------------

namespace
{

// The native edit of an edit or meeting-number edit, or null.
CNativeEditUI* NativeEditOf(CControlUI* pControl)
{
    if (!pControl)
        return nullptr;
    // The edit interface is checked before the meeting-number edit; a control with either one
    // gives the same native-edit view.
    if (auto* edit = pControl->GetInterface(UiInterface::kEdit))
        return static_cast<CNativeEditUI*>(static_cast<CControlUI*>(edit));
    if (auto* number = pControl->GetInterface(UiInterface::kMeetingNumberEdit))
        return static_cast<CNativeEditUI*>(static_cast<CControlUI*>(number));
    return nullptr;
}

} // namespace

STDMETHODIMP CAccEditProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccEditProxy::get_accRole");
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_TEXT);
}

LONG CAccEditProxy::GetControlStatus(CControlUI* pControl)
{
    // The base state comes first; the protected and focused flags are only added to it.
    LONG state = CAccProxyObject::GetControlStatus(pControl);
    if (!pControl)
        return state;
    auto* rich = static_cast<CRichEditUI*>(pControl->GetInterface(UiInterface::kRichEdit));
    // A rich edit counts as a password field when its window style has ES_PASSWORD.
    if (rich && (rich->GetWinStyle() & ES_PASSWORD) != 0)
        state |= STATE_SYSTEM_PROTECTED;
    CNativeEditUI* native = NativeEditOf(pControl);
    if (native && native->IsPasswordMode())
        state |= STATE_SYSTEM_PROTECTED;
    HWND editWnd = native ? native->GetEditWnd() : nullptr;
    // Focus is taken from the native edit window being alive and visible, not from the control's
    // own focus state.
    if (::IsWindow(editWnd) && ::IsWindowVisible(editWnd))
        state |= STATE_SYSTEM_FOCUSED;
    return state;
}

CUiString CAccEditProxy::GetControlText()
{
    CControlUI* control = GetControl();
    auto* rich = ControlInterface<CRichEditUI>(UiInterface::kRichEdit);
    CNativeEditUI* native = NativeEditOf(control);
    // A password is never read out: a protected edit is named by its prompt (or tooltip) alone.
    if ((GetControlStatus(control) & STATE_SYSTEM_PROTECTED) != 0)
    {
        // The rich edit's prompt is used first and the native edit's prompt second; the text
        // itself is never read.
        CUiString prompt = rich ? rich->GetPromptText() : native ? native->GetPromptText() : CUiString();
        // When there is no prompt, the tooltip names the control, as long as a control exists.
        return prompt.IsEmpty() && control ? control->GetToolTip() : prompt;
    }
    // A non-empty text from the base wins over every fallback below.
    CUiString text = CAccProxyObject::GetControlText();
    if (!text.IsEmpty())
        return text;
    if (rich)
        text = rich->GetPromptText();
    if (!native)
        return text;
    // With a native edit, its prompt replaces the rich edit's prompt. A live native edit window
    // then replaces the prompt with its own text, even when that text is empty.
    text = native->GetPromptText();
    if (::IsWindow(native->GetEditWnd()))
        text = native->GetNativeText().c_str();
    return text;
}

// --- buttons, options, check boxes and tabs --------------------------------------------------------------

STDMETHODIMP CAccButtonProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccButtonProxy::get_accRole");
    auto* button = ControlInterface<CButtonUI>(UiInterface::kButton);
    if (!button)
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    // A drop-down button reports its own role; any other button reports a push button.
    return AnswerRole(varChild, pvarRole,
                      button->IsDropdownButton() ? ROLE_SYSTEM_BUTTONDROPDOWN : ROLE_SYSTEM_PUSHBUTTON);
}

STDMETHODIMP CAccButtonProxy::accDoDefaultAction(VARIANT varChild)
{
    CAutoFunTrace trace(L"CAccButtonProxy::accDoDefaultAction");
    // The activation is queued and runs after this call returns, so a dialog opened by the click
    // cannot hold up the client.
    return ActivateLater(L"Button", varChild);
}

STDMETHODIMP CAccOptionProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccOptionProxy::get_accRole");
    // Without the option interface, the button's role is used, and that in turn falls back to the
    // base's role.
    if (!ControlInterface<void>(UiInterface::kOption))
        return CAccButtonProxy::get_accRole(varChild, pvarRole);
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_RADIOBUTTON);
}

LONG CAccOptionProxy::GetControlStatus(CControlUI* pControl)
{
    LONG state = CAccProxyObject::GetControlStatus(pControl);
    // With no control, only the base state is returned.
    auto* option = pControl ? static_cast<COptionUI*>(pControl->GetInterface(UiInterface::kOption)) : nullptr;
    if (option && option->IsSelected())
        state |= STATE_SYSTEM_CHECKED;
    return state;
}

STDMETHODIMP CAccCheckBoxProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccCheckBoxProxy::get_accRole");
    // The check-button role is given unconditionally, whether or not the control has the option
    // interface.
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_CHECKBUTTON);
}

STDMETHODIMP CAccTabItemProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccTabItemProxy::get_accRole");
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_PAGETAB);
}

LONG CAccTabItemProxy::GetControlStatus(CControlUI* pControl)
{
    // The state is built on the option's, so a chosen tab reports checked as well as selected.
    LONG state = CAccOptionProxy::GetControlStatus(pControl);
    auto* option = pControl ? static_cast<COptionUI*>(pControl->GetInterface(UiInterface::kOption)) : nullptr;
    if (option && option->IsFocused())
        state |= STATE_SYSTEM_FOCUSED;
    if (option && option->IsSelected())
        state |= STATE_SYSTEM_SELECTED;
    return state;
}

// --- progress bars and sliders ---------------------------------------------------------------------------

STDMETHODIMP CAccProgressProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccProgressProxy::get_accRole");
    if (!ControlInterface<void>(UiInterface::kProgress))
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_PROGRESSBAR);
}

STDMETHODIMP CAccProgressProxy::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    CAutoFunTrace trace(L"CAccProgressProxy::get_accValue");
    auto* progress = ControlInterface<CProgressUI>(UiInterface::kProgress);
    if (!progress)
        return GetControl() ? CAccProxyObject::get_accValue(varChild, pszValue) : CO_E_OBJNOTCONNECTED;
    // Any result other than S_OK from the out-pointer check is returned unchanged, before anything
    // is written.
    const HRESULT hr = CheckCall(pszValue);
    if (hr != S_OK)
        return hr;
    *pszValue = nullptr;
    // Only the object itself has a value; asking for a child id gets E_FAIL with a null value.
    if (!IsSelf(varChild))
        return E_FAIL;
    return AtlGuardedCall([&]() -> HRESULT {
        *pszValue = ::SysAllocString(std::to_wstring(progress->GetValue()).c_str());
        return *pszValue ? S_OK : E_FAIL;
    });
}

CUiString CAccProgressProxy::GetControlText()
{
    auto* progress = ControlInterface<CProgressUI>(UiInterface::kProgress);
    if (!progress)
        return CUiString();
    return ProgressShareText(progress->GetValue(), progress->GetMinValue(), progress->GetMaxValue());
}

STDMETHODIMP CAccSliderProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccSliderProxy::get_accRole");
    // A slider without the slider interface takes the progress bar's role, which itself falls back
    // to the base's role.
    if (!ControlInterface<void>(UiInterface::kSlider))
        return CAccProgressProxy::get_accRole(varChild, pvarRole);
    return AnswerRole(varChild, pvarRole, ROLE_SYSTEM_SLIDER);
}

// --- the native-window host ------------------------------------------------------------------------------

HWND CAccWinObjectProxy::HostedWindow() const
{
    auto* host = ControlInterface<CWinObjectUI>(UiInterface::kWinObject);
    HWND hosted = host ? host->GetWinObject() : nullptr;
    // A handle whose window is gone counts as no hosted window.
    return ::IsWindow(hosted) ? hosted : nullptr;
}

STDMETHODIMP CAccWinObjectProxy::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccWinObjectProxy::get_accRole");
    HWND hosted = HostedWindow();
    // The base answers when there is no live hosted window, no out pointer, or a child id is asked
    // for instead of the object itself.
    if (!hosted || !pvarRole || !IsSelf(varChild))
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    CComPtr<IAccessible> client;
    if (FAILED(ondemand::AccessibleObjectFromWindow(hosted, static_cast<DWORD>(OBJID_CLIENT),
                                                    __uuidof(IAccessible),
                                                    reinterpret_cast<void**>(&client))) ||
        !client)
        return CAccProxyObject::get_accRole(varChild, pvarRole);
    // The role is the one the hosted window's client object reports.
    return client->get_accRole(varChild, pvarRole);
}

STDMETHODIMP CAccWinObjectProxy::get_accChildCount(long* pcountChildren)
{
    CAutoFunTrace trace(L"CAccWinObjectProxy::get_accChildCount");
    const HRESULT hr = CAccProxyObject::get_accChildCount(pcountChildren);
    // The count is changed only when the base succeeded and a live window is hosted; then that
    // window is the one child.
    if (hr == S_OK && HostedWindow())
        *pcountChildren = 1;
    return hr;
}

STDMETHODIMP CAccWinObjectProxy::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    CAutoFunTrace trace(L"CAccWinObjectProxy::get_accChild");
    if (!ControlInterface<void>(UiInterface::kWinObject))
        return CAccProxyObject::get_accChild(varChild, ppdispChild);
    const HRESULT hr = CheckCall(ppdispChild);
    if (hr != S_OK)
        return hr;
    *ppdispChild = nullptr;
    // Only integer child ids are accepted.
    if (varChild.vt != VT_I4)
        return E_INVALIDARG;
    if (varChild.lVal == CHILDID_SELF)
        return AnswerSelf(ppdispChild);
    HWND hosted = HostedWindow();
    // Child 1 is the only child, and only while a live window is hosted.
    if (varChild.lVal != 1 || !hosted)
        return E_FAIL;
    void* child = nullptr;
    // The IDispatch from the hosted window is passed on as it is, and the reference that came with
    // it goes to the caller.
    if (FAILED(ondemand::AccessibleObjectFromWindow(hosted, static_cast<DWORD>(OBJID_CLIENT), IID_IDispatch,
                                                    &child)) ||
        !child)
        return E_FAIL;
    *ppdispChild = static_cast<IDispatch*>(child);
    return S_OK;
}

} // namespace UiKit
