#pragma once

// The toolkit's rich edit (markup element "RichEdit"): a container control without a window of its own
// whose client area is drawn and edited by the system's windowless text services through its text host
// (TextHost.h). It receives the window messages that concern it as a message filter of the paint
// manager, paints the services' output, shows a prompt while empty, filters typed characters, makes
// Return, Ctrl+Return and Tab text or commands as asked, opens clicked web and mail links, draws its own
// caret in layered windows and keeps its scroll bars in step with the content.
//
// Notifications: "textchanged", "return", "return_keyup", "selectchanged", "richeditreqsize" (wParam a
// RECT*) and "timer".

#include "uitoolkit/controls/EditLimit.h"
#include "uitoolkit/controls/StateImages.h"
#include "uitoolkit/core/ContainerUI.h"

#include <richedit.h>

#include <string>
#include <string_view>

namespace UiKit
{

class CTxtWinHost;

// Posted to the paint window to open the clicked link outside the services' call (wParam: the control).
const UINT WM_UI_RICHEDIT_OPEN_LINK = 0x11571;
// The caret timer of layered windows.
const UINT RICHEDIT_CARET_TIMER_ID = 0x7F01;

class CRichEditUI : public CContainerUI, public IMessageFilterUI, public CStateImageSetters
{
public:
    CRichEditUI();
    ~CRichEditUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    CUiString GetText() const override;
    void SetText(LPCWSTR pstrText) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void SetEnabled(bool bEnable = true) override;
    bool IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void DoInit() override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintBorder(HDC hDC) override;
    void NotifyGotAccFocus() override;

    void SetScrollPos(SIZE szPos, bool bPixels = false) override;
    void LineUp() override;
    void LineDown() override;
    void PageUp() override;
    void PageDown() override;
    void HomeUp() override;
    void EndDown() override;
    void LineLeft() override;
    void LineRight() override;
    void PageLeft() override;
    void PageRight() override;
    void HomeLeft() override;
    void EndRight() override;

    // Messages to the services; S_FALSE (result untouched) without them. Return and Ctrl+Return that
    // are commands become "return" / "return_keyup" here.
    virtual HRESULT TxSendMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* plResult);
    virtual bool OnTxViewChanged(bool bUpdate);
    virtual void OnTxNotify(DWORD iNotify, void* pv);
    virtual CUiString GetActionLinkerURL() const;
    virtual void ClearActionLinkerURL();

    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // Properties.
    void SetWantTab(bool bWantTab);
    bool IsWantTab() const;
    void SetWantReturn(bool bWantReturn);
    bool IsWantReturn() const;
    void SetWantCtrlReturn(bool bWantCtrlReturn);
    bool IsWantCtrlReturn() const;
    void SetRich(bool bRich);
    bool IsRich() const;
    void SetReadOnly(bool bReadOnly);
    bool IsReadOnly() const;
    bool IsNotFocusable() const;
    // The style the services start with (taken by DoInit); the setters below change parts of it later.
    void SetWinStyle(DWORD style);
    DWORD GetWinStyle() const;
    // One line or many. A single-line edit takes text with line breaks (set, replaced or pasted) on one
    // line, each break a space, where the services themselves would keep only what comes before the
    // first.
    void SetMultiLine(bool bMultiLine);
    bool IsMultiLine() const;
    // A line wider than the control scrolls sideways with the caret; without this (and without a
    // horizontal bar) it wraps at the control's width, on one line or many.
    void SetAutoHScroll(bool bAutoHScroll);
    bool IsAutoHScroll() const;
    void SetFont(int index);
    int GetFont() const;
    void SetLimitText(int iChars);
    int GetLimitText() const;
    void SetTextColor(DWORD dwTextColor);
    DWORD GetTextColor() const;
    void SetFocusedTextColor(DWORD dwColor);
    void SetPromptText(LPCWSTR pStrText);
    CUiString GetPromptText() const;
    void SetPromptTextColor(DWORD dwColor);
    void SetValidChars(LPCWSTR pstrValidChars);
    CUiString GetValidChars() const;
    void EnableKeyboardEvent(bool bEnable);
    bool IsControlEventEnabled() const;
    void SetMessageHandler(IMessageFilterUI* pHandler);
    // Links: the services underline web and mail addresses, and a click on one opens it.
    void SetAutoDetectLinks(bool bDetect);

    // Text operations.
    long GetTextLength(DWORD dwFlags = GTL_DEFAULT) const;
    // The characters [start, end) of the text, cut to the text.
    std::wstring GetTextRange(long start, long end) const;
    void GetSel(CHARRANGE& cr) const;
    void GetSel(long& nStartChar, long& nEndChar) const;
    int SetSel(CHARRANGE& cr);
    int SetSel(long nStartChar, long nEndChar);
    int SetSelAll();
    void ReplaceSel(LPCWSTR lpszNewText, bool bCanUndo);
    void ReplaceSelW(LPCWSTR lpszNewText, bool bCanUndo = false);
    DWORD GetEventMask() const;
    DWORD SetEventMask(DWORD dwEventMask);
    SIZE GetFitContentSize(int width, bool bPixels = false);
    CTxtWinHost* GetTextHost() const;

protected:
    void OnTimerRepaintCaret();
    void PaintCaret(HDC hDC);

private:
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // The limit the services hold (0: none), and the room typed or pasted text has left.
    long EffectiveLimit() const;
    size_t RoomForInput() const;
    // Text on its way to the services as the edit takes it (kept in taken): on one line in a
    // single-line edit, then the start of it that fits the room between characters.
    LPARAM TakenText(LPARAM text, size_t room, std::wstring& taken) const;
    // The edit takes the text unchanged: no line break to put on one line, and all of it fits the room.
    bool GoesInAsItIs(std::wstring_view text, size_t room) const;
    static bool IsPasteKey(WPARAM key);
    // Pastes the clipboard's text as the edit takes it when the services would not take it whole (too
    // long, or line breaks in a single-line edit); false when the services paste it themselves.
    bool PasteAsTaken();
    void SetLineStyle(DWORD bits, bool on);
    bool IsReturnCommand() const;
    RECT TextRect(bool* pVerticalShown = nullptr) const;
    LONG NaturalHeight(int width) const;
    void ApplyFocusColor(bool focused);
    void ReleaseOleObjects();
    void OpenPendingLink();
    void NotifyLink(const ENLINK& link);
    void ForwardToParentWindow(DWORD code, void* pv);
    LRESULT DeliverToServices(UINT uMsg, WPARAM wParam, LPARAM lParam, bool chosenHandled, bool& bHandled);
    bool AcceptsMouseMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) const;
    void SendScroll(UINT msg, WORD code, WORD pos = 0);

    CTxtWinHost* m_pTwh = nullptr;
    CTypedCharacterGate m_typedGate;
    bool m_bVScrollBarFixing = false;
    bool m_bWantTab = true;
    bool m_bWantReturn = true;
    bool m_bWantCtrlReturn = true;
    bool m_bRich = true;
    bool m_bReadOnly = false;
    DWORD m_dwTextColor = 0;
    DWORD m_dwFocusedTextColor = 0;
    bool m_bHasFocusedTextColor = false;
    DWORD m_dwPromptTextColor = 0x808080;
    int m_iFont = -1;
    int m_iLimitText = 0x7FFF;
    DWORD m_lTwhStyle = ES_MULTILINE;
    bool m_bInited = false;
    IMessageFilterUI* m_pMessageHandler = nullptr;
    CUiString m_sPromptText;
    UINT m_uPromptAlign = DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX;
    CUiString m_sValidChars;
    UINT m_uButtonState = 0;
    bool m_bKeyboardEvent = false;
    CUiString m_sActionLinkerURL;
    bool m_bNotFocusable = false;
    bool m_bWantRichColor = false;
    bool m_bDisableZoom = false;
    bool m_bAutoDetectLinks = false;
    DWORD m_dwEventMask = ENM_CHANGE;
};

} // namespace UiKit
