#pragma once

// The base of every element of a toolkit window: geometry (stored in pixels), colours, border,
// background image, text, tooltip and flags; the layout protocol of containers; painting in a fixed
// order; events from the paint manager and notifications through it; the touch-keyboard hook.
//
// Geometric getters and setters take a trailing flag: true means pixels, false logical units
// (converted with CHighDpi). Markup attributes are always logical units.

#include "uitoolkit/core/AccProxyObject.h"
#include "uitoolkit/core/Delegate.h"
#include "uitoolkit/core/Liveness.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/UiEvents.h"
#include "uitoolkit/core/UiTypes.h"

#include <windows.h>
#include <setupapi.h>

#include <memory>

namespace UiKit
{

typedef struct tagTRelativePosUI
{
    bool bRelative;
    SIZE szParent;
    int nMoveXPercent;
    int nMoveYPercent;
    int nZoomXPercent;
    int nZoomYPercent;
} TRelativePosUI;

class CControlUI
{
public:
    CControlUI();
    CControlUI(const CControlUI&) = delete;
    CControlUI& operator=(const CControlUI&) = delete;
    virtual ~CControlUI();

    virtual CUiString GetName() const;
    virtual void SetName(LPCWSTR pstrName);
    virtual LPCWSTR GetClass() const;
    virtual LPVOID GetInterface(LPCWSTR pstrName);
    virtual UINT GetControlFlags() const;
    virtual bool Activate();
    virtual CPaintManagerUI* GetManager() const;
    virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
    virtual CControlUI* GetParent() const;

    virtual CUiString GetText() const;
    virtual void SetText(LPCWSTR pstrText);
    virtual const RECT& GetPos() const;
    virtual void SetPos(RECT rc, bool bPixels = false);
    virtual void AfterSetPos();

    virtual int GetWidth(bool bPixels = false) const;
    virtual int GetHeight(bool bPixels = false) const;
    virtual int GetX(bool bPixels = false) const;
    virtual int GetY(bool bPixels = false) const;
    virtual RECT GetPadding(bool bPixels = false) const;
    virtual void SetPadding(RECT rcPadding, bool bPixels = false);

    virtual SIZE GetFixedXY(bool bPixels = false) const;
    virtual void SetFixedXY(SIZE szXY, bool bPixels = false);
    virtual int GetFixedWidth(bool bPixels = false) const;
    virtual void SetFixedWidth(int cx, bool bPixels = false);
    virtual int GetFixedHeight(bool bPixels = false) const;
    virtual void SetFixedHeight(int cy, bool bPixels = false);
    virtual int GetMinWidth(bool bPixels = false) const;
    virtual void SetMinWidth(int cx, bool bPixels = false);
    virtual int GetMaxWidth(bool bPixels = false) const;
    virtual void SetMaxWidth(int cx, bool bPixels = false);
    virtual int GetMinHeight(bool bPixels = false) const;
    virtual void SetMinHeight(int cy, bool bPixels = false);
    virtual int GetMaxHeight(bool bPixels = false) const;
    virtual void SetMaxHeight(int cy, bool bPixels = false);

    virtual void SetRelativePos(SIZE szMove, SIZE szZoom, bool bPixels = false);
    virtual void SetRelativeParentSize(SIZE sz, bool bPixels = false);
    virtual TRelativePosUI GetRelativePos(bool bPixels = false) const;
    virtual bool IsRelativePos() const;

    virtual CUiString GetToolTip() const;
    virtual void SetToolTip(LPCWSTR pstrText);
    virtual void SetToolTipWidth(int nWidth, bool bPixels = false);
    virtual int GetToolTipWidth(bool bPixels = false) const;
    virtual wchar_t GetShortcut() const;
    virtual void SetShortcut(wchar_t ch);
    virtual bool IsContextMenuUsed() const;
    virtual void SetContextMenuUsed(bool bMenuUsed);
    virtual const CUiString& GetUserData();
    virtual void SetUserData(LPCWSTR pstrText);
    virtual UINT_PTR GetTag() const;
    virtual void SetTag(UINT_PTR pTag);

    virtual bool IsVisible() const;
    virtual void SetVisible(bool bVisible = true);
    virtual void SetInternVisible(bool bVisible = true);
    virtual bool IsEnabled() const;
    virtual void SetEnabled(bool bEnable = true);
    virtual bool IsMouseEnabled() const;
    virtual void SetMouseEnabled(bool bEnable = true);
    virtual bool IsKeyboardEnabled() const;
    virtual void SetKeyboardEnabled(bool bEnable = true);
    virtual bool IsSupportTabStop() const;
    virtual void SetSupportTabStop(bool bSupport);
    virtual bool IsFocused() const;
    virtual void SetFocus();
    virtual bool IsFloat() const;
    virtual void SetFloat(bool bFloat = true);

    virtual void SetShowVirtualKeyboard(bool bShow);
    virtual void SetTransparent(bool bTransparent);
    virtual bool IsTransparent() const;
    virtual bool IsMsgFocusControlWant(UINT uMsg, WPARAM wParam, LPARAM lParam);

    virtual CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags);
    virtual void Init();
    virtual void DoInit();
    virtual void Event(TEventUI& event);
    virtual void DoEvent(TEventUI& event);
    virtual void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue);
    virtual SIZE EstimateSize(SIZE szAvailable);

    virtual void DoPaint(HDC hDC, const RECT& rcPaint);
    virtual void PaintBkColor(HDC hDC);
    virtual void PaintBkImage(HDC hDC);
    virtual void PaintStatusImage(HDC hDC);
    virtual void PaintText(HDC hDC);
    virtual void PaintBorder(HDC hDC);
    virtual void DoPostPaint(HDC hDC, const RECT& rcPaint);

    // The control's accessible object (created on first request while support is on), null while
    // support is off; controls choose the proxy class by overriding this.
    virtual CAccProxyObject* GetAccProxyObject();
    virtual void NotifyGotAccFocus();

    virtual bool ShowVirtualKeyboard(bool bShow, bool bForce = false);
    virtual void SetSel(bool bSel);
    virtual bool GetSel() const;

    // --- non-virtual helpers -------------------------------------------------------------------------
    // Answers false once the control's destruction has begun (see Liveness.h).
    CAliveToken AliveToken() const { return m_liveness.Token(); }
    void Invalidate();
    bool IsUpdateNeeded() const;
    void NeedUpdate();
    void NeedParentUpdate();
    DWORD GetAdjustColor(DWORD dwColor) const;
    CControlUI* ApplyAttributeList(LPCWSTR pstrList);
    bool DrawImage(HDC hDC, LPCWSTR pStrImage, LPCWSTR pStrModify = nullptr);
    bool PaintDefaultFocusFrame(HDC hDC, const RECT* prc = nullptr);

    void SetVirtualWnd(LPCWSTR pstrValue);
    CUiString GetVirtualWnd() const;

    DWORD GetBkColor() const;
    void SetBkColor(DWORD dwBackColor);
    DWORD GetBkColor2() const;
    void SetBkColor2(DWORD dwBackColor);
    DWORD GetBkColor3() const;
    void SetBkColor3(DWORD dwBackColor);
    LPCWSTR GetBkImage() const;
    void SetBkImage(LPCWSTR pStrImage);
    LPCWSTR GetForeImage() const;
    void SetForeImage(LPCWSTR pStrImage);
    DWORD GetBorderColor() const;
    void SetBorderColor(DWORD dwBorderColor);
    DWORD GetFocusBorderColor() const;
    void SetFocusBorderColor(DWORD dwBorderColor);
    bool IsColorHSL() const;
    void SetColorHSL(bool bColorHSL);
    int GetBorderSize(bool bPixels = false) const;
    void SetBorderSize(int nSize, bool bPixels = false);
    RECT GetBorderSizes(bool bPixels = false) const;
    void SetBorderSize(RECT rc, bool bPixels = false);
    void SetLeftBorderSize(int nSize, bool bPixels = false);
    void SetTopBorderSize(int nSize, bool bPixels = false);
    void SetRightBorderSize(int nSize, bool bPixels = false);
    void SetBottomBorderSize(int nSize, bool bPixels = false);
    int GetBorderStyle() const;
    void SetBorderStyle(int nStyle);
    SIZE GetBorderRound(bool bPixels = false) const;
    void SetBorderRound(SIZE cxyRound, bool bPixels = false);
    RECT GetFocusPadding(bool bPixels = false) const;
    void SetFocusPadding(RECT rc, bool bPixels = false);
    SIZE GetFocusRound(bool bPixels = false) const;
    void SetFocusRound(SIZE sz, bool bPixels = false);
    DWORD GetFocusFrameColor() const;
    void SetFocusFrameColor(DWORD dwColor);
    const RECT& GetPaintRect() const;

    // The touch keyboard's decision inputs, read through a seam (see TouchKeyboard.h).
    static bool IsPhysicalKeyboardPresent();
    static bool GetKeyboardDeviceInfo(HDEVINFO hDevInfo, DWORD index, bool* pIsPS2, bool* pIsHID);

    CEventSource OnInit;
    CEventSource OnDestroy;
    CEventSource OnSize;
    CEventSource OnAfterSetPos;
    CEventSource OnEvent;
    CEventSource OnNotify;

protected:
    // While this control takes no mouse input its mouse events go to `target` (the parent unless one
    // is named), or get `Fallback`'s handling when there is none: true then, and the caller is done.
    template <class Fallback = CControlUI> bool ForwardMouseWhenDisabled(TEventUI& event)
    {
        return ForwardMouseWhenDisabledTo<Fallback>(m_pParent, event);
    }
    template <class Fallback = CControlUI, class Target>
    bool ForwardMouseWhenDisabledTo(Target* target, TEventUI& event)
    {
        if (IsMouseEnabled() || !IsMouseEvent(event))
            return false;
        if (target)
            target->DoEvent(event);
        else
            static_cast<Fallback*>(this)->Fallback::DoEvent(event);
        return true;
    }

    // The fore image when one was ever set, else null: for painting it (a failed image is emptied).
    CUiString* ForeImageIfSet();

    CPaintManagerUI* m_pManager = nullptr;
    CControlUI* m_pParent = nullptr;
    bool m_bUpdateNeeded = true;
    bool m_bMenuUsed = false;
    RECT m_rcItem = {0, 0, 0, 0};
    RECT m_rcPadding = {0, 0, 0, 0};
    SIZE m_cXY = {0, 0};
    SIZE m_cxyFixed = {0, 0};
    SIZE m_cxyMin = {0, 0};
    SIZE m_cxyMax = {9999, 9999};
    bool m_bVisible = true;
    bool m_bShowVirtualKeyboard = false;
    bool m_bInternVisible = true;
    bool m_bEnabled = true;
    bool m_bMouseEnabled = true;
    bool m_bKeyboardEnabled = true;
    bool m_bTabStop = false;
    bool m_bFocused = false;
    bool m_bFloat = false;
    bool m_bSetPos = false;
    TRelativePosUI m_tRelativePos = {false, {0, 0}, 0, 0, 0, 0};

    CUiString m_sText;
    wchar_t m_chShortcut = 0;
    UINT_PTR m_pTag = 0;

    DWORD m_dwBackColor = 0;
    DWORD m_dwBackColor2 = 0;
    DWORD m_dwBackColor3 = 0;
    DWORD m_dwBorderColor = 0;
    DWORD m_dwFocusBorderColor = 0;
    bool m_bColorHSL = false;
    int m_nBorderSize = 0;
    int m_nBorderStyle = PS_SOLID;
    int m_nTooltipWidth = 300;
    SIZE m_cxyBorderRound = {0, 0};
    RECT m_rcPaint = {0, 0, 0, 0};
    RECT m_rcBorderSize = {0, 0, 0, 0};
    RECT m_rcFocusPadding = {0, 0, 0, 0};
    SIZE m_szFocusRound = {0, 0};
    DWORD m_dwFocusFrameColor = 0x333333;
    CAccProxyHolder m_accProxy; // the control's proxy, unbound when the control goes
    bool m_bSelected = false;
    bool m_bTransparent = false;

private:
    // The texts a control holds only when they are set, made on the first non-empty setting: each
    // string carries an inline buffer, and a list of thousands of rows would otherwise hold six
    // unused ones per row.
    struct TOptionalTexts
    {
        CUiString name;
        CUiString bkImage;
        CUiString foreImage;
        CUiString toolTip;
        CUiString userData;
        CUiString virtualWnd;
    };
    CLiveness m_liveness;
    TOptionalTexts& OptionalTexts();
    const CUiString& OptionalText(CUiString TOptionalTexts::*field) const;
    void SetOptionalText(CUiString TOptionalTexts::*field, LPCWSTR text);
    // Stores an image string and repaints, unless it is unchanged.
    void SetImageText(CUiString TOptionalTexts::*field, LPCWSTR image);
    std::unique_ptr<TOptionalTexts> m_pTexts;
};

// What a raise may take away from a control: the control itself, the paint manager it is attached to
// and the container it sits in, as they were when the watch was taken. Code that raises an event or a
// notification and then goes on touching any of them takes a watch first and asks it afterwards.
class CControlWatch
{
public:
    explicit CControlWatch(const CControlUI* pControl);
    // The control still exists.
    bool IsAlive() const { return m_control.IsAlive(); }
    // The control, and the manager and the parent it had, all still exist.
    bool Holds() const;

private:
    CAliveToken m_control;
    CAliveToken m_manager;
    CAliveToken m_parent;
    bool m_hadManager = false;
    bool m_hadParent = false;
};

} // namespace UiKit
