// The rich edit's life, properties, attributes and text operations.

#include "uitoolkit/controls/RichEditUI.h"

#include "platform/atl/ComPtr.h"
#include "support/Clipboard.h"
#include "support/Log.h"
#include "uitoolkit/controls/AccControlProxies.h"
#include "uitoolkit/controls/EditLimit.h"
#include "uitoolkit/controls/TextHost.h"
#include "uitoolkit/core/AttributeTable.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/WindowWnd.h"

#include <richole.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace UiKit
{

namespace
{
bool HasWord(LPCWSTR value, LPCWSTR word)
{
    // This is a plain substring search, so a word matches anywhere inside the value.
    return wcsstr(value, word) != nullptr;
}

bool IsTrue(LPCWSTR value)
{
    // Only the exact lowercase "true" counts here, unlike ParseBool, which is used elsewhere.
    return wcscmp(value, L"true") == 0;
}

void SetOrClear(DWORD& style, DWORD bits, bool on)
{
    style = on ? (style | bits) : (style & ~bits);
}

// A false value leaves the style as it is.
void AddStyleWhenTrue(DWORD& style, DWORD bits, LPCWSTR value)
{
    if (IsTrue(value))
        style |= bits;
}

bool IsLineBreak(wchar_t ch)
{
    return ch == L'\r' || ch == L'\n' || ch == L'\v' || ch == L'\f' || ch == 0x0085 || ch == 0x2028 ||
           ch == 0x2029;
}

bool HasLineBreak(std::wstring_view text)
{
    return std::any_of(text.begin(), text.end(), IsLineBreak);
}

// The text with each line break (a CR LF pair is one) made a space.
std::wstring OnOneLine(const wchar_t* text)
{
    std::wstring line;
    // A CR directly followed by LF is skipped and the LF becomes the space. "a\r\nb" becomes "a
    // b", while "a\n\nb" becomes "a  b".
    for (const wchar_t* at = text; *at; ++at)
    {
        if (!IsLineBreak(*at))
            line += *at;
        else if (!(at[0] == L'\r' && at[1] == L'\n'))
            line += L' ';
    }
    return line;
}

// The words are applied in the order left, center, right, whatever their order in the value.
void ApplyEditAlignWords(DWORD& style, LPCWSTR value)
{
    // A later word wins: "left right" ends up right-aligned.
    if (HasWord(value, L"left"))
        style &= ~DWORD(ES_CENTER | ES_RIGHT);
    if (HasWord(value, L"center"))
    {
        style &= ~DWORD(ES_RIGHT);
        style |= ES_CENTER;
    }
    if (HasWord(value, L"right"))
    {
        style &= ~DWORD(ES_CENTER);
        style |= ES_RIGHT;
    }
}

void ApplyPromptAlignWords(UINT& align, LPCWSTR value)
{
    // As with the edit's words, words later in this fixed order override the earlier ones.
    if (HasWord(value, L"left"))
        align &= ~0x27u;
    if (HasWord(value, L"center"))
    {
        align &= ~UINT(DT_RIGHT);
        align |= 0x21;
    }
    if (HasWord(value, L"right"))
    {
        align &= ~0x25u;
        align |= DT_RIGHT;
    }
    if (HasWord(value, L"top"))
    {
        align &= ~0xCu;
        align |= DT_SINGLELINE;
    }
    if (HasWord(value, L"vcenter"))
    {
        align &= ~UINT(DT_BOTTOM);
        align |= 0x25;
    }
    if (HasWord(value, L"bottom"))
    {
        align &= ~UINT(DT_VCENTER);
        align |= 0x28;
    }
}
} // namespace

CRichEditUI::CRichEditUI() : CStateImageSetters(static_cast<CControlUI&>(*this))
{
    // The edit starts with no inset.
    m_rcInset = RECT{0, 0, 0, 0};
}

CRichEditUI::~CRichEditUI()
{
    // OLE objects are found through the services, so they are released while the host still
    // exists.
    ReleaseOleObjects();
    if (m_pManager)
        m_pManager->KillTimer(this, RICHEDIT_CARET_TIMER_ID);
    if (m_pTwh)
    {
        // The host is detached before this reference is released. A host still held by
        // TxSendMessage's own reference can outlive the edit.
        m_pTwh->ClearOwner();
        m_pTwh->Release();
        m_pTwh = nullptr;
        // Only a started host registers the filter (see DoInit), so the filter is removed only in
        // that case.
        if (m_pManager)
            m_pManager->RemoveMessageFilter(this);
    }
}

void CRichEditUI::ReleaseOleObjects()
{
    if (!m_pTwh)
        return;
    CComPtr<IRichEditOle> ole;
    LRESULT result = 0;
    TxSendMessage(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&ole), &result);
    if (!ole)
        return;
    const LONG count = ole->GetObjectCount();
    for (LONG i = 0; i < count; ++i)
    {
        REOBJECT object = {};
        object.cbStruct = sizeof(object);
        if (FAILED(ole->GetObject(i, &object, REO_GETOBJ_ALL_INTERFACES)))
            continue;
        CComPtr<IOleObject> oleObject;
        // REO_GETOBJ_ALL_INTERFACES returns referenced interfaces. Attaching them to smart
        // pointers releases each one at the end of the loop body.
        oleObject.Attach(object.poleobj);
        CComPtr<IStorage> storage;
        storage.Attach(object.pstg);
        CComPtr<IOleClientSite> site;
        site.Attach(object.polesite);
    }
}

LPCWSTR CRichEditUI::GetClass() const
{
    return L"RichEditUI";
}

CAccProxyObject* CRichEditUI::GetAccProxyObject()
{
    return m_accProxy.Provide<CAccEditProxy>(this);
}

LPVOID CRichEditUI::GetInterface(LPCWSTR pstrName)
{
    if (pstrName && wcscmp(pstrName, UiInterface::kRichEdit) == 0)
        return this;
    return CContainerUI::GetInterface(pstrName);
}

UINT CRichEditUI::GetControlFlags() const
{
    // A disabled edit takes the base flags. An enabled edit wants the cursor and text input, and
    // tab stops when the keyboard is enabled.
    if (!IsEnabled())
        return CControlUI::GetControlFlags();
    return CTRLFLAG_SETCURSOR | CTRLFLAG_TEXTINPUT | (IsKeyboardEnabled() ? CTRLFLAG_TABSTOP : 0u);
}

void CRichEditUI::SetEnabled(bool bEnable)
{
    CContainerUI::SetEnabled(bEnable);
    // Disabling clears the hover state used by the status images.
    if (!IsEnabled())
        m_uButtonState = 0;
}

bool CRichEditUI::IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // With want-tab set, Tab stays in the edit instead of moving the focus.
    if (m_bWantTab && uMsg == WM_NEXTDLGCTL && wParam == VK_TAB)
        return true;
    return CContainerUI::IsMsgFocusControlWant(uMsg, wParam, lParam);
}

void CRichEditUI::DoInit()
{
    CContainerUI::DoInit();
    // The container part initialises on every call, but the services start only once per control.
    if (m_bInited)
        return;
    m_bInited = true;
    CAutoFunTrace trace(L"CRichEditUI::DoInit");
    CREATESTRUCTW cs = {};
    // The creation style and the initial text reach the services through the CREATESTRUCT.
    cs.style = static_cast<LONG>(m_lTwhStyle);
    cs.lpszName = m_sText.GetData();
    auto* host = new CTxtWinHost;
    // Known before the services start: the services here read the back style only then.
    host->ApplyTransparency(true);
    // If the services fail to start, m_pTwh stays null and the control goes on without services;
    // its methods check m_pTwh.
    if (!host->StartServices(this, &cs))
        return;
    m_pTwh = host;
    m_pTwh->ApplyTransparency(true);
    LRESULT result = 0;
    // Language options are cleared first. Automatic font switching is then turned on only for
    // non-password edits on Windows 8.1 or later.
    TxSendMessage(EM_SETLANGOPTIONS, 0, 0, &result);
    if ((m_lTwhStyle & ES_PASSWORD) == 0 && IsWin81OrLater())
        TxSendMessage(EM_SETLANGOPTIONS, 0, IMF_AUTOFONT, &result);
    TxSendMessage(EM_SETEVENTMASK, 0, m_dwEventMask, &result);
    m_pTwh->ActivateInPlace(nullptr);
    if (m_bAutoDetectLinks)
    {
        TxSendMessage(EM_AUTOURLDETECT, TRUE, 0, &result);
        // The services find links in text that changes: the creation text is set again.
        if (!m_sText.IsEmpty())
            SetText(CUiString(m_sText));
    }
    // Only an edit whose services started becomes a message filter of the paint manager.
    if (m_pManager)
        m_pManager->AddMessageFilter(this);
}

CTxtWinHost* CRichEditUI::GetTextHost() const
{
    return m_pTwh;
}

HRESULT CRichEditUI::TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult)
{
    // S_FALSE comes back without services; DeliverToServices treats it as not taken.
    if (!m_pTwh || !m_pTwh->GetTextServices())
        return S_FALSE;
    // Enter without Shift, when IsReturnCommand says it is a command, never reaches the services.
    // Key down and key up each become a return notification.
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && wParam == VK_RETURN && ::GetKeyState(VK_SHIFT) >= 0 &&
        IsReturnCommand())
    {
        if (m_pManager)
            m_pManager->SendNotify(this, msg == WM_KEYDOWN ? UiNotify::kReturn : UiNotify::kReturnKeyUp);
        return S_OK;
    }
    // Text reaches the services through here: a single-line edit's line breaks become spaces and what
    // would not fit is cut between characters first, so that the services neither drop what follows a
    // break nor cut a character in half at their own limit.
    std::wstring taken;
    // taken holds any rewritten text, and it lives for the whole function because the services
    // read its pointer during the call below.
    switch (msg)
    {
    case WM_CHAR:
    case WM_IME_CHAR:
        // m_typedGate may drop a typed character given the room left; a dropped character is
        // reported as taken.
        if (m_typedGate.Drops(static_cast<wchar_t>(wParam), RoomForInput()))
            return S_OK;
        break;
    case EM_REPLACESEL:
        // Inserted text must fit the room left beside the selection. WM_SETTEXT replaces
        // everything, so its room is the whole limit with nothing already there.
        lParam = TakenText(lParam, RoomForInput(), taken);
        break;
    case WM_SETTEXT:
        lParam = TakenText(lParam, RoomLeft(EffectiveLimit(), 0, 0), taken);
        break;
    case WM_PASTE:
        if (PasteAsTaken())
            return S_OK;
        break;
    case WM_KEYDOWN:
        if (IsPasteKey(wParam) && PasteAsTaken())
            return S_OK;
        break;
    default:
        break;
    }
    // The services report changes from inside this call, and a handler may destroy the edit: the host
    // (and the services it owns) stays until the call has returned.
    CTxtWinHost* host = m_pTwh;
    host->AddRef();
    const HRESULT hr = host->GetTextServices()->TxSendMessage(msg, wParam, lParam, plResult);
    host->Release();
    return hr;
}

long CRichEditUI::EffectiveLimit() const
{
    // As the text host gives it to the services: -1 is no limit, none set the services' default.
    if (m_iLimitText == -1)
        return 0;
    // For example, -1 gives 0, 0 or another negative gives 0x7FFF, and 500 gives 500.
    return m_iLimitText <= 0 ? 0x7FFF : m_iLimitText;
}

size_t CRichEditUI::RoomForInput() const
{
    CHARRANGE selection = {};
    GetSel(selection);
    // A selection of everything reaches past the text, to the final paragraph mark.
    const long length = GetTextLength(GTL_DEFAULT);
    // The selection is clamped to the text length and counted as freed. A limit of 10 with 8
    // characters and 2 selected gives RoomLeft(10, 8, 2).
    const long start = std::min(std::max(selection.cpMin, 0L), length);
    const long end = std::min(std::max(selection.cpMax, start), length);
    return RoomLeft(EffectiveLimit(), length, end - start);
}

LPARAM CRichEditUI::TakenText(LPARAM text, size_t room, std::wstring& taken) const
{
    const auto* given = reinterpret_cast<LPCWSTR>(text);
    // Null or text that fits is passed on unchanged and taken stays empty. Otherwise taken holds
    // the rewritten copy, and its pointer replaces lParam.
    if (!given || GoesInAsItIs(given, room))
        return text;
    taken = IsMultiLine() ? std::wstring(given) : OnOneLine(given);
    taken.resize(WholeCharactersIn(taken.c_str(), taken.size(), room));
    return reinterpret_cast<LPARAM>(taken.c_str());
}

bool CRichEditUI::GoesInAsItIs(std::wstring_view text, size_t room) const
{
    return text.size() <= room && (IsMultiLine() || !HasLineBreak(text));
}

bool CRichEditUI::IsPasteKey(WPARAM key)
{
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // Ctrl+V, or Shift+Insert without Ctrl.
    return (key == 'V' && control) || (key == VK_INSERT && shift && !control);
}

bool CRichEditUI::PasteAsTaken()
{
    // For a read-only edit or a clipboard without Unicode text, the paste goes on to the services.
    if (m_bReadOnly || !::IsClipboardFormatAvailable(CF_UNICODETEXT))
        return false;
    std::wstring pasted;
    if (!CClipboardText::Read(pasted))
        return false;
    // What goes in as it is is pasted by the services themselves, in the clipboard's own format.
    if (GoesInAsItIs(pasted, RoomForInput()))
        return false;
    // Otherwise the clipboard text goes in as an undoable ReplaceSel. Its EM_REPLACESEL then
    // passes through TakenText, which cuts it and puts it on one line.
    ReplaceSel(pasted.c_str(), true);
    return true;
}

bool CRichEditUI::IsReturnCommand() const
{
    // For example, with wantreturn on and wantctrlreturn off, Enter inserts a line and Ctrl+Enter
    // becomes a return notification.
    return !m_bWantReturn || (::GetKeyState(VK_CONTROL) < 0 && !m_bWantCtrlReturn);
}

LRESULT CRichEditUI::Send(UINT msg, WPARAM wParam, LPARAM lParam) const
{
    LRESULT result = 0;
    // Send goes through TxSendMessage, so Return handling and text fitting apply to the control's
    // own calls as well. It gives 0 without services.
    const_cast<CRichEditUI*>(this)->TxSendMessage(msg, wParam, lParam, &result);
    return result;
}

// ----- properties -----------------------------------------------------------------------------------

void CRichEditUI::SetWantTab(bool bWantTab)
{
    m_bWantTab = bWantTab;
}

bool CRichEditUI::IsWantTab() const
{
    return m_bWantTab;
}

void CRichEditUI::SetWantReturn(bool bWantReturn)
{
    m_bWantReturn = bWantReturn;
}

bool CRichEditUI::IsWantReturn() const
{
    return m_bWantReturn;
}

void CRichEditUI::SetWantCtrlReturn(bool bWantCtrlReturn)
{
    m_bWantCtrlReturn = bWantCtrlReturn;
}

bool CRichEditUI::IsWantCtrlReturn() const
{
    return m_bWantCtrlReturn;
}

void CRichEditUI::SetRich(bool bRich)
{
    m_bRich = bRich;
    // Before the services exist, only the field changes.
    if (m_pTwh)
        m_pTwh->ApplyRichText(bRich);
}

bool CRichEditUI::IsRich() const
{
    return m_bRich;
}

void CRichEditUI::SetReadOnly(bool bReadOnly)
{
    m_bReadOnly = bReadOnly;
    // Read-only is also kept in the creation style, so it holds when DoInit starts the services
    // later.
    SetOrClear(m_lTwhStyle, ES_READONLY, bReadOnly);
    if (m_pTwh)
        m_pTwh->ApplyReadOnly(bReadOnly);
}

bool CRichEditUI::IsReadOnly() const
{
    return m_bReadOnly;
}

bool CRichEditUI::IsNotFocusable() const
{
    return m_bNotFocusable;
}

void CRichEditUI::SetWinStyle(DWORD style)
{
    m_lTwhStyle = style;
}

DWORD CRichEditUI::GetWinStyle() const
{
    return m_lTwhStyle;
}

void CRichEditUI::SetLineStyle(DWORD bits, bool on)
{
    SetOrClear(m_lTwhStyle, bits, on);
    if (m_pTwh)
        m_pTwh->ApplyLineStyle(m_lTwhStyle);
}

void CRichEditUI::SetMultiLine(bool bMultiLine)
{
    CAutoFunTrace trace(L"CRichEditUI::SetMultiLine");
    SetLineStyle(ES_MULTILINE, bMultiLine);
}

bool CRichEditUI::IsMultiLine() const
{
    return (m_lTwhStyle & ES_MULTILINE) != 0;
}

void CRichEditUI::SetAutoHScroll(bool bAutoHScroll)
{
    CAutoFunTrace trace(L"CRichEditUI::SetAutoHScroll");
    SetLineStyle(ES_AUTOHSCROLL, bAutoHScroll);
}

bool CRichEditUI::IsAutoHScroll() const
{
    return (m_lTwhStyle & ES_AUTOHSCROLL) != 0;
}

void CRichEditUI::SetFont(int index)
{
    m_iFont = index;
    // The index is turned into a font by the paint manager; without a host or manager, only the
    // index is stored.
    if (m_pTwh && m_pManager)
        m_pTwh->ApplyFont(m_pManager->GetFont(m_iFont));
}

int CRichEditUI::GetFont() const
{
    return m_iFont;
}

void CRichEditUI::SetLimitText(int iChars)
{
    m_iLimitText = iChars;
    if (m_pTwh)
        m_pTwh->ApplyMaxLength(iChars);
}

int CRichEditUI::GetLimitText() const
{
    return m_iLimitText;
}

void CRichEditUI::SetTextColor(DWORD dwTextColor)
{
    // With rich colour wanted, both text colour setters are ignored and the content keeps its own
    // colours.
    if (m_bWantRichColor)
        return;
    m_dwTextColor = dwTextColor;
    if (m_pTwh)
        m_pTwh->ApplyTextColor(IsFocused() && m_bHasFocusedTextColor ? m_dwFocusedTextColor : m_dwTextColor);
}

DWORD CRichEditUI::GetTextColor() const
{
    return m_dwTextColor;
}

void CRichEditUI::SetFocusedTextColor(DWORD dwColor)
{
    if (m_bWantRichColor)
        return;
    m_dwFocusedTextColor = dwColor;
    m_bHasFocusedTextColor = true;
    if (m_pTwh && IsFocused())
        m_pTwh->ApplyTextColor(m_dwFocusedTextColor);
}

void CRichEditUI::ApplyFocusColor(bool focused)
{
    if (!m_pTwh || m_bWantRichColor)
        return;
    m_pTwh->ApplyTextColor(focused && m_bHasFocusedTextColor ? m_dwFocusedTextColor : m_dwTextColor);
}

void CRichEditUI::SetPromptText(LPCWSTR pStrText)
{
    m_sPromptText = pStrText;
    Invalidate();
}

CUiString CRichEditUI::GetPromptText() const
{
    return m_sPromptText;
}

void CRichEditUI::SetPromptTextColor(DWORD dwColor)
{
    m_dwPromptTextColor = dwColor;
}

void CRichEditUI::SetValidChars(LPCWSTR pstrValidChars)
{
    m_sValidChars = pstrValidChars;
}

CUiString CRichEditUI::GetValidChars() const
{
    return m_sValidChars;
}

void CRichEditUI::EnableKeyboardEvent(bool bEnable)
{
    m_bKeyboardEvent = bEnable;
}

bool CRichEditUI::IsControlEventEnabled() const
{
    return m_bKeyboardEvent;
}

void CRichEditUI::SetMessageHandler(IMessageFilterUI* pHandler)
{
    m_pMessageHandler = pHandler;
}

void CRichEditUI::SetAutoDetectLinks(bool bDetect)
{
    m_bAutoDetectLinks = bDetect;
    // Turning detection on adds link notifications to the mask; turning it off leaves them in.
    if (bDetect)
        SetEventMask(GetEventMask() | ENM_LINK);
    if (m_pTwh)
        Send(EM_AUTOURLDETECT, bDetect ? TRUE : FALSE, 0);
}

CUiString CRichEditUI::GetActionLinkerURL() const
{
    return m_sActionLinkerURL;
}

void CRichEditUI::ClearActionLinkerURL()
{
    m_sActionLinkerURL.Empty();
}

SIZE CRichEditUI::EstimateSize(SIZE szAvailable)
{
    return CControlUI::EstimateSize(szAvailable);
}

void CRichEditUI::SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue)
{
    using C = CRichEditUI;
    // Entries that write m_lTwhStyle directly reach the services only through DoInit's creation
    // style. Several entries only ever switch a setting one way: autohscroll, readonly and nofocus
    // act only on "true", and multiline only on "false".
    static const TAttributeRule<C> kRules[] = {
        {L"autovscroll", [](C& c, LPCWSTR v) { AddStyleWhenTrue(c.m_lTwhStyle, ES_AUTOVSCROLL, v); }},
        {L"autohscroll",
         [](C& c, LPCWSTR v) {
             if (IsTrue(v))
                 c.SetAutoHScroll(true);
         }},
        {L"wanttab", [](C& c, LPCWSTR v) { c.SetWantTab(ParseBool(v)); }},
        {L"wantreturn", [](C& c, LPCWSTR v) { c.SetWantReturn(ParseBool(v)); }},
        {L"wantctrlreturn", [](C& c, LPCWSTR v) { c.SetWantCtrlReturn(ParseBool(v)); }},
        {L"rich", [](C& c, LPCWSTR v) { c.SetRich(ParseBool(v)); }},
        {L"multiline",
         [](C& c, LPCWSTR v) {
             if (wcscmp(v, L"false") == 0)
                 c.SetMultiLine(false);
         }},
        {L"readonly",
         [](C& c, LPCWSTR v) {
             if (IsTrue(v))
                 c.SetReadOnly(true);
         }},
        {L"password", [](C& c, LPCWSTR v) { AddStyleWhenTrue(c.m_lTwhStyle, ES_PASSWORD, v); }},
        {L"align", [](C& c, LPCWSTR v) { ApplyEditAlignWords(c.m_lTwhStyle, v); }},
        {L"nohideselect", [](C& c, LPCWSTR v) { AddStyleWhenTrue(c.m_lTwhStyle, ES_NOHIDESEL, v); }},
        {L"nofocus",
         [](C& c, LPCWSTR v) {
             if (IsTrue(v))
                 c.m_bNotFocusable = true;
         }},
        {L"promptalign", [](C& c, LPCWSTR v) { ApplyPromptAlignWords(c.m_uPromptAlign, v); }},
        {L"wantrichcolor", [](C& c, LPCWSTR v) { c.m_bWantRichColor = ParseBool(v); }},
        {L"disablezooming", [](C& c, LPCWSTR v) { c.m_bDisableZoom = ParseBool(v); }},
        {L"autodetectlinks", [](C& c, LPCWSTR v) { c.SetAutoDetectLinks(ParseBool(v)); }},
        {L"font", [](C& c, LPCWSTR v) { c.SetFont(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"textcolor", [](C& c, LPCWSTR v) { c.SetTextColor(ParseColor(v)); }},
        {L"prompttextcolor", [](C& c, LPCWSTR v) { c.SetPromptTextColor(ParseColor(v)); }},
        {L"focusedtextcolor", [](C& c, LPCWSTR v) { c.SetFocusedTextColor(ParseColor(v)); }},
        {L"maxchar", [](C& c, LPCWSTR v) { c.SetLimitText(static_cast<int>(wcstol(v, nullptr, 10))); }},
        {L"prompttext", [](C& c, LPCWSTR v) { c.SetPromptText(v); }},
        {L"validchars", [](C& c, LPCWSTR v) { c.SetValidChars(v); }},
    };
    // The scroll-bar words set the text window's style here and go on to the container's bars.
    static const TAttributeRule<C> kBarRules[] = {
        {L"vscrollbar",
         [](C& c, LPCWSTR v) { AddStyleWhenTrue(c.m_lTwhStyle, WS_VSCROLL | ES_DISABLENOSCROLL, v); }},
        {L"hscrollbar",
         [](C& c, LPCWSTR v) { AddStyleWhenTrue(c.m_lTwhStyle, WS_HSCROLL | ES_DISABLENOSCROLL, v); }},
    };
    // The edit's own rules come first, then the status images, which repaint.
    if (ApplyAttributeRule(kRules, *this, pstrName, pstrValue))
        return;
    if (m_images.SetFromAttribute(pstrName, pstrValue))
    {
        Invalidate();
        return;
    }
    // The bar words add style bits and still go on to the container, as does every other name
    // left.
    ApplyAttributeRule(kBarRules, *this, pstrName, pstrValue);
    CContainerUI::SetAttribute(pstrName, pstrValue);
}

// ----- text operations ------------------------------------------------------------------------------

long CRichEditUI::GetTextLength(DWORD dwFlags) const
{
    GETTEXTLENGTHEX request = {dwFlags, 1200};
    return static_cast<long>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0));
}

CUiString CRichEditUI::GetText() const
{
    if (!m_pTwh)
        return CUiString();
    // Sized from the services' own count (with CR LF pairs, the larger one), so no text is cut.
    const long length = GetTextLength(GTL_USECRLF | GTL_PRECISE | GTL_NUMCHARS);
    if (length <= 0)
        return CUiString();
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
    GETTEXTEX request = {};
    request.cb = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    request.flags = GT_DEFAULT;
    request.codepage = 1200;
    Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(buffer.data()));
    // The last element is forced to zero in case the services filled the whole buffer.
    buffer.back() = L'\0';
    return CUiString(buffer.data());
}

std::wstring CRichEditUI::GetTextRange(long start, long end) const
{
    const long length = GetTextLength(GTL_PRECISE | GTL_NUMCHARS);
    // For example, start -5 and end 999 on text of 20 give 0..20. An empty or reversed range gives
    // an empty string.
    start = start < 0 ? 0 : (start > length ? length : start);
    end = end < start ? start : (end > length ? length : end);
    if (!m_pTwh || end == start)
        return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(end - start) + 1, L'\0');
    TEXTRANGEW range = {};
    range.chrg.cpMin = start;
    range.chrg.cpMax = end;
    range.lpstrText = buffer.data();
    Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range));
    buffer.back() = L'\0';
    return std::wstring(buffer.data());
}

void CRichEditUI::SetText(LPCWSTR pstrText)
{
    // m_sText keeps the text given; before DoInit it becomes the creation text.
    m_sText = pstrText;
    if (!m_pTwh)
        return;
    // The new selection is reported ("selectchanged"): a handler may take the edit away.
    const CAliveToken alive = AliveToken();
    SetSel(0, -1);
    if (alive.IsAlive())
        ReplaceSel(pstrText, false);
}

void CRichEditUI::GetSel(CHARRANGE& cr) const
{
    Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
}

void CRichEditUI::GetSel(long& nStartChar, long& nEndChar) const
{
    // The incoming values only seed the range and are overwritten by the current selection.
    CHARRANGE cr = {nStartChar, nEndChar};
    GetSel(cr);
    nStartChar = cr.cpMin;
    nEndChar = cr.cpMax;
}

int CRichEditUI::SetSel(CHARRANGE& cr)
{
    return static_cast<int>(Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr)));
}

int CRichEditUI::SetSel(long nStartChar, long nEndChar)
{
    CHARRANGE cr = {nStartChar, nEndChar};
    return SetSel(cr);
}

int CRichEditUI::SetSelAll()
{
    // A range of 0 to -1 selects everything.
    return SetSel(0, -1);
}

void CRichEditUI::ReplaceSel(LPCWSTR lpszNewText, bool bCanUndo)
{
    Send(EM_REPLACESEL, bCanUndo ? TRUE : FALSE, reinterpret_cast<LPARAM>(lpszNewText));
}

void CRichEditUI::ReplaceSelW(LPCWSTR lpszNewText, bool bCanUndo)
{
    ReplaceSel(lpszNewText, bCanUndo);
}

DWORD CRichEditUI::GetEventMask() const
{
    // Before the services exist, the stored mask is reported.
    if (!m_pTwh)
        return m_dwEventMask;
    return static_cast<DWORD>(Send(EM_GETEVENTMASK));
}

DWORD CRichEditUI::SetEventMask(DWORD dwEventMask)
{
    // "textchanged" is sent on every change, so the services must always report changes.
    m_dwEventMask = dwEventMask | ENM_CHANGE;
    if (!m_pTwh)
        return m_dwEventMask;
    return static_cast<DWORD>(Send(EM_SETEVENTMASK, 0, m_dwEventMask));
}

SIZE CRichEditUI::GetFitContentSize(int width, bool bPixels)
{
    SIZE size = {m_rcItem.right - m_rcItem.left - m_rcInset.left - m_rcInset.right,
                 m_rcItem.bottom - m_rcItem.top - m_rcInset.top - m_rcInset.bottom};
    // When services are missing or the measurement fails, the current text area size is returned.
    if (m_pTwh && m_pTwh->GetTextServices() && m_pManager)
    {
        // A logical width is converted to pixels for the services, and the result is converted
        // back when logical units were asked for.
        LONG naturalWidth = bPixels ? width : CHighDpi::ToPixel(width);
        LONG naturalHeight = 0;
        SIZEL extent = {-1, -1};
        if (SUCCEEDED(m_pTwh->GetTextServices()->TxGetNaturalSize(DVASPECT_CONTENT, m_pManager->GetPaintDC(), nullptr,
                                                                 nullptr, TXTNS_FITTOCONTENT, &extent, &naturalWidth,
                                                                 &naturalHeight)))
            size = SIZE{naturalWidth, naturalHeight};
    }
    return bPixels ? size : CHighDpi::ToLogic(size);
}

} // namespace UiKit
