#pragma once

// The host side of the system's windowless text services for one rich edit control: it tells the
// services where they draw (the control's client rectangle in the toolkit window), which default
// character and paragraph formats and property bits apply, and turns their requests into toolkit
// operations (the manager's device context and window, toolkit timers, capture and focus, and the
// control's own scroll bars).
//
// One host per control, made by the control's DoInit (StartServices) and released by its destructor;
// the control clears the owner first, after which every host method degrades to 0, false or no action.

#include "uitoolkit/controls/TextServices.h"

namespace UiKit
{

class CRichEditUI;

class CTxtWinHost : public ITextHost2
{
public:
    CTxtWinHost();
    CTxtWinHost(const CTxtWinHost&) = delete;
    CTxtWinHost& operator=(const CTxtWinHost&) = delete;

    // Creates the services for the owner (one reference held by the caller on success). On failure
    // the host deletes itself and answers false.
    bool StartServices(CRichEditUI* owner, const CREATESTRUCTW* pcs);
    ITextServices* GetTextServices() const { return m_services; }
    void ClearOwner() { m_owner = nullptr; }

    void PlaceClientRect(const RECT& rc);
    RECT QueryClientRect() const { return m_rcClient; }
    void ApplyFont(HFONT hFont);
    void ApplyTextColor(DWORD argb);
    void ApplyMaxLength(int length);
    void ApplyRichText(bool rich);
    void ApplyTransparency(bool transparent);
    void ApplyReadOnly(bool readOnly);
    // The style's line bits (multi-line, sideways and vertical scrolling, the scroll bars) replace the
    // host's; word wrap follows them as at the start (see StartServices).
    void ApplyLineStyle(DWORD style);
    HRESULT ActivateInPlace(const RECT* prc);
    bool ForwardSetCursor(const RECT* prc, POINT pt);
    bool HasMouseCapture() const { return (m_flags & kCaptured) != 0; }
    bool IsCaretShown() const { return m_caretShown; }
    SIZE CaretSize() const { return SIZE{m_caretWidth, m_caretHeight}; }
    DWORD GetStyle() const { return m_style; }
    wchar_t GetPasswordChar() const { return m_passwordChar; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ITextHost
    HDC TEXTHOST_CALL TxGetDC() override;
    INT TEXTHOST_CALL TxReleaseDC(HDC hdc) override;
    WINBOOL TEXTHOST_CALL TxShowScrollBar(INT fnBar, WINBOOL fShow) override;
    WINBOOL TEXTHOST_CALL TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags) override;
    WINBOOL TEXTHOST_CALL TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL fRedraw) override;
    WINBOOL TEXTHOST_CALL TxSetScrollPos(INT fnBar, INT nPos, WINBOOL fRedraw) override;
    void TEXTHOST_CALL TxInvalidateRect(LPCRECT prc, WINBOOL fMode) override;
    void TEXTHOST_CALL TxViewChange(WINBOOL fUpdate) override;
    WINBOOL TEXTHOST_CALL TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight) override;
    WINBOOL TEXTHOST_CALL TxShowCaret(WINBOOL fShow) override;
    WINBOOL TEXTHOST_CALL TxSetCaretPos(INT x, INT y) override;
    WINBOOL TEXTHOST_CALL TxSetTimer(UINT idTimer, UINT uTimeout) override;
    void TEXTHOST_CALL TxKillTimer(UINT idTimer) override;
    void TEXTHOST_CALL TxScrollWindowEx(INT dx, INT dy, LPCRECT lprcScroll, LPCRECT lprcClip, HRGN hrgnUpdate,
                                       LPRECT lprcUpdate, UINT fuScroll) override;
    void TEXTHOST_CALL TxSetCapture(WINBOOL fCapture) override;
    void TEXTHOST_CALL TxSetFocus() override;
    void TEXTHOST_CALL TxSetCursor(HCURSOR hcur, WINBOOL fText) override;
    WINBOOL TEXTHOST_CALL TxScreenToClient(LPPOINT lppt) override;
    WINBOOL TEXTHOST_CALL TxClientToScreen(LPPOINT lppt) override;
    HRESULT TEXTHOST_CALL TxActivate(LONG* plOldState) override;
    HRESULT TEXTHOST_CALL TxDeactivate(LONG lNewState) override;
    HRESULT TEXTHOST_CALL TxGetClientRect(LPRECT prc) override;
    HRESULT TEXTHOST_CALL TxGetViewInset(LPRECT prc) override;
    HRESULT TEXTHOST_CALL TxGetCharFormat(const CHARFORMATW** ppCF) override;
    HRESULT TEXTHOST_CALL TxGetParaFormat(const PARAFORMAT** ppPF) override;
    COLORREF TEXTHOST_CALL TxGetSysColor(int nIndex) override;
    HRESULT TEXTHOST_CALL TxGetBackStyle(TXTBACKSTYLE* pstyle) override;
    HRESULT TEXTHOST_CALL TxGetMaxLength(DWORD* plength) override;
    HRESULT TEXTHOST_CALL TxGetScrollBars(DWORD* pdwScrollBar) override;
    HRESULT TEXTHOST_CALL TxGetPasswordChar(TCHAR* pch) override;
    HRESULT TEXTHOST_CALL TxGetAcceleratorPos(LONG* pcp) override;
    HRESULT TEXTHOST_CALL TxGetExtent(LPSIZEL lpExtent) override;
    HRESULT TEXTHOST_CALL OnTxCharFormatChange(const CHARFORMATW* pcf) override;
    HRESULT TEXTHOST_CALL OnTxParaFormatChange(const PARAFORMAT* ppf) override;
    HRESULT TEXTHOST_CALL TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits) override;
    HRESULT TEXTHOST_CALL TxNotify(DWORD iNotify, void* pv) override;
    HIMC TEXTHOST_CALL TxImmGetContext() override;
    void TEXTHOST_CALL TxImmReleaseContext(HIMC himc) override;
    HRESULT TEXTHOST_CALL TxGetSelectionBarWidth(LONG* lSelBarWidth) override;

    // ITextHost2
    BOOL TEXTHOST_CALL TxIsDoubleClickPending() override;
    HRESULT TEXTHOST_CALL TxGetWindow(HWND* phwnd) override;
    HRESULT TEXTHOST_CALL TxSetForegroundWindow() override;
    HPALETTE TEXTHOST_CALL TxGetPalette() override;
    HRESULT TEXTHOST_CALL TxGetEastAsianFlags(LONG* pFlags) override;
    HCURSOR TEXTHOST_CALL TxSetCursor2(HCURSOR hcur, BOOL bText) override;
    void TEXTHOST_CALL TxFreeTextServicesNotification() override;
    HRESULT TEXTHOST_CALL TxGetEditStyle(DWORD dwItem, DWORD* pdwData) override;
    HRESULT TEXTHOST_CALL TxGetWindowStyles(DWORD* pdwStyle, DWORD* pdwExStyle) override;
    HRESULT TEXTHOST_CALL TxShowDropCaret(BOOL fShow, HDC hdc, LPCRECT prc) override;
    HRESULT TEXTHOST_CALL TxDestroyCaret() override;
    HRESULT TEXTHOST_CALL TxGetHorzExtent(LONG* plHorzExtent) override;

    // Property flags.
    enum : DWORD
    {
        kAutoWordSel = 0x001,
        kWordWrap = 0x002,
        kAllowBeep = 0x004,
        kRichText = 0x008,
        kSaveSelection = 0x010,
        kInPlaceActive = 0x020,
        kTransparent = 0x040,
        kTimer = 0x080,
        kCaptured = 0x100,
    };

private:
    virtual ~CTxtWinHost();

    class CPaintManagerUI* Manager() const;
    HWND PaintWindow() const;
    int PixelsPerInchY() const;
    bool BuildDefaultFormats();
    void ReadFontInto(HFONT hFont);
    void SetFlag(DWORD flag, bool on);
    // The services here take the width of a line that does not wrap for scrolling only when they
    // scroll: a text set while the control had no width would otherwise stay scrolled as if it still
    // had none, out of view. The view goes to the start of the line, then sideways to the caret as
    // it would for a text set at this width; it keeps its height.
    void ScrollWithinWidth();

    CRichEditUI* m_owner = nullptr;
    ULONG m_refs = 0;
    ITextServices* m_services = nullptr;
    DWORD m_style = ES_MULTILINE;
    DWORD m_flags = 0;
    LONG m_selBarWidth = 0;
    LONG m_maxLength = 0x7FFF;
    RECT m_rcClient = {0, 0, 0, 0};
    SIZEL m_extent = {0, 0};
    CHARFORMAT2W m_charFormat = {};
    PARAFORMAT2 m_paraFormat = {};
    LONG m_acceleratorPos = -1;
    // '*': a password character of 0 would make the services show the text in clear.
    wchar_t m_passwordChar = L'*';
    LONG m_caretHeight = 0;
    LONG m_caretWidth = 0;
    bool m_caretShown = false;
};

} // namespace UiKit
