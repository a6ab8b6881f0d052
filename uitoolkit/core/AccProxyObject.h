#pragma once

// What a screen reader sees of a toolkit control: a process-wide switch, the events raised for
// accessibility clients, and CAccProxyObject, the IAccessible object that stands for exactly one
// control. The control creates its proxy on first request (CAccProxyHolder), holds one reference and
// unbinds it when it is destroyed; from then on a proxy still held by a client answers every call with
// CO_E_OBJNOTCONNECTED. Names come from the control's text, completed by a prefix, a display name and a
// suffix set on the proxy, or from a notifier answering "query_acc_text" (wParam: the buffer's length
// in characters, lParam: a zero-filled wide buffer to write a terminated name into).
//
// Per-control proxies with other roles, states, values and children derive from it
// (core/AccContainerProxy.h, controls/AccControlProxies.h and controls/AccListProxies.h).

#include "uitoolkit/core/UiTypes.h"

#include <windows.h>
#include <oleacc.h>

#include <new>

namespace UiKit
{

class CControlUI;

// GetInterface of the control (out of line, so that this header needs no control header).
LPVOID ControlInterfaceOf(CControlUI* pControl, LPCWSTR pstrName);

// The switch is on until something turns it off; while it is off no proxy is created and no event is
// raised.
void EnableAccSupport(int enable);
int IsAccSupportEnabled();
// NotifyWinEvent with these values while accessibility support is on.
void AccNotifyEvent(DWORD event, HWND hWnd, LONG objectId, LONG childId);
// The event for the control (its manager's identity, CHILDID_SELF) while its paint window exists and
// is visible.
void AccNotifyControlEvent(DWORD event, CControlUI* pControl);

// The length in characters of the buffer handed to "query_acc_text" notifiers.
constexpr int kAccTextBufferLength = 512;

class CAccProxyObject : public IAccessible
{
public:
    CAccProxyObject() = default;
    CAccProxyObject(const CAccProxyObject&) = delete;
    CAccProxyObject& operator=(const CAccProxyObject&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    // IDispatch: not implemented.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                               DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;
    // IAccessible
    STDMETHODIMP get_accParent(IDispatch** ppdispParent) override;
    STDMETHODIMP get_accChildCount(long* pcountChildren) override;
    STDMETHODIMP get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    STDMETHODIMP get_accName(VARIANT varChild, BSTR* pszName) override;
    STDMETHODIMP get_accValue(VARIANT varChild, BSTR* pszValue) override;
    STDMETHODIMP get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP get_accState(VARIANT varChild, VARIANT* pvarState) override;
    STDMETHODIMP get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    STDMETHODIMP get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
    STDMETHODIMP get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    STDMETHODIMP get_accFocus(VARIANT* pvarChild) override;
    STDMETHODIMP get_accSelection(VARIANT* pvarChildren) override;
    STDMETHODIMP get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    STDMETHODIMP accSelect(long flagsSelect, VARIANT varChild) override;
    STDMETHODIMP accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                             VARIANT varChild) override;
    STDMETHODIMP accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    STDMETHODIMP accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    STDMETHODIMP accDoDefaultAction(VARIANT varChild) override;
    STDMETHODIMP put_accName(VARIANT varChild, BSTR szName) override;
    STDMETHODIMP put_accValue(VARIANT varChild, BSTR szValue) override;

    void SetControl(CControlUI* pControl);
    CControlUI* GetControl() const;
    void SetPrefixName(LPCWSTR pstrText);
    CUiString GetPrefixName() const;
    void SetSuffixName(LPCWSTR pstrText);
    CUiString GetSuffixName() const;
    void SetDisplayName(LPCWSTR pstrText);
    CUiString GetDisplayName() const;
    void SetRootPanel(int rootPanel);
    int GetRootPanel() const;
    // The title of the paint window, or of its top-level window when the paint window is an untitled
    // child; empty without a paint window.
    CUiString GetAccWindowTitle() const;
    // The control's rectangle in screen pixels; empty without a paint window.
    static RECT GetControlScreenRect(CControlUI* pControl);

protected:
    virtual ~CAccProxyObject() = default;
    // The control's accessible state: focused, invisible and unavailable; 0 without a control.
    virtual LONG GetControlStatus(CControlUI* pControl);
    // The control's text, else its tooltip.
    virtual CUiString GetControlText();

    // CO_E_OBJNOTCONNECTED once the control is gone, E_INVALIDARG for a null output, else S_OK.
    HRESULT CheckCall(const void* pOut) const;
    static bool IsSelf(const VARIANT& varChild);
    // The control's interface of that name, or null.
    template <class T> T* ControlInterface(LPCWSTR pstrName) const;
    // Answers a text as a new BSTR; an empty text answers null. S_OK either way.
    static HRESULT AnswerText(const CUiString& text, BSTR* pOut);
    static void AnswerI4(VARIANT* pOut, LONG value);
    // Answers this proxy as a child (child id CHILDID_SELF) with one more reference.
    HRESULT AnswerSelf(IDispatch** ppdispChild);
    // A default action of a control with that interface: for self, the control is activated once the
    // call has returned (posted to its window, so that a drop list or a dialog it opens does not hold
    // the client); S_OK for any child. Without the interface, not implemented.
    HRESULT ActivateLater(LPCWSTR pstrInterface, const VARIANT& varChild) const;
    // A subclass's role: `role` for self, VT_EMPTY for any other child; S_OK unless the call fails
    // its checks.
    HRESULT AnswerRole(const VARIANT& varChild, VARIANT* pvarRole, LONG role) const;

private:
    // The name a "query_acc_text" notifier gives the control; empty when none does.
    CUiString QueryNotifierText() const;
    CUiString ComposeName();

    CControlUI* m_pControl = nullptr;
    volatile LONG m_cRef = 0;
    CUiString m_sPrefixName;
    CUiString m_sSuffixName;
    CUiString m_sDisplayName;
    int m_bRootPanel = 0;
};

template <class T> T* CAccProxyObject::ControlInterface(LPCWSTR pstrName) const
{
    return m_pControl ? static_cast<T*>(ControlInterfaceOf(m_pControl, pstrName)) : nullptr;
}

// The control's one reference to its proxy. Provide creates and binds the proxy, of the class the
// control chooses, on first request while support is on; Reset (and the destructor) unbinds it and lets
// go of the reference, while clients may still hold the proxy.
class CAccProxyHolder
{
public:
    CAccProxyHolder() = default;
    CAccProxyHolder(const CAccProxyHolder&) = delete;
    CAccProxyHolder& operator=(const CAccProxyHolder&) = delete;
    ~CAccProxyHolder() { Reset(); }

    template <class TProxy> CAccProxyObject* Provide(CControlUI* pControl)
    {
        if (!m_pProxy && IsAccSupportEnabled())
        {
            m_pProxy = new (std::nothrow) TProxy();
            if (m_pProxy)
            {
                m_pProxy->SetControl(pControl);
                m_pProxy->AddRef();
            }
        }
        return m_pProxy;
    }
    CAccProxyObject* Get() const { return m_pProxy; }
    void Reset();

private:
    CAccProxyObject* m_pProxy = nullptr;
};

} // namespace UiKit
