#pragma once

// The accessible objects of the simple controls: labels and texts, edits, buttons, options, check
// boxes and tabs, progress bars and sliders, and the native-window host. Each gives its control's role,
// state, text, value or default action; names, locations and parents are the base's (AccProxyObject.h).
// A role with an interface test is answered only while the control has that interface, else the
// base class's role is.

#include "uitoolkit/core/AccProxyObject.h"

namespace UiKit
{

// Static text: the label's display text.
class CAccLabelProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    CUiString GetControlText() override;
};

// A text control: a link while its text holds links, else static text; named without its markup.
class CAccLinkProxy : public CAccLabelProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    CUiString GetControlText() override;
};

// Edits, meeting-number edits and rich edits: editable text, protected when it hides a password,
// named by the text, else the prompt, else the native edit window's text.
class CAccEditProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    LONG GetControlStatus(CControlUI* pControl) override;
    CUiString GetControlText() override;
};

// Push buttons (drop-down buttons as such); the default action activates the button once the call has
// returned (a click may open a dialog, which must not hold the client).
class CAccButtonProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP accDoDefaultAction(VARIANT varChild) override;
};

// Radio buttons: checked while selected.
class CAccOptionProxy : public CAccButtonProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    LONG GetControlStatus(CControlUI* pControl) override;
};

// Check boxes: an option's state and action under the check-button role.
class CAccCheckBoxProxy : public CAccOptionProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
};

// Tabs of a tab bar: selected while chosen, focused while chosen in a focused bar.
class CAccTabItemProxy : public CAccOptionProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;

protected:
    LONG GetControlStatus(CControlUI* pControl) override;
};

// Progress bars: the value as the value, the share of the range done as the name ("25%"); an empty
// range has no share.
class CAccProgressProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP get_accValue(VARIANT varChild, BSTR* pszValue) override;

protected:
    CUiString GetControlText() override;
};

class CAccSliderProxy : public CAccProgressProxy
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
};

// The native-window host: the hosted window's own accessible object is its one child, and the host
// takes that object's role.
class CAccWinObjectProxy : public CAccProxyObject
{
public:
    STDMETHODIMP get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    STDMETHODIMP get_accChildCount(long* pcountChildren) override;
    STDMETHODIMP get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;

private:
    // The hosted window while the control hosts a live one, else null.
    HWND HostedWindow() const;
};

// The text with every part from an opening brace up to and including the next closing brace removed
// (a closing brace without an opening one goes too).
CUiString WithoutMarkup(LPCWSTR text);
// The share of min..max that value has reached, as "25%"; empty for an empty range.
CUiString ProgressShareText(int value, int minValue, int maxValue);

} // namespace UiKit
