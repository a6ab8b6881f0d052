#pragma once

// The per-window engine of the toolkit. One manager is bound to one native window and owns the tree of
// controls shown in it: it lays the tree out and paints it (plain or layered), turns window messages into
// control events, moves the focus, delivers notifications, runs control timers, destroys controls when
// that is safe, and keeps the fonts, images, default attribute lists and option groups of its controls
// (optionally shared with a parent manager).

#include "platform/atl/GdiHandles.h"
#include "uitoolkit/core/FontTable.h"
#include "uitoolkit/core/Liveness.h"
#include "uitoolkit/core/UiEvents.h"
#include "uitoolkit/core/UiTypes.h"

#include <windows.h>
#include <commctrl.h>

namespace UiKit
{

class CControlUI;

typedef struct tagTFontInfo
{
    HFONT hFont;
    CUiString sFontName;
    int iSize; // pixels
    bool bBold;
    bool bUnderline;
    bool bItalic;
    TEXTMETRICW tm; // all zero until first measured
} TFontInfo;

// An image record, made by the render engine and owned by a manager's image map.
typedef struct tagTImageInfo
{
    HBITMAP hBitmap;
    int nX; // width
    int nY; // height
    bool alphaChannel;
    CUiString sResType;
    DWORD dwMask;
} TImageInfo;

typedef struct tagTOOLTIP_STATUS_DATA
{
    CControlUI* pControl;
    bool bShown;
    CUiString sText;
} TOOLTIP_STATUS_DATA;

// Private window messages.
enum : UINT
{
    WM_UI_DELAYED_CLEANUP = WM_APP + 1,    // 0x8001
    WM_UI_SHOW_TOUCH_KEYBOARD = 0x13171,
    UI_REFLECT_BASE = 0x2000,               // reflected messages: 0x2000 + the message
};

typedef CControlUI* (*LPCREATECONTROL)(LPCWSTR pstrType);
typedef CControlUI*(CALLBACK* FINDCONTROLPROC)(CControlUI*, LPVOID);

class CPaintManagerUI
{
public:
    CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
    ~CPaintManagerUI();

    // --- life ----------------------------------------------------------------------------------------
    void Init(HWND hWnd);
    // Answers false once the manager's destruction has begun (see Liveness.h).
    CAliveToken AliveToken() const { return m_liveness.Token(); }
    bool AttachDialog(CControlUI* pControl);
    bool InitControls(CControlUI* pControl, CControlUI* pParent = nullptr);
    void NeedUpdate();
    void Invalidate(RECT& rcItem);
    // While a hold lasts (holds nest), invalidated rectangles are joined and handed to the window
    // once, as the last hold ends: a container that moves all its children asks the system once.
    void HoldInvalidation();
    void ReleaseInvalidation();

    HDC GetPaintDC() const;
    HWND GetPaintWindow() const;
    CControlUI* GetRoot() const;
    POINT GetMousePos() const;
    bool IsCaptured() const;
    void SetCapture();
    void ReleaseCapture();

    // --- process-wide settings -----------------------------------------------------------------------
    static HINSTANCE GetInstance();
    static CUiString GetInstancePath();
    static void SetInstance(HINSTANCE hInst);
    static HINSTANCE GetResourceDll();
    static void SetResourceDll(HINSTANCE hInst);
    static const CUiString& GetResourcePath();
    static void SetResourcePath(LPCWSTR pStrPath);
    static const CUiString& GetResourceZip();
    static bool IsCachedResourceZip();
    // Skins come from the resource module and files only: no archive is ever opened, so this is null.
    static HANDLE GetResourceZipHandle();
    static void GetHSL(short* H, short* S, short* L);
    // The list of further control factories: nothing adds one, so it stays empty and the dialog builder
    // makes every control with CreateControl or its callback.
    static CStdPtrArray* GetPlugins();
    // Managers with a window, child windows first (used by TranslateMessage).
    static const CStdPtrArray& GetPreMessages();

    // --- window settings (logical units unless the last argument says pixels) ------------------------
    SIZE GetInitSize() const;
    void SetInitSize(int cx, int cy, bool bPixels = false);
    RECT GetSizeBox() const;
    void SetSizeBox(const RECT& rcSizeBox, bool bPixels = false);
    RECT GetCaptionRect() const;
    void SetCaptionRect(const RECT& rcCaption, bool bPixels = false);
    SIZE GetRoundCorner() const;
    void SetRoundCorner(int cx, int cy, bool bPixels = false);
    SIZE GetMinInfo() const;
    void SetMinInfo(int cx, int cy, bool bPixels = false);
    SIZE GetMaxInfo() const;
    void SetMaxInfo(int cx, int cy, bool bPixels = false);
    int GetTransparent() const;
    void SetTransparent(int nOpacity);
    void SetBackgroundTransparent(bool bTrans);
    bool IsBackgroundTransparent() const;
    bool IsShowUpdateRect() const;
    void SetShowUpdateRect(bool show);
    bool IsTextAntiAlias() const;
    void SetTextAntiAlias(bool bAntiAlias);

    // --- colours (read from the top-most manager of the parent chain) --------------------------------
    DWORD GetDefaultDisabledColor() const;
    void SetDefaultDisabledColor(DWORD dwColor);
    DWORD GetDefaultFontColor() const;
    void SetDefaultFontColor(DWORD dwColor);
    DWORD GetDefaultLinkFontColor() const;
    void SetDefaultLinkFontColor(DWORD dwColor);
    DWORD GetDefaultLinkHoverFontColor() const;
    void SetDefaultLinkHoverFontColor(DWORD dwColor);
    DWORD GetDefaultSelectedBkColor() const;
    void SetDefaultSelectedBkColor(DWORD dwColor);

    // --- fonts ---------------------------------------------------------------------------------------
    TFontInfo* GetDefaultFontInfo();
    void SetDefaultFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                        bool bPixels = false);
    DWORD GetCustomFontCount() const;
    HFONT AddFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bPixels = false);
    HFONT GetFont(int index);
    HFONT GetFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic, bool bPixels = false);
    TFontInfo* GetFontInfo(int index);
    TFontInfo* GetFontInfo(HFONT hFont);
    void RemoveAllFonts();

    // --- images --------------------------------------------------------------------------------------
    const TImageInfo* GetImage(LPCWSTR bitmap);
    const TImageInfo* GetImageEx(LPCWSTR bitmap, LPCWSTR type = nullptr, DWORD mask = 0);
    const TImageInfo* AddImage(LPCWSTR bitmap, LPCWSTR type = nullptr, DWORD mask = 0);
    void RemoveAllImages();

    // --- default attribute lists, option groups, parent resources ------------------------------------
    void AddDefaultAttributeList(LPCWSTR pStrControlName, LPCWSTR pStrControlAttrList);
    LPCWSTR GetDefaultAttributeList(LPCWSTR pStrControlName) const;
    void RemoveAllDefaultAttributeList();

    bool AddOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl);
    CStdPtrArray* GetOptionGroup(LPCWSTR pStrGroupName);
    void RemoveOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl);
    void RemoveAllOptionGroups();

    CPaintManagerUI* GetParentResource() const;
    bool UseParentResource(CPaintManagerUI* pm);

    // --- control factory and registry ----------------------------------------------------------------
    // A new control for one of the markup element names (exact case), or null.
    static CControlUI* CreateControl(LPCWSTR pstrClass);

    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindControl(LPCWSTR pstrName) const;
    CControlUI* FindSubControlByName(CControlUI* pParent, LPCWSTR pstrName) const;
    CStdPtrArray* FindSubControlsByClass(CControlUI* pParent, LPCWSTR pstrClass);
    CStdPtrArray* GetSubControlsByClass();
    CControlUI* FindControlByPtr(CControlUI* pControl) const;

    // --- notifications, filters, post-paint, cleanup -------------------------------------------------
    bool AddNotifier(INotifyUI* pControl);
    bool RemoveNotifier(INotifyUI* pControl);
    // Both answer whether the sender (when there is one) with its manager and parent, and this manager,
    // still exist after the delivery: a handler may have destroyed any of them. A queued notification
    // answers true.
    bool SendNotify(TNotifyUI& Msg, bool bAsync = false);
    bool SendNotify(CControlUI* pControl, LPCWSTR pstrMessage, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool bAsync = false);
    void UsedVirtualWnd(bool bUsed);

    bool AddPreMessageFilter(IMessageFilterUI* pFilter);
    bool RemovePreMessageFilter(IMessageFilterUI* pFilter);
    bool AddMessageFilter(IMessageFilterUI* pFilter);
    bool RemoveMessageFilter(IMessageFilterUI* pFilter);

    bool AddPostPaint(CControlUI* pControl);
    bool RemovePostPaint(CControlUI* pControl);
    bool SetPostPaintIndex(CControlUI* pControl, int iIndex);

    void AddDelayedCleanup(CControlUI* pControl);
    // Forgets every reference to a control that is being destroyed.
    void ReapObjects(CControlUI* pControl);

    // --- timers (thread timers without a window; their ticks reach the control as UIEVT_TIMER) -------
    bool SetTimer(CControlUI* pControl, UINT nTimerID, UINT uElapse);
    bool KillTimer(CControlUI* pControl, UINT nTimerID);
    void KillTimer(CControlUI* pControl);
    void RemoveAllTimers();
    int GetTimerCount() const;

    // --- focus and keyboard navigation ---------------------------------------------------------------
    CControlUI* GetFocus() const;
    void SetFocus(CControlUI* pControl);
    void SetFocusNeeded(CControlUI* pControl);
    void RemoveFocus(CControlUI* pControl);
    bool SetNextTabControl(bool bForward = true);
    bool SetNextTabPage(bool bForward = true);
    CControlUI* GetFirstFocusableControl();
    void SetNeedFocusIndicator(bool value);
    bool IsNeedFocusIndicator() const;
    HWND GetTopMostParent() const;
    bool IsPaintWindowActive() const;
    bool IsPaintWindowFocusOwner() const;

    // --- accessibility identities --------------------------------------------------------------------
    // A small identity (0x10000 and up) standing for a control of this manager in accessibility events
    // and WM_GETOBJECT; 0 for a null control. WM_GETOBJECT answers such an identity with the control's
    // accessible object and OBJID_CLIENT with the root control's, marked as root panel.
    LONG GetAccessibleId(CControlUI* pControl);
    CControlUI* FindAccessibleControl(LONG id) const;
    // Activates the control once the window's queue gets to it (an accessibility client's default
    // action), provided it is still in this manager's tree then.
    void PostAccDefaultAction(CControlUI* pControl);

    // --- touch keyboard ------------------------------------------------------------------------------
    static bool IsVirtualKeyBoardShown();
    static void ShowVirtualKeyBoard();
    static void CloseVirtualKeyBoard();

    // --- messages and painting -----------------------------------------------------------------------
    static bool TranslateMessage(const LPMSG pMsg);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void PaintLayeredWindow();
    // The pixels (top-down, 32 bits) of the last layered paint, valid until the next one; null before.
    const DWORD* GetLayeredPixels(SIZE* pSize) const;
    // The key-state word of the current input state (left 1, right 2, Shift 4, Ctrl 8, Alt 0x20).
    static WORD CurrentKeyState();

private:
    struct TimerRecord;
    class CTimerTable;
    static void CALLBACK TimerProc(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

    CPaintManagerUI* TopResource() const;
    void MeasureFont(TFontInfo* pFontInfo, CPaintManagerUI* pOwner);
    HFONT CreateFontFromDescription(LPCWSTR pStrFontName, int nPixels, bool bBold, bool bUnderline, bool bItalic);
    // False when a handler destroyed this manager.
    bool DeliverAsyncNotifications();
    void RunDelayedCleanup();
    bool LayoutIfNeeded(const RECT& rcClient);
    void PaintWindow(LRESULT& lRes);
    void DeleteOffscreen();
    void DeleteLayered();
    void HandleMouseMove(WPARAM wParam, LPARAM lParam);
    bool HandleButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool HandleButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool HandleHover(WPARAM wParam, LPARAM lParam);
    bool HandleGetObject(WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    void HandleClose();
    void HideToolTip();
    bool TakesFocusOnClick() const;
    bool BelongsHere(const CControlUI* pControl) const;
    CControlUI* FindTabStopAncestor(CControlUI* pControl) const;
    // Moves the focus to the pressed control's nearest tab stop; false when that change took the
    // control (or this manager) away, or moved it to another manager.
    bool FocusForPress(CControlUI* pControl);
    void SendFocusChange(CControlUI* pOld, CControlUI* pNew, LPARAM lParam);

    // Visitors for CControlUI::FindControl: a control answered ends the search, null goes on.
    static CControlUI* CALLBACK RememberName(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK CountControl(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK ControlAtPoint(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK NextTabStop(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK ControlWithShortcut(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK ControlNeedingUpdate(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK ControlWithName(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK ControlOfClass(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK CollectControlsOfClass(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK SameControl(CControlUI* pThis, LPVOID pData);
    static CControlUI* CALLBACK ForgetName(CControlUI* pThis, LPVOID pData);

    CLiveness m_liveness;
    HWND m_hWndPaint = nullptr;
    int m_invalidationHolds = 0;
    RECT m_rcHeldInvalid = {};
    int m_nOpacity = 255;
    HDC m_hDcPaint = nullptr;
    CMemoryDCHandle m_hDcOffscreen;
    CBitmapHandle m_hbmpOffscreen;
    CMemoryDCHandle m_hDcLayered;
    CBitmapHandle m_hbmpLayered;
    LPDWORD m_pLayeredBits = nullptr;
    SIZE m_szLayered = {0, 0};
    CWindowHandle m_hwndTooltip;
    TOOLINFOW m_ToolTip = {};
    bool m_bShowUpdateRect = false;

    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pEventKey = nullptr;

    POINT m_ptLastMousePos = {-1, -1};
    SIZE m_szMinWindow = {0, 0};
    SIZE m_szMaxWindow = {0, 0};
    SIZE m_szInitWindowSize = {0, 0};
    RECT m_rcSizeBox = {0, 0, 0, 0};
    SIZE m_szRoundCorner = {0, 0};
    RECT m_rcCaption = {0, 0, 0, 0};

    bool m_bFirstLayout = true;
    bool m_bUpdateNeeded = false;
    bool m_bFocusNeeded = false;
    bool m_bOffscreenPaint = true;
    bool m_bLayered = false;
    bool m_bMouseTracking = false;
    bool m_bMouseCapture = false;
    bool m_bUsedVirtualWnd = false;

    CStdPtrArray m_aNotifiers;
    CStdPtrArray m_aTimers;
    CStdPtrArray m_aPreMessageFilters;
    CStdPtrArray m_aMessageFilters;
    CStdPtrArray m_aPostPaintControls;
    CStdPtrArray m_aDelayedCleanup;
    CStdPtrArray m_aAsyncNotify;
    CStdPtrArray m_aFoundControls;
    CStdStringPtrMap m_mNameHash;
    CStdStringPtrMap m_mOptionGroup;

    CPaintManagerUI* m_pParentResourcePM = nullptr;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultLinkHoverFontColor = 0xFFD3215F;
    DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;
    TFontInfo m_DefaultFontInfo;
    CFontTable m_fonts;

    CStdStringPtrMap m_mImageHash;
    CStdStringPtrMap m_DefaultAttrHash;

    int m_nFocusIndicator = 0;
    TOOLTIP_STATUS_DATA m_tooltipStatus = {nullptr, false, CUiString()};
    bool m_bTextAntiAlias = false;
    BYTE m_nBackgroundAlpha = 255;

    // Accessibility identities: id -> control and control -> id.
    CStdPtrArray m_aAccControls; // index i holds the control of id kFirstAccessibleId + i (null when gone)
};

} // namespace UiKit
