/*
 * Implements the COM accessibility proxy of a control: reference counting, IDispatch stubs that
 * decline late binding, and IAccessible answers drawn from the bound control's text, state and
 * screen position. The implemented getters pass through CheckCall first, which answers
 * CO_E_OBJNOTCONNECTED once CAccProxyHolder::Reset has detached the control, so a client holding
 * the proxy never reaches a freed control through those calls. A process-wide switch gates the
 * win-event notifications. Names are taken in order from a notifier's answer, then from prefix,
 * display name or text, and suffix, and finally, for a root panel, from the window title.
 */
#include "uitoolkit/core/AccProxyObject.h"

#include "platform/OnDemandCalls.h"
#include "platform/atl/HResultGuard.h"
#include "support/Log.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/LayoutMath.h"

#include <atomic>

namespace UiKit
{

namespace
{

// An atomic, so the switch can be flipped from any thread; it starts on, and here it only gates
// AccNotifyEvent.
std::atomic<int> g_accSupport{1};

// Titles longer than this buffer are cut by GetWindowTextW.
constexpr int kWindowTitleLength = 256;

// A laid-out control that a container scrolling within the window cuts off whole: a reader finds it
// off the screen until it is scrolled into view.
bool IsScrolledOut(const CControlUI* pControl)
{
    // ShownPart is the part of the control its scrolling containers leave visible; an empty part
    // means the control is wholly cut off.
    const RECT shown = LayoutMath::ShownPart(pControl);
    return ::IsRectEmpty(&shown) != FALSE;
}

} // namespace

void EnableAccSupport(int enable)
{
    g_accSupport = enable;
}

int IsAccSupportEnabled()
{
    return g_accSupport;
}

void AccNotifyEvent(DWORD event, HWND hWnd, LONG objectId, LONG childId)
{
    if (IsAccSupportEnabled())
        ::NotifyWinEvent(event, hWnd, objectId, childId);
}

// Events go out only for a control whose paint window exists and is visible. They are addressed by
// the manager's accessible id for the control, as the control itself.
void AccNotifyControlEvent(DWORD event, CControlUI* pControl)
{
    CPaintManagerUI* manager = pControl ? pControl->GetManager() : nullptr;
    HWND hWnd = manager ? manager->GetPaintWindow() : nullptr;
    if (::IsWindow(hWnd) && ::IsWindowVisible(hWnd))
        AccNotifyEvent(event, hWnd, manager->GetAccessibleId(pControl), CHILDID_SELF);
}

LPVOID ControlInterfaceOf(CControlUI* pControl, LPCWSTR pstrName)
{
    return pControl ? pControl->GetInterface(pstrName) : nullptr;
}

// m_pProxy is cleared before the proxy is touched, so a Reset reached again during Release finds
// nothing left to do. The control is detached before the holder's reference is dropped, so clients
// still holding the proxy then get CO_E_OBJNOTCONNECTED.
void CAccProxyHolder::Reset()
{
    CAccProxyObject* proxy = m_pProxy;
    m_pProxy = nullptr;
    if (!proxy)
        return;
    proxy->SetControl(nullptr);
    proxy->Release();
}

// --- IUnknown and IDispatch --------------------------------------------------------------------------

STDMETHODIMP CAccProxyObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    // All three interfaces get the same pointer, since IAccessible derives from IDispatch and
    // IUnknown. Each success adds a reference the caller must release.
    if (riid == __uuidof(IAccessible) || riid == IID_IDispatch || riid == IID_IUnknown)
    {
        *ppv = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CAccProxyObject::AddRef()
{
    return static_cast<ULONG>(::InterlockedIncrement(&m_cRef));
}

STDMETHODIMP_(ULONG) CAccProxyObject::Release()
{
    // The count is kept in a local, so nothing is read from the object after it has been deleted.
    const LONG count = ::InterlockedDecrement(&m_cRef);
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

STDMETHODIMP CAccProxyObject::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// --- IAccessible -------------------------------------------------------------------------------------

STDMETHODIMP CAccProxyObject::get_accParent(IDispatch** ppdispParent)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accParent");
    const HRESULT hr = CheckCall(ppdispParent);
    if (hr != S_OK)
        return hr;
    *ppdispParent = nullptr;
    // A control with a parent answers with the parent's proxy, or S_FALSE if the parent has none.
    // A top-level control instead answers with the paint window's own accessible object, whose
    // reference passes to the caller.
    if (CControlUI* parent = m_pControl->GetParent())
    {
        CAccProxyObject* proxy = parent->GetAccProxyObject();
        if (!proxy)
            return S_FALSE;
        proxy->AddRef();
        *ppdispParent = proxy;
        return S_OK;
    }
    CPaintManagerUI* manager = m_pControl->GetManager();
    HWND hWnd = manager ? manager->GetPaintWindow() : nullptr;
    if (!::IsWindow(hWnd))
        return S_FALSE;
    void* window = nullptr;
    if (FAILED(ondemand::AccessibleObjectFromWindow(hWnd, static_cast<DWORD>(OBJID_WINDOW),
                                                    __uuidof(IAccessible), &window)) ||
        !window)
        return S_FALSE;
    *ppdispParent = static_cast<IAccessible*>(window);
    return S_OK;
}

STDMETHODIMP CAccProxyObject::get_accChildCount(long* pcountChildren)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accChildCount");
    const HRESULT hr = CheckCall(pcountChildren);
    if (hr != S_OK)
        return hr;
    *pcountChildren = 0;
    return S_OK;
}

STDMETHODIMP CAccProxyObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accChild");
    const HRESULT hr = CheckCall(ppdispChild);
    if (hr != S_OK)
        return hr;
    *ppdispChild = nullptr;
    if (!IsSelf(varChild))
        return E_INVALIDARG;
    return AnswerSelf(ppdispChild);
}

STDMETHODIMP CAccProxyObject::get_accName(VARIANT varChild, BSTR* pszName)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accName");
    const HRESULT hr = CheckCall(pszName);
    if (hr != S_OK)
        return hr;
    *pszName = nullptr;
    return AtlGuardedCall([&]() -> HRESULT {
        // A notifier's text wins over everything else and is returned even for child ids other
        // than self.
        const CUiString answered = QueryNotifierText();
        if (!answered.IsEmpty())
            return AnswerText(answered, pszName);
        if (!m_pControl) // a notifier destroyed the control
            return CO_E_OBJNOTCONNECTED;
        if (!IsSelf(varChild))
            return E_INVALIDARG;
        CUiString name = ComposeName();
        // A root panel without a composed name borrows the window title.
        if (name.IsEmpty() && m_bRootPanel)
            name = GetAccWindowTitle();
        return AnswerText(name, pszName);
    });
}

STDMETHODIMP CAccProxyObject::get_accValue(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::get_accDescription(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accRole");
    const HRESULT hr = CheckCall(pvarRole);
    if (hr != S_OK)
        return hr;
    if (!IsSelf(varChild))
        return E_INVALIDARG;
    // A root panel is reported as a window; any other control as a pane.
    AnswerI4(pvarRole, m_bRootPanel ? ROLE_SYSTEM_WINDOW : ROLE_SYSTEM_PANE);
    return S_OK;
}

STDMETHODIMP CAccProxyObject::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accState");
    const HRESULT hr = CheckCall(pvarState);
    if (hr != S_OK)
        return hr;
    if (!IsSelf(varChild))
        return E_INVALIDARG;
    AnswerI4(pvarState, GetControlStatus(m_pControl));
    return S_OK;
}

STDMETHODIMP CAccProxyObject::get_accHelp(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::get_accHelpTopic(BSTR*, VARIANT, long*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::get_accKeyboardShortcut(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::get_accFocus(VARIANT* pvarChild)
{
    CAutoFunTrace trace(L"CAccProxyObject::get_accFocus");
    const HRESULT hr = CheckCall(pvarChild);
    if (hr != S_OK)
        return hr;
    ::VariantInit(pvarChild);
    // The answer is VT_EMPTY when the control is not focused and CHILDID_SELF when it is.
    if (m_pControl->IsFocused())
        AnswerI4(pvarChild, CHILDID_SELF);
    return S_OK;
}

STDMETHODIMP CAccProxyObject::get_accSelection(VARIANT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::get_accDefaultAction(VARIANT, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::accSelect(long, VARIANT)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                          VARIANT varChild)
{
    CAutoFunTrace trace(L"CAccProxyObject::accLocation");
    HRESULT hr = CheckCall(pxLeft);
    if (hr != S_OK)
        return hr;
    // CheckCall already covered pxLeft; the other three pointers are checked here.
    if (!pyTop || !pcxWidth || !pcyHeight)
        return E_INVALIDARG;
    if (!IsSelf(varChild))
        return E_INVALIDARG;
    // A control without a live window gets a zero rectangle, so zeros are reported.
    const RECT rc = GetControlScreenRect(m_pControl);
    *pxLeft = rc.left;
    *pyTop = rc.top;
    *pcxWidth = rc.right - rc.left;
    *pcyHeight = rc.bottom - rc.top;
    return S_OK;
}

STDMETHODIMP CAccProxyObject::accNavigate(long, VARIANT, VARIANT*)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::accHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    CAutoFunTrace trace(L"CAccProxyObject::accHitTest");
    const HRESULT hr = CheckCall(pvarChild);
    if (hr != S_OK)
        return hr;
    ::VariantInit(pvarChild);
    // Only the control itself can be hit: a point outside gives VT_EMPTY, and PtInRect leaves out
    // the right and bottom edges.
    const RECT rc = GetControlScreenRect(m_pControl);
    if (::PtInRect(&rc, POINT{xLeft, yTop}))
        AnswerI4(pvarChild, CHILDID_SELF);
    return S_OK;
}

STDMETHODIMP CAccProxyObject::accDoDefaultAction(VARIANT)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::put_accName(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP CAccProxyObject::put_accValue(VARIANT, BSTR)
{
    return E_NOTIMPL;
}

// --- the proxy's own operations ----------------------------------------------------------------------

void CAccProxyObject::SetControl(CControlUI* pControl)
{
    m_pControl = pControl;
}

CControlUI* CAccProxyObject::GetControl() const
{
    return m_pControl;
}

void CAccProxyObject::SetPrefixName(LPCWSTR pstrText)
{
    // Null is stored as an empty string, so the getters never return null text.
    m_sPrefixName = pstrText ? pstrText : L"";
}

CUiString CAccProxyObject::GetPrefixName() const
{
    return m_sPrefixName;
}

void CAccProxyObject::SetSuffixName(LPCWSTR pstrText)
{
    m_sSuffixName = pstrText ? pstrText : L"";
}

CUiString CAccProxyObject::GetSuffixName() const
{
    return m_sSuffixName;
}

void CAccProxyObject::SetDisplayName(LPCWSTR pstrText)
{
    m_sDisplayName = pstrText ? pstrText : L"";
}

CUiString CAccProxyObject::GetDisplayName() const
{
    return m_sDisplayName;
}

void CAccProxyObject::SetRootPanel(int rootPanel)
{
    // The flag selects the window role and the window-title fallback for the name.
    m_bRootPanel = rootPanel;
}

int CAccProxyObject::GetRootPanel() const
{
    return m_bRootPanel;
}

CUiString CAccProxyObject::GetAccWindowTitle() const
{
    CPaintManagerUI* manager = m_pControl ? m_pControl->GetManager() : nullptr;
    HWND hWnd = manager ? manager->GetPaintWindow() : nullptr;
    if (!::IsWindow(hWnd))
        return CUiString();
    // A child paint window with no text of its own takes the title of its top-level ancestor
    // instead.
    if (::GetWindowTextLengthW(hWnd) <= 0 && (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) != 0)
        hWnd = ::GetAncestor(hWnd, GA_ROOT);
    wchar_t title[kWindowTitleLength] = {};
    ::GetWindowTextW(hWnd, title, kWindowTitleLength);
    return CUiString(title);
}

RECT CAccProxyObject::GetControlScreenRect(CControlUI* pControl)
{
    RECT rc = {0, 0, 0, 0};
    CPaintManagerUI* manager = pControl ? pControl->GetManager() : nullptr;
    HWND hWnd = manager ? manager->GetPaintWindow() : nullptr;
    if (!::IsWindow(hWnd))
        return rc;
    rc = pControl->GetPos();
    // Both corners are mapped from the paint window's client coordinates; a control at (10, 5, 60,
    // 25) in a client area whose origin is at screen (100, 200) gives (110, 205, 160, 225).
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ClientToScreen(hWnd, &corners[0]);
    ::ClientToScreen(hWnd, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

LONG CAccProxyObject::GetControlStatus(CControlUI* pControl)
{
    if (!pControl)
        return 0;
    LONG state = 0;
    if (pControl->IsFocused())
        state |= STATE_SYSTEM_FOCUSED;
    // Invisible and off-screen exclude each other. Off-screen needs a non-empty laid-out position,
    // so a control never laid out is not reported off-screen. Focus and unavailability are set
    // independently.
    if (!pControl->IsVisible())
        state |= STATE_SYSTEM_INVISIBLE;
    else if (::IsRectEmpty(&pControl->GetPos()) == FALSE && IsScrolledOut(pControl))
        state |= STATE_SYSTEM_OFFSCREEN;
    if (!pControl->IsEnabled())
        state |= STATE_SYSTEM_UNAVAILABLE;
    return state;
}

CUiString CAccProxyObject::GetControlText()
{
    if (!m_pControl)
        return CUiString();
    CUiString text = m_pControl->GetText();
    // An empty text falls back to the tooltip.
    return text.IsEmpty() ? m_pControl->GetToolTip() : text;
}

HRESULT CAccProxyObject::CheckCall(const void* pOut) const
{
    // A detached proxy reports CO_E_OBJNOTCONNECTED before a null out pointer is considered.
    if (!m_pControl)
        return CO_E_OBJNOTCONNECTED;
    return pOut ? S_OK : E_INVALIDARG;
}

bool CAccProxyObject::IsSelf(const VARIANT& varChild)
{
    // Any other variant type, VT_EMPTY included, does not count as the control itself.
    return varChild.vt == VT_I4 && varChild.lVal == CHILDID_SELF;
}

HRESULT CAccProxyObject::AnswerText(const CUiString& text, BSTR* pOut)
{
    *pOut = nullptr;
    // Empty text is answered as S_OK with a null BSTR. A non-empty answer is a new BSTR that the
    // caller frees.
    if (text.IsEmpty())
        return S_OK;
    *pOut = ::SysAllocString(text.GetData());
    return *pOut ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAccProxyObject::AnswerSelf(IDispatch** ppdispChild)
{
    // The caller receives its own reference to this proxy.
    AddRef();
    *ppdispChild = this;
    return S_OK;
}

void CAccProxyObject::AnswerI4(VARIANT* pOut, LONG value)
{
    ::VariantInit(pOut);
    pOut->vt = VT_I4;
    pOut->lVal = value;
}

HRESULT CAccProxyObject::ActivateLater(LPCWSTR pstrInterface, const VARIANT& varChild) const
{
    if (!m_pControl)
        return CO_E_OBJNOTCONNECTED;
    // Controls without the named interface have no default action. A child id other than self, or
    // a missing manager, returns S_OK without doing anything. Otherwise the action is posted to
    // the manager, so it runs later and not within this call.
    if (!m_pControl->GetInterface(pstrInterface))
        return E_NOTIMPL;
    CPaintManagerUI* manager = m_pControl->GetManager();
    if (IsSelf(varChild) && manager)
        manager->PostAccDefaultAction(m_pControl);
    return S_OK;
}

HRESULT CAccProxyObject::AnswerRole(const VARIANT& varChild, VARIANT* pvarRole, LONG role) const
{
    const HRESULT hr = CheckCall(pvarRole);
    if (hr != S_OK)
        return hr;
    ::VariantInit(pvarRole);
    // Unlike the base get_accRole, a child id other than self gets S_OK with VT_EMPTY rather than
    // E_INVALIDARG.
    if (IsSelf(varChild))
        AnswerI4(pvarRole, role);
    return S_OK;
}

CUiString CAccProxyObject::QueryNotifierText() const
{
    // m_pControl is read without a check, so callers must make sure a control is bound;
    // get_accName does so through CheckCall.
    CPaintManagerUI* manager = m_pControl->GetManager();
    if (!manager)
        return CUiString();
    wchar_t buffer[kAccTextBufferLength] = {};
    // The buffer length goes in the WPARAM and the buffer in the LPARAM. A buffer still empty
    // afterwards means no notifier answered.
    manager->SendNotify(m_pControl, UiNotify::kQueryAccText, kAccTextBufferLength,
                        reinterpret_cast<LPARAM>(buffer));
    // A notifier may fill the whole buffer: the name never runs past it.
    buffer[kAccTextBufferLength - 1] = L'\0';
    return CUiString(buffer);
}

CUiString CAccProxyObject::ComposeName()
{
    // The parts are joined with single spaces: prefix "Save", no display name, text "file" and
    // suffix "button" give "Save file button".
    CUiString name = m_sPrefixName;
    if (!name.IsEmpty())
        name += L" ";
    name += m_sDisplayName.IsEmpty() ? GetControlText() : m_sDisplayName;
    if (!m_sSuffixName.IsEmpty())
    {
        name += L" ";
        name += m_sSuffixName;
    }
    return name;
}

} // namespace UiKit
