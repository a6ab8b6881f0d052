/*
 * Hosts windowless rich edit text services for a CRichEditUI. The class implements ITextHost2 and
 * forwards each service request for a DC, caret, timer, capture, scroll bar, invalidation or
 * notification to the owner control or its paint manager. StartServices must come first: it builds
 * the default formats from the owner's font and colour, creates the services and sets the initial
 * text. Each Apply method changes the host's own style, flags or formats, then tells the services
 * which property bits changed so that they read the new values back through the Tx getters. The
 * host is reference counted and deletes itself on its last Release; its destructor deactivates and
 * releases the services.
 */
#include "uitoolkit/controls/TextHost.h"

#include "platform/LazyLibrary.h"
#include "support/Log.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/ScrollBarUI.h"

#include <cwchar>

namespace UiKit
{

namespace
{
// These bits are what TxGetScrollBars reports, and ApplyLineStyle replaces them as one group.
const DWORD kScrollBarStyles = WS_VSCROLL | WS_HSCROLL | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_DISABLENOSCROLL;
// The bits of a style that say how text runs into lines and how it scrolls.
const DWORD kLineStyles = ES_MULTILINE | kScrollBarStyles;
// Units the services use: HIMETRIC is hundredths of a millimetre (2540 to the inch), and a twip is
// a twentieth of a point (1440 to the inch).
const LONG kHimetricPerInch = 2540;
const LONG kTwipsPerInch = 1440;

typedef HRESULT(STDAPICALLTYPE* CreateTextServicesFn)(IUnknown*, ITextHost*, IUnknown**);

// The services' library, loaded at the first rich edit and kept until the module unloads.
CLazyLibrary g_textServicesLibrary(L"msftedit.dll");
// The procedure is looked up on first use; StartServices treats a null result as failure.
CLazyProc<CreateTextServicesFn> g_createTextServices(g_textServicesLibrary, "CreateTextServices");

CreateTextServicesFn TextServicesFactory()
{
    return g_createTextServices.Get();
}

COLORREF ToWindowsColor(DWORD argb)
{
    // The alpha byte is dropped: 0xFF336699 becomes RGB(0x33, 0x66, 0x99).
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// Text that scrolls neither sideways nor under a horizontal bar wraps at the control's width, on one
// line or many.
bool WrapsWords(DWORD style)
{
    // Example: ES_MULTILINE | ES_AUTOVSCROLL wraps; adding ES_AUTOHSCROLL or WS_HSCROLL stops
    // wrapping.
    return (style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
}

void ShowBar(CScrollBarUI* bar, bool show)
{
    // The owner may lack either bar, so a null bar is ignored.
    if (bar)
        bar->SetVisible(show);
}
} // namespace

CTxtWinHost::CTxtWinHost() = default;

CTxtWinHost::~CTxtWinHost()
{
    // The services are deactivated before their last reference from the host is dropped, and the
    // pointer is cleared.
    if (m_services)
    {
        m_services->OnTxInPlaceDeactivate();
        m_services->Release();
        m_services = nullptr;
    }
}

CPaintManagerUI* CTxtWinHost::Manager() const
{
    return m_owner ? m_owner->GetManager() : nullptr;
}

HWND CTxtWinHost::PaintWindow() const
{
    CPaintManagerUI* manager = Manager();
    return manager ? manager->GetPaintWindow() : nullptr;
}

int CTxtWinHost::PixelsPerInchY() const
{
    CPaintManagerUI* manager = Manager();
    const int ppi = manager && manager->GetPaintDC() ? ::GetDeviceCaps(manager->GetPaintDC(), LOGPIXELSY) : 0;
    // Falls back to 96 when there is no manager, no paint DC, or the device reports zero.
    return ppi > 0 ? ppi : 96;
}

void CTxtWinHost::SetFlag(DWORD flag, bool on)
{
    m_flags = on ? (m_flags | flag) : (m_flags & ~flag);
}

void CTxtWinHost::ReadFontInto(HFONT hFont)
{
    LOGFONTW lf = {};
    // A null or unreadable font leaves the current character format untouched.
    if (!hFont || !::GetObjectW(hFont, sizeof(lf), &lf))
        return;
    // lfHeight is negative for a character height in pixels, hence the negation. Example: -16 at
    // 96 per inch gives 16 × 1440 / 96 = 240 twips, a 12-point font.
    m_charFormat.yHeight = lf.lfHeight * -kTwipsPerInch / PixelsPerInchY();
    // Bold, italic and underline are only added here, never removed.
    if (lf.lfWeight >= FW_BOLD)
        m_charFormat.dwEffects |= CFE_BOLD;
    if (lf.lfItalic)
        m_charFormat.dwEffects |= CFE_ITALIC;
    if (lf.lfUnderline)
        m_charFormat.dwEffects |= CFE_UNDERLINE;
    m_charFormat.bCharSet = lf.lfCharSet;
    m_charFormat.bPitchAndFamily = lf.lfPitchAndFamily;
    // The copy is bounded and then terminated, so a full-length face name cannot overrun the
    // buffer.
    wcsncpy(m_charFormat.szFaceName, lf.lfFaceName, LF_FACESIZE - 1);
    m_charFormat.szFaceName[LF_FACESIZE - 1] = L'\0';
}

bool CTxtWinHost::BuildDefaultFormats()
{
    CPaintManagerUI* manager = Manager();
    // Without a manager there is no font to read, so the services are not started.
    if (!manager)
        return false;
    m_charFormat = CHARFORMAT2W();
    m_charFormat.cbSize = sizeof(CHARFORMAT2W);
    m_charFormat.dwMask = CFM_SIZE | CFM_OFFSET | CFM_FACE | CFM_CHARSET | CFM_COLOR | CFM_BOLD | CFM_ITALIC |
                          CFM_UNDERLINE;
    m_charFormat.crTextColor = ToWindowsColor(m_owner->GetTextColor());
    m_charFormat.yOffset = 0;
    ReadFontInto(manager->GetFont(m_owner->GetFont()));

    m_paraFormat = PARAFORMAT2();
    m_paraFormat.cbSize = sizeof(PARAFORMAT2);
    m_paraFormat.dwMask = PFM_ALL;
    m_paraFormat.wAlignment = PFA_LEFT;
    m_paraFormat.cTabCount = 1;
    // One tab stop at 720 twips, half an inch.
    m_paraFormat.rgxTabs[0] = 720;
    return true;
}

bool CTxtWinHost::StartServices(CRichEditUI* owner, const CREATESTRUCTW* pcs)
{
    CAutoFunTrace trace(L"CTxtWinHost::StartServices");
    m_owner = owner;
    // This first reference is the owner's. When start-up fails, the Release below drops it, which
    // deletes the host unless the services still hold a reference, so the caller must not use the
    // host after false.
    m_refs = 1;
    bool started = BuildDefaultFormats();
    if (started)
    {
        // Without a create structure the style is plain multi-line; with one, its style replaces
        // this default completely and decides word wrap.
        m_style = ES_MULTILINE;
        SetFlag(kRichText, owner->IsRich());
        m_maxLength = owner->GetLimitText();
        if (pcs)
        {
            m_style = static_cast<DWORD>(pcs->style);
            SetFlag(kWordWrap, WrapsWords(m_style));
        }
        if (m_style & ES_CENTER)
            m_paraFormat.wAlignment = PFA_CENTER;
        else if (m_style & ES_RIGHT)
            m_paraFormat.wAlignment = PFA_RIGHT;
        // The host counts as active in place before the services exist; ForwardSetCursor reads
        // this flag.
        SetFlag(kInPlaceActive, true);

        IUnknown* unknown = nullptr;
        CreateTextServicesFn create = TextServicesFactory();
        // No outer object is passed, and the host is handed over as the services' ITextHost.
        started = create && SUCCEEDED(create(nullptr, this, &unknown)) && unknown;
        if (started)
        {
            started = SUCCEEDED(unknown->QueryInterface(kIID_ITextServices, reinterpret_cast<void**>(&m_services))) &&
                      m_services;
            // The creation reference is dropped whether or not the query worked; m_services holds
            // its own reference when it did.
            unknown->Release();
        }
        if (started)
            ApplyMaxLength(m_maxLength);
        if (started && pcs && pcs->lpszName)
            started = SUCCEEDED(m_services->TxSetText(pcs->lpszName));
    }
    if (!started)
    {
        LOG_ERROR << L"CTxtWinHost::StartServices: the text services could not be started";
        m_owner = nullptr;
        Release();
    }
    return started;
}

void CTxtWinHost::PlaceClientRect(const RECT& rc)
{
    CPaintManagerUI* manager = Manager();
    if (!manager)
        return;
    // Only a change of size counts; moving the rectangle alone does not trigger the horizontal
    // rescroll below.
    const bool resized = rc.right - rc.left != m_rcClient.right - m_rcClient.left ||
                         rc.bottom - rc.top != m_rcClient.bottom - m_rcClient.top;
    m_rcClient = rc;
    HDC hDC = manager->GetPaintDC();
    const int ppiX = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSX) : 96;
    const int ppiY = hDC ? ::GetDeviceCaps(hDC, LOGPIXELSY) : 96;
    // MulDiv rounds. Example: 200 pixels at 96 per inch gives 200 × 2540 / 96 = 5291.7, stored as
    // 5292 HIMETRIC.
    m_extent.cx = ::MulDiv(rc.right - rc.left, kHimetricPerInch, ppiX > 0 ? ppiX : 96);
    m_extent.cy = ::MulDiv(rc.bottom - rc.top, kHimetricPerInch, ppiY > 0 ? ppiY : 96);
    // The services here ignore the view-inset bit; the client-rectangle bit makes them read the rectangle.
    // Wrapping follows the width (see TxGetPropertyBits).
    const DWORD bits = TXTBIT_VIEWINSETCHANGE | TXTBIT_CLIENTRECTCHANGE;
    DWORD wrap = 0;
    // The wrap bit is read after m_rcClient is updated, so the first rectangle with a width turns
    // wrapping on.
    TxGetPropertyBits(TXTBIT_WORDWRAP, &wrap);
    // The rectangle and extent are kept even before the services exist, so they are ready when
    // TxGetClientRect is first called.
    if (!m_services)
        return;
    m_services->OnTxPropertyBitsChange(bits | TXTBIT_WORDWRAP, bits | wrap);
    // Without wrapping, a change of width can leave the text scrolled sideways, so it is scrolled
    // back to show the caret.
    if (resized && !wrap)
        ScrollWithinWidth();
}

void CTxtWinHost::ScrollWithinWidth()
{
    // Scrolls fully left, then just far enough right to show the caret. If that also moved the
    // view vertically, the old vertical position is restored. Example: before y = 120, after the
    // caret scroll y = 40, so y is set back to 120 and the new x is kept.
    POINT before = {};
    LRESULT result = 0;
    m_services->TxSendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&before), &result);
    m_services->TxSendMessage(WM_HSCROLL, SB_LEFT, 0, &result);
    m_services->TxSendMessage(EM_SCROLLCARET, 0, 0, &result);
    POINT after = {};
    m_services->TxSendMessage(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&after), &result);
    if (after.y != before.y)
    {
        after.y = before.y;
        m_services->TxSendMessage(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&after), &result);
    }
}

void CTxtWinHost::ApplyFont(HFONT hFont)
{
    // Without a manager or a font nothing changes, and the services are not told.
    if (!Manager() || !hFont)
        return;
    ReadFontInto(hFont);
    if (m_services)
        m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::ApplyTextColor(DWORD argb)
{
    m_charFormat.crTextColor = ToWindowsColor(argb);
    if (m_services)
        m_services->OnTxPropertyBitsChange(TXTBIT_CHARFORMATCHANGE, TXTBIT_CHARFORMATCHANGE);
}

void CTxtWinHost::ApplyMaxLength(int length)
{
    // Zero and negative lengths other than -1 become 0x7FFF (32767). -1 is kept, and
    // TxGetMaxLength reports it as 0xFFFFFFFF.
    m_maxLength = (length <= 0 && length != -1) ? 0x7FFF : length;
    if (!m_services)
        return;
    m_services->OnTxPropertyBitsChange(TXTBIT_MAXLENGTHCHANGE, TXTBIT_MAXLENGTHCHANGE);
    // The services here do not read the length again on that bit; they take it as a message.
    LRESULT result = 0;
    // EM_EXLIMITTEXT takes the limit in lParam.
    m_services->TxSendMessage(EM_EXLIMITTEXT, 0, m_maxLength, &result);
}

void CTxtWinHost::ApplyRichText(bool rich)
{
    SetFlag(kRichText, rich);
    if (m_services)
        m_services->OnTxPropertyBitsChange(TXTBIT_RICHTEXT, rich ? TXTBIT_RICHTEXT : 0);
}

void CTxtWinHost::ApplyTransparency(bool transparent)
{
    SetFlag(kTransparent, transparent);
    // The value bit is left 0; the services read the new style back through TxGetBackStyle, which
    // follows the flag.
    if (m_services)
        m_services->OnTxPropertyBitsChange(TXTBIT_BACKSTYLECHANGE, 0);
}

void CTxtWinHost::ApplyReadOnly(bool readOnly)
{
    m_style = readOnly ? (m_style | ES_READONLY) : (m_style & ~DWORD(ES_READONLY));
    if (m_services)
        m_services->OnTxPropertyBitsChange(TXTBIT_READONLY, readOnly ? TXTBIT_READONLY : 0);
}

void CTxtWinHost::ApplyLineStyle(DWORD style)
{
    CAutoFunTrace trace(L"CTxtWinHost::ApplyLineStyle");
    // Only the line and scroll bits are replaced. Read-only, password and alignment bits keep
    // their values.
    m_style = (m_style & ~kLineStyles) | (style & kLineStyles);
    SetFlag(kWordWrap, WrapsWords(m_style));
    if (!m_services)
        return;
    DWORD multiLine = 0;
    // The multi-line bit is read back from the new style so the services get its current value
    // with the change.
    TxGetPropertyBits(TXTBIT_MULTILINE, &multiLine);
    m_services->OnTxPropertyBitsChange(TXTBIT_MULTILINE | TXTBIT_SCROLLBARCHANGE, multiLine | TXTBIT_SCROLLBARCHANGE);
    // Word wrap goes with the rectangle: the services here lay their lines out again on its bit only.
    PlaceClientRect(m_rcClient);
    // As in PlaceClientRect, text that no longer wraps is scrolled back within the width.
    if (!WrapsWords(m_style))
        ScrollWithinWidth();
}

HRESULT CTxtWinHost::ActivateInPlace(const RECT* prc)
{
    // The flag is set first and cleared again on failure, so afterwards it reflects whether
    // activation succeeded. Without services the result is E_FAIL.
    SetFlag(kInPlaceActive, true);
    const HRESULT hr = m_services ? m_services->OnTxInPlaceActivate(prc) : E_FAIL;
    if (FAILED(hr))
        SetFlag(kInPlaceActive, false);
    return hr;
}

bool CTxtWinHost::ForwardSetCursor(const RECT* prc, POINT pt)
{
    CPaintManagerUI* manager = Manager();
    if (!manager || !m_services)
        return false;
    // The given rectangle, or the client rectangle when none is given, limits where the cursor is
    // passed on; false tells the caller the services did not handle it.
    const RECT* area = prc ? prc : &m_rcClient;
    if (!::PtInRect(area, pt))
        return false;
    // When active in place and no rectangle was given, a null client rectangle is passed and the
    // services use the one they already have.
    const RECT* client = ((m_flags & kInPlaceActive) && !prc) ? nullptr : area;
    m_services->OnTxSetCursor(DVASPECT_CONTENT, -1, nullptr, nullptr, manager->GetPaintDC(), nullptr, client, pt.x,
                              pt.y);
    return true;
}

// ----- IUnknown -----------------------------------------------------------------------------------

HRESULT STDMETHODCALLTYPE CTxtWinHost::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // All four identifiers get the same ITextHost2 pointer, which also serves as the ITextHost and
    // IUnknown pointer. The AddRef follows the COM rule that a returned interface carries a
    // reference.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIID_ITextHost) || IsEqualIID(riid, kIID_ITextHostOld) ||
        IsEqualIID(riid, kIID_ITextHost2))
    {
        *ppv = static_cast<ITextHost2*>(this);
        AddRef();
        return S_OK;
    }
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::AddRef()
{
    return ++m_refs;
}

ULONG STDMETHODCALLTYPE CTxtWinHost::Release()
{
    // The count is copied before a possible delete, so the return value never reads a destroyed
    // object.
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

// ----- ITextHost ----------------------------------------------------------------------------------

HDC CTxtWinHost::TxGetDC()
{
    CPaintManagerUI* manager = Manager();
    return manager ? manager->GetPaintDC() : nullptr;
}

INT CTxtWinHost::TxReleaseDC(HDC)
{
    // The manager's DC is shared and is not released here; 1 reports success.
    return 1;
}

WINBOOL CTxtWinHost::TxShowScrollBar(INT fnBar, WINBOOL fShow)
{
    if (!m_owner)
        return FALSE;
    // SB_BOTH takes both branches; a bar the owner lacks is skipped.
    if (fnBar == SB_VERT || fnBar == SB_BOTH)
        ShowBar(m_owner->GetVerticalScrollBar(), fShow != FALSE);
    if (fnBar == SB_HORZ || fnBar == SB_BOTH)
        ShowBar(m_owner->GetHorizontalScrollBar(), fShow != FALSE);
    return TRUE;
}

WINBOOL CTxtWinHost::TxEnableScrollBar(INT fuSBFlags, INT fuArrowflags)
{
    if (!m_owner)
        return FALSE;
    // Only ESB_DISABLE_BOTH hides the bar; any other arrow flags show it.
    const bool enable = fuArrowflags != ESB_DISABLE_BOTH;
    if (fuSBFlags == SB_VERT)
    {
        // For the bar that is not named, the argument is whether the owner has that bar now.
        m_owner->EnableScrollBar(true, m_owner->GetHorizontalScrollBar() != nullptr);
        ShowBar(m_owner->GetVerticalScrollBar(), enable);
    }
    else if (fuSBFlags == SB_HORZ)
    {
        m_owner->EnableScrollBar(m_owner->GetVerticalScrollBar() != nullptr, true);
        ShowBar(m_owner->GetHorizontalScrollBar(), enable);
    }
    else if (fuSBFlags == SB_BOTH)
    {
        m_owner->EnableScrollBar(true, true);
        ShowBar(m_owner->GetVerticalScrollBar(), enable);
        ShowBar(m_owner->GetHorizontalScrollBar(), enable);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollRange(INT fnBar, LONG nMinPos, INT nMaxPos, WINBOOL)
{
    if (!m_owner)
        return FALSE;
    const bool vertical = fnBar == SB_VERT;
    CScrollBarUI* bar = vertical ? m_owner->GetVerticalScrollBar() : m_owner->GetHorizontalScrollBar();
    if (!bar)
        return TRUE;
    // The client size is the page. Example: content from 0 to 500 with a 300-pixel page gives a
    // range of 200 and a shown bar; 0 to 250 gives -50 and a hidden bar.
    const LONG page = vertical ? m_rcClient.bottom - m_rcClient.top : m_rcClient.right - m_rcClient.left;
    const LONG range = (nMaxPos - nMinPos) - page;
    if (range <= 0)
    {
        bar->SetVisible(false);
    }
    else
    {
        bar->SetVisible(true);
        bar->SetScrollRange(static_cast<int>(range), true);
    }
    return TRUE;
}

WINBOOL CTxtWinHost::TxSetScrollPos(INT fnBar, INT nPos, WINBOOL)
{
    if (!m_owner)
        return FALSE;
    CScrollBarUI* bar = fnBar == SB_VERT ? m_owner->GetVerticalScrollBar() : m_owner->GetHorizontalScrollBar();
    if (bar)
        bar->SetScrollPos(nPos, true);
    return TRUE;
}

void CTxtWinHost::TxInvalidateRect(LPCRECT prc, WINBOOL)
{
    CPaintManagerUI* manager = Manager();
    if (!manager)
        return;
    // A null rectangle means the whole client rectangle.
    RECT rc = prc ? *prc : m_rcClient;
    manager->Invalidate(rc);
}

void CTxtWinHost::TxViewChange(WINBOOL fUpdate)
{
    // The owner decides whether the change needs a repaint.
    if (m_owner && m_owner->OnTxViewChanged(fUpdate != FALSE))
        m_owner->Invalidate();
}

WINBOOL CTxtWinHost::TxCreateCaret(HBITMAP hbmp, INT xWidth, INT yHeight)
{
    HWND hWnd = PaintWindow();
    // No caret is made while the owner is read-only; the requested size is kept for later.
    if (!hWnd || m_owner->IsReadOnly())
        return FALSE;
    m_caretWidth = xWidth;
    m_caretHeight = yHeight;
    return ::CreateCaret(hWnd, hbmp, xWidth, yHeight);
}

WINBOOL CTxtWinHost::TxShowCaret(WINBOOL fShow)
{
    HWND hWnd = PaintWindow();
    if (!hWnd || m_owner->IsReadOnly())
        return FALSE;
    // The shown state is recorded before the call, whatever its result.
    m_caretShown = fShow != FALSE;
    return fShow ? ::ShowCaret(hWnd) : ::HideCaret(hWnd);
}

WINBOOL CTxtWinHost::TxSetCaretPos(INT x, INT y)
{
    return ::SetCaretPos(x, y);
}

WINBOOL CTxtWinHost::TxSetTimer(UINT idTimer, UINT uTimeout)
{
    CPaintManagerUI* manager = Manager();
    if (!manager)
        return FALSE;
    // The timer belongs to the owner control, and the flag records that one was set.
    SetFlag(kTimer, true);
    return manager->SetTimer(m_owner, idTimer, uTimeout);
}

void CTxtWinHost::TxKillTimer(UINT idTimer)
{
    if (CPaintManagerUI* manager = Manager())
        manager->KillTimer(m_owner, idTimer);
    // The flag is cleared even when there is no manager.
    SetFlag(kTimer, false);
}

void CTxtWinHost::TxScrollWindowEx(INT, INT, LPCRECT, LPCRECT, HRGN, LPRECT, UINT)
{
}

void CTxtWinHost::TxSetCapture(WINBOOL fCapture)
{
    CPaintManagerUI* manager = Manager();
    if (!manager)
        return;
    // Capture goes through the manager rather than the window directly, and the flag mirrors the
    // request.
    if (fCapture)
        manager->SetCapture();
    else
        manager->ReleaseCapture();
    SetFlag(kCaptured, fCapture != FALSE);
}

void CTxtWinHost::TxSetFocus()
{
    // Focus requests from the services are dropped for an owner that cannot take focus.
    if (m_owner && !m_owner->IsNotFocusable())
        m_owner->SetFocus();
}

void CTxtWinHost::TxSetCursor(HCURSOR hcur, WINBOOL)
{
    ::SetCursor(hcur);
}

WINBOOL CTxtWinHost::TxScreenToClient(LPPOINT lppt)
{
    HWND hWnd = PaintWindow();
    return hWnd ? ::ScreenToClient(hWnd, lppt) : FALSE;
}

WINBOOL CTxtWinHost::TxClientToScreen(LPPOINT lppt)
{
    HWND hWnd = PaintWindow();
    return hWnd ? ::ClientToScreen(hWnd, lppt) : FALSE;
}

HRESULT CTxtWinHost::TxActivate(LONG*)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDeactivate(LONG)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetClientRect(LPRECT prc)
{
    if (prc)
        *prc = m_rcClient;
    // The view inset is always zero, so the text fills this rectangle.
    return S_OK;
}

HRESULT CTxtWinHost::TxGetViewInset(LPRECT prc)
{
    if (prc)
        *prc = RECT{0, 0, 0, 0};
    return S_OK;
}

HRESULT CTxtWinHost::TxGetCharFormat(const CHARFORMATW** ppCF)
{
    *ppCF = reinterpret_cast<const CHARFORMATW*>(&m_charFormat);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetParaFormat(const PARAFORMAT** ppPF)
{
    *ppPF = reinterpret_cast<const PARAFORMAT*>(&m_paraFormat);
    return S_OK;
}

COLORREF CTxtWinHost::TxGetSysColor(int nIndex)
{
    return ::GetSysColor(nIndex);
}

HRESULT CTxtWinHost::TxGetBackStyle(TXTBACKSTYLE* pstyle)
{
    *pstyle = (m_flags & kTransparent) ? TXTBACK_TRANSPARENT : TXTBACK_OPAQUE;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetMaxLength(DWORD* plength)
{
    *plength = static_cast<DWORD>(m_maxLength);
    return S_OK;
}

HRESULT CTxtWinHost::TxGetScrollBars(DWORD* pdwScrollBar)
{
    *pdwScrollBar = m_style & kScrollBarStyles;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPasswordChar(TCHAR* pch)
{
    *reinterpret_cast<WCHAR*>(pch) = m_passwordChar;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetAcceleratorPos(LONG* pcp)
{
    *pcp = m_acceleratorPos;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetExtent(LPSIZEL lpExtent)
{
    *lpExtent = m_extent;
    return S_OK;
}

HRESULT CTxtWinHost::OnTxCharFormatChange(const CHARFORMATW*)
{
    return S_OK;
}

HRESULT CTxtWinHost::OnTxParaFormatChange(const PARAFORMAT*)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxGetPropertyBits(DWORD dwMask, DWORD* pdwBits)
{
    DWORD bits = 0;
    if (m_flags & kRichText)
        bits |= TXTBIT_RICHTEXT;
    if (m_style & ES_MULTILINE)
        bits |= TXTBIT_MULTILINE;
    if (m_style & ES_READONLY)
        bits |= TXTBIT_READONLY;
    if (m_style & ES_PASSWORD)
        bits |= TXTBIT_USEPASSWORD;
    // ES_NOHIDESEL turns off selection hiding, so the bit is set when that style is absent.
    if ((m_style & ES_NOHIDESEL) == 0)
        bits |= TXTBIT_HIDESELECTION;
    if (m_flags & kAutoWordSel)
        bits |= TXTBIT_AUTOWORDSEL;
    // Not before the control has a width: text set before the first layout would be wrapped at no width
    // at all, a line per word (thousands of lines for a long text), and wrapped again once laid out.
    if ((m_flags & kWordWrap) && m_rcClient.right > m_rcClient.left)
        bits |= TXTBIT_WORDWRAP;
    if (m_flags & kAllowBeep)
        bits |= TXTBIT_ALLOWBEEP;
    if (m_flags & kSaveSelection)
        bits |= TXTBIT_SAVESELECTION;
    *pdwBits = bits & dwMask;
    return S_OK;
}

HRESULT CTxtWinHost::TxNotify(DWORD iNotify, void* pv)
{
    if (!m_owner)
        return S_FALSE;
    // A resize request keeps the current top-left corner and takes the requested size, which also
    // recomputes the extent and word wrap.
    if (iNotify == EN_REQUESTRESIZE && pv)
    {
        const RECT requested = static_cast<REQRESIZE*>(pv)->rc;
        RECT rc = m_rcClient;
        rc.right = rc.left + (requested.right - requested.left);
        rc.bottom = rc.top + (requested.bottom - requested.top);
        PlaceClientRect(rc);
    }
    // Every notification reaches the owner, including a resize request that was already applied
    // here.
    m_owner->OnTxNotify(iNotify, pv);
    return S_OK;
}

HIMC CTxtWinHost::TxImmGetContext()
{
    // No input-method context is supplied.
    return nullptr;
}

void CTxtWinHost::TxImmReleaseContext(HIMC)
{
}

HRESULT CTxtWinHost::TxGetSelectionBarWidth(LONG* lSelBarWidth)
{
    *lSelBarWidth = m_selBarWidth;
    return S_OK;
}

// ----- ITextHost2 ---------------------------------------------------------------------------------

BOOL CTxtWinHost::TxIsDoubleClickPending()
{
    return FALSE;
}

HRESULT CTxtWinHost::TxGetWindow(HWND* phwnd)
{
    if (!phwnd)
        return E_INVALIDARG;
    *phwnd = PaintWindow();
    // E_FAIL when there is no manager or window.
    return *phwnd ? S_OK : E_FAIL;
}

HRESULT CTxtWinHost::TxSetForegroundWindow()
{
    HWND hWnd = PaintWindow();
    return hWnd && ::SetForegroundWindow(hWnd) ? S_OK : E_FAIL;
}

HPALETTE CTxtWinHost::TxGetPalette()
{
    return nullptr;
}

HRESULT CTxtWinHost::TxGetEastAsianFlags(LONG* pFlags)
{
    if (pFlags)
        *pFlags = 0;
    return S_OK;
}

HCURSOR CTxtWinHost::TxSetCursor2(HCURSOR hcur, BOOL)
{
    return ::SetCursor(hcur);
}

void CTxtWinHost::TxFreeTextServicesNotification()
{
}

HRESULT CTxtWinHost::TxGetEditStyle(DWORD, DWORD* pdwData)
{
    if (pdwData)
        *pdwData = 0;
    return S_OK;
}

HRESULT CTxtWinHost::TxGetWindowStyles(DWORD* pdwStyle, DWORD* pdwExStyle)
{
    // The whole host style is reported; there is no extended style.
    if (pdwStyle)
        *pdwStyle = m_style;
    if (pdwExStyle)
        *pdwExStyle = 0;
    return S_OK;
}

HRESULT CTxtWinHost::TxShowDropCaret(BOOL, HDC, LPCRECT)
{
    return S_OK;
}

HRESULT CTxtWinHost::TxDestroyCaret()
{
    // The shown state is reset even when no caret existed to destroy.
    m_caretShown = false;
    return ::DestroyCaret() ? S_OK : S_FALSE;
}

HRESULT CTxtWinHost::TxGetHorzExtent(LONG* plHorzExtent)
{
    // Zero is reported for the horizontal extent.
    if (plHorzExtent)
        *plHorzExtent = 0;
    return S_OK;
}

} // namespace UiKit
