// The paint manager of one window: its life, window settings and the resources it keeps for its
// controls (colours, fonts, images, default attribute lists, option groups), the parent-resource chain
// and the searches of the control tree. What all managers of the process share is in
// PaintManagerProcess.cpp.

#include "uitoolkit/core/PaintManagerUI.h"

#include "platform/OnDemandCalls.h"
#include "support/Log.h"
#include "uitoolkit/core/ControlUI.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/LayoutBudget.h"
#include "uitoolkit/core/PaintManagerPrivate.h"
#include "uitoolkit/core/RenderEngine.h"

#include <commctrl.h>

#include <cwctype>

namespace UiKit
{

namespace
{

constexpr int kMaxFontSize = 1024;

// The default font copies the stock GUI font's description, with the character set widened to
// DEFAULT_CHARSET. The metrics are zeroed because a zero tmHeight is what tells MeasureFont that a
// record still needs measuring.
void FillFontRecordFromDefault(TFontInfo& info)
{
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &lf);
    lf.lfCharSet = DEFAULT_CHARSET;
    info.hFont = ::CreateFontIndirectW(&lf);
    info.sFontName = lf.lfFaceName;
    // The height is negated to match CreateFontFromDescription, which stores -nPixels.
    info.iSize = -lf.lfHeight;
    info.bBold = lf.lfWeight >= FW_BOLD;
    info.bUnderline = lf.lfUnderline == TRUE;
    info.bItalic = lf.lfItalic == TRUE;
    ::ZeroMemory(&info.tm, sizeof(info.tm));
}

// A null or empty text is not a number. AddImage uses this test to tell a resource number from a
// name: "101" passes, "10a" does not.
bool IsAllDigits(LPCWSTR text)
{
    if (!text || !*text)
        return false;
    for (; *text; ++text)
        if (!iswdigit(*text))
            return false;
    return true;
}

} // namespace

CPaintManagerUI::CPaintManagerUI()
{
    // The constructor's acquire is matched by the release at the end of the destructor.
    AcquireUpdatePen();
    FillFontRecordFromDefault(m_DefaultFontInfo);
    m_ToolTip.cbSize = sizeof(TOOLINFOW);
}

CPaintManagerUI::~CPaintManagerUI()
{
    CAutoFunTrace trace(L"CPaintManagerUI::~CPaintManagerUI");
    // The manager is marked gone first, so any alive token taken earlier (for example by a
    // SendNotify still on the stack) fails before anything is torn down.
    m_liveness.MarkGone();
    // This pass frees the controls that were queued before destruction began; the queued
    // notifications are freed after it.
    RunDelayedCleanup();
    for (int i = 0; i < m_aAsyncNotify.GetSize(); ++i)
        delete static_cast<TNotifyUI*>(m_aAsyncNotify[i]);
    m_aAsyncNotify.Empty();
    // The name table is emptied before the tree goes, so no lookup made during the tree's
    // destruction finds a control.
    m_mNameHash.Resize(0);
    // The root is cleared before it is deleted, so code that runs while the tree is destroyed,
    // such as ReapObjects comparing against m_pRoot, already sees no root.
    CControlUI* pRoot = m_pRoot;
    m_pRoot = nullptr;
    delete pRoot;
    RunDelayedCleanup(); // controls the tree queued while it was destroyed
    ::DeleteObject(m_DefaultFontInfo.hFont);
    RemoveAllFonts();
    RemoveAllImages();
    RemoveAllDefaultAttributeList();
    RemoveAllOptionGroups();
    RemoveAllTimers();
    m_hwndTooltip.Reset();
    DeleteOffscreen();
    DeleteLayered();
    if (m_hDcPaint)
        ::ReleaseDC(m_hWndPaint, m_hDcPaint);
    // The manager leaves the process-wide list, so the list never holds a freed manager.
    CStdPtrArray& managers = PreMessageManagers();
    const int index = managers.Find(this);
    if (index >= 0)
        managers.Remove(index);
    ReleaseUpdatePen();
}

void CPaintManagerUI::Init(HWND hWnd)
{
    CAutoFunTrace trace(L"CPaintManagerUI::Init");
    // The names belong to the tree: a second Init keeps those of a tree already attached.
    if (!m_pRoot)
        m_mNameHash.Resize();
    // Each timer record carries the window it was set for, so timers from an earlier window are
    // dropped.
    RemoveAllTimers();
    // A second Init gives the old window its device context back before the new window is kept, and
    // forgets the bitmaps made for the old one.
    if (m_hDcPaint)
        ::ReleaseDC(m_hWndPaint, m_hDcPaint);
    DeleteOffscreen();
    DeleteLayered();
    m_hWndPaint = hWnd;
    m_hDcPaint = ::GetDC(hWnd);
    CStdPtrArray& managers = PreMessageManagers();
    // A manager that is already listed keeps its place. New child-window managers go to the front
    // and top-level ones to the end, which keeps child windows first.
    if (managers.Find(this) >= 0)
        return;
    if ((::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) != 0)
        managers.InsertAt(0, this);
    else
        managers.Add(this);
}

bool CPaintManagerUI::AttachDialog(CControlUI* pControl)
{
    CAutoFunTrace trace(L"CPaintManagerUI::AttachDialog");
    // Taking the focus away is reported: its handlers may take this manager away.
    const CAliveToken self = AliveToken();
    SetFocus(nullptr);
    if (!self.IsAlive())
        return false;
    // These pointers referred to the old tree.
    m_pEventKey = nullptr;
    m_pEventHover = nullptr;
    m_pEventClick = nullptr;
    if (m_pRoot)
    {
        // Post-paint controls belong to the old tree, so the list is emptied. The old root is not
        // deleted here: it is queued, its names are unhooked, and RunDelayedCleanup frees it
        // later.
        m_aPostPaintControls.Empty();
        AddDelayedCleanup(m_pRoot);
    }
    m_pRoot = pControl;
    // These flags make the next paint lay out the new tree and give it focus.
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    // The result is false only when pControl is null.
    return InitControls(pControl);
}

bool CPaintManagerUI::InitControls(CControlUI* pControl, CControlUI* pParent)
{
    if (!pControl)
        return false;
    // Child layouts build their trees as the subtree is initialised: one build, within one budget.
    CLayoutBudget::CScope build;
    // An explicit parent wins; without one, the control keeps its own parent.
    pControl->SetManager(this, pParent ? pParent : pControl->GetParent(), true);
    // Every named control in the subtree is registered. When two share a name, the one visited
    // later replaces the earlier.
    pControl->FindControl(RememberName, this, FINDFLAG_ALL);
    return true;
}

void CPaintManagerUI::NeedUpdate()
{
    m_bUpdateNeeded = true;
}

void CPaintManagerUI::Invalidate(RECT& rcItem)
{
    // A control not laid out yet (no size) has nothing on screen; asking the system costs a round trip
    // to its window server for every text or state set while a window is built.
    if (::IsRectEmpty(&rcItem))
        return;
    // Holds nest. While any hold is active, rectangles are merged into their bounding union:
    // (0,0,10,10) and (20,20,30,30) become (0,0,30,30).
    if (m_invalidationHolds > 0)
    {
        RECT joined = {};
        ::UnionRect(&joined, &m_rcHeldInvalid, &rcItem);
        m_rcHeldInvalid = joined;
        return;
    }
    if (m_hWndPaint)
        ::InvalidateRect(m_hWndPaint, &rcItem, FALSE);
}

void CPaintManagerUI::HoldInvalidation()
{
    ++m_invalidationHolds;
}

void CPaintManagerUI::ReleaseInvalidation()
{
    // A release with no hold active is ignored, and only the outermost release flushes.
    if (m_invalidationHolds == 0 || --m_invalidationHolds > 0)
        return;
    RECT held = m_rcHeldInvalid;
    // The held area is taken out and cleared before Invalidate runs; with the count now 0, the
    // call reaches the window.
    m_rcHeldInvalid = RECT{};
    if (!::IsRectEmpty(&held))
        Invalidate(held);
}

HDC CPaintManagerUI::GetPaintDC() const
{
    return m_hDcPaint;
}

HWND CPaintManagerUI::GetPaintWindow() const
{
    return m_hWndPaint;
}

CControlUI* CPaintManagerUI::GetRoot() const
{
    return m_pRoot;
}

POINT CPaintManagerUI::GetMousePos() const
{
    return m_ptLastMousePos;
}

// --- window settings -------------------------------------------------------------------------------

SIZE CPaintManagerUI::GetInitSize() const
{
    return m_szInitWindowSize;
}

void CPaintManagerUI::SetInitSize(int cx, int cy, bool bPixels)
{
    // Logical units are converted through CHighDpi unless the caller already passes pixels.
    m_szInitWindowSize.cx = bPixels ? cx : CHighDpi::ToPixel(cx);
    m_szInitWindowSize.cy = bPixels ? cy : CHighDpi::ToPixel(cy);
    // The window is resized only while no root is attached; after that, only the stored value
    // changes.
    if (!m_pRoot && m_hWndPaint)
        ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, m_szInitWindowSize.cx, m_szInitWindowSize.cy,
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

RECT CPaintManagerUI::GetSizeBox() const
{
    return m_rcSizeBox;
}

void CPaintManagerUI::SetSizeBox(const RECT& rcSizeBox, bool bPixels)
{
    m_rcSizeBox = bPixels ? rcSizeBox : CHighDpi::ToPixel(rcSizeBox);
}

RECT CPaintManagerUI::GetCaptionRect() const
{
    return m_rcCaption;
}

void CPaintManagerUI::SetCaptionRect(const RECT& rcCaption, bool bPixels)
{
    m_rcCaption = bPixels ? rcCaption : CHighDpi::ToPixel(rcCaption);
}

SIZE CPaintManagerUI::GetRoundCorner() const
{
    return m_szRoundCorner;
}

void CPaintManagerUI::SetRoundCorner(int cx, int cy, bool bPixels)
{
    m_szRoundCorner = bPixels ? SIZE{cx, cy} : CHighDpi::ToPixel(SIZE{cx, cy});
}

SIZE CPaintManagerUI::GetMinInfo() const
{
    return m_szMinWindow;
}

void CPaintManagerUI::SetMinInfo(int cx, int cy, bool bPixels)
{
    m_szMinWindow = bPixels ? SIZE{cx, cy} : CHighDpi::ToPixel(SIZE{cx, cy});
}

SIZE CPaintManagerUI::GetMaxInfo() const
{
    return m_szMaxWindow;
}

void CPaintManagerUI::SetMaxInfo(int cx, int cy, bool bPixels)
{
    m_szMaxWindow = bPixels ? SIZE{cx, cy} : CHighDpi::ToPixel(SIZE{cx, cy});
}

int CPaintManagerUI::GetTransparent() const
{
    return m_nOpacity;
}

void CPaintManagerUI::SetTransparent(int nOpacity)
{
    // The stored value is clamped: 300 is kept as 255 and -5 as 0.
    m_nOpacity = nOpacity < 0 ? 0 : (nOpacity > 255 ? 255 : nOpacity);
    if (!m_hWndPaint)
        return;
    using SetLayeredFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
    // SetLayeredWindowAttributes is looked up at run time. Where it cannot be found, only the
    // stored opacity changes.
    HMODULE user32 = ::GetModuleHandleW(L"User32.dll");
    auto setLayered = user32 ? reinterpret_cast<SetLayeredFn>(
                                   reinterpret_cast<void*>(::GetProcAddress(user32, "SetLayeredWindowAttributes")))
                             : nullptr;
    if (!setLayered)
        return;
    LONG exStyle = ::GetWindowLongW(m_hWndPaint, GWL_EXSTYLE);
    // This test uses the caller's value, not the clamped one: a value within 0..255 sets the
    // layered style, and one outside clears it.
    if (nOpacity >= 0 && nOpacity <= 255)
        exStyle |= WS_EX_LAYERED;
    else
        exStyle &= ~WS_EX_LAYERED;
    ::SetWindowLongW(m_hWndPaint, GWL_EXSTYLE, exStyle);
    setLayered(m_hWndPaint, 0, static_cast<BYTE>(nOpacity & 0xFF), LWA_ALPHA);
}

void CPaintManagerUI::SetBackgroundTransparent(bool bTrans)
{
    m_bLayered = bTrans;
}

bool CPaintManagerUI::IsBackgroundTransparent() const
{
    return m_bLayered;
}

bool CPaintManagerUI::IsShowUpdateRect() const
{
    return m_bShowUpdateRect;
}

void CPaintManagerUI::SetShowUpdateRect(bool show)
{
    m_bShowUpdateRect = show;
}

bool CPaintManagerUI::IsTextAntiAlias() const
{
    return m_bTextAntiAlias;
}

void CPaintManagerUI::SetTextAntiAlias(bool bAntiAlias)
{
    m_bTextAntiAlias = bAntiAlias;
}

// --- colours ---------------------------------------------------------------------------------------

CPaintManagerUI* CPaintManagerUI::TopResource() const
{
    // The walk ends because UseParentResource refuses any parent that would close a loop.
    const CPaintManagerUI* pm = this;
    while (pm->m_pParentResourcePM)
        pm = pm->m_pParentResourcePM;
    return const_cast<CPaintManagerUI*>(pm);
}

DWORD CPaintManagerUI::GetDefaultDisabledColor() const
{
    // Getters read the top of the parent chain, while setters write this manager. On a manager
    // that has a parent, a setter therefore does not change what its own getter returns.
    return TopResource()->m_dwDefaultDisabledColor;
}

void CPaintManagerUI::SetDefaultDisabledColor(DWORD dwColor)
{
    m_dwDefaultDisabledColor = dwColor;
}

DWORD CPaintManagerUI::GetDefaultFontColor() const
{
    return TopResource()->m_dwDefaultFontColor;
}

void CPaintManagerUI::SetDefaultFontColor(DWORD dwColor)
{
    m_dwDefaultFontColor = dwColor;
}

DWORD CPaintManagerUI::GetDefaultLinkFontColor() const
{
    return TopResource()->m_dwDefaultLinkFontColor;
}

void CPaintManagerUI::SetDefaultLinkFontColor(DWORD dwColor)
{
    m_dwDefaultLinkFontColor = dwColor;
}

DWORD CPaintManagerUI::GetDefaultLinkHoverFontColor() const
{
    return TopResource()->m_dwDefaultLinkHoverFontColor;
}

void CPaintManagerUI::SetDefaultLinkHoverFontColor(DWORD dwColor)
{
    m_dwDefaultLinkHoverFontColor = dwColor;
}

DWORD CPaintManagerUI::GetDefaultSelectedBkColor() const
{
    return TopResource()->m_dwDefaultSelectedBkColor;
}

void CPaintManagerUI::SetDefaultSelectedBkColor(DWORD dwColor)
{
    m_dwDefaultSelectedBkColor = dwColor;
}

// --- fonts -----------------------------------------------------------------------------------------

void CPaintManagerUI::MeasureFont(TFontInfo* pFontInfo, CPaintManagerUI* pOwner)
{
    // A record whose tmHeight is not 0 is already measured and is left alone, so each record is
    // measured once.
    if (!pFontInfo || pFontInfo->tm.tmHeight != 0)
        return;
    // The owner's paint DC is used when there is one; otherwise the screen DC is borrowed and
    // released afterwards.
    HDC hDC = pOwner && pOwner->m_hDcPaint ? pOwner->m_hDcPaint : nullptr;
    bool screen = false;
    if (!hDC)
    {
        hDC = ::GetDC(nullptr);
        screen = true;
    }
    if (!hDC)
        return;
    // The font is selected only for the measurement, and the previously selected object is put
    // back.
    HGDIOBJ old = ::SelectObject(hDC, pFontInfo->hFont);
    ::GetTextMetricsW(hDC, &pFontInfo->tm);
    ::SelectObject(hDC, old);
    if (screen)
        ::ReleaseDC(nullptr, hDC);
}

HFONT CPaintManagerUI::CreateFontFromDescription(LPCWSTR pStrFontName, int nPixels, bool bBold, bool bUnderline,
                                                 bool bItalic)
{
    LOGFONTW lf = {};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONTW), &lf);
    // The face name is cut to the record's room, always terminated.
    lstrcpynW(lf.lfFaceName, pStrFontName ? pStrFontName : L"", LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    // A negative height asks GDI for the character height in pixels rather than the cell height.
    lf.lfHeight = -nPixels;
    if (bBold)
        lf.lfWeight = FW_BOLD;
    if (bUnderline)
        lf.lfUnderline = TRUE;
    if (bItalic)
        lf.lfItalic = TRUE;
    return ::CreateFontIndirectW(&lf);
}

namespace
{
// Values within ±kMaxFontSize pass through, negative ones included. Anything beyond is clamped to
// the positive bound: both 2000 and -2000 become 1024.
int FontPixels(int nSize, bool bPixels)
{
    int pixels = bPixels ? nSize : CHighDpi::ToPixel(nSize);
    if (pixels < -kMaxFontSize || pixels > kMaxFontSize)
        pixels = kMaxFontSize;
    return pixels;
}

} // namespace

TFontInfo* CPaintManagerUI::GetDefaultFontInfo()
{
    // The default font is the top resource's, measured with that manager's DC.
    CPaintManagerUI* top = TopResource();
    MeasureFont(&top->m_DefaultFontInfo, top);
    return &top->m_DefaultFontInfo;
}

void CPaintManagerUI::SetDefaultFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                                     bool bPixels)
{
    CAutoFunTrace trace(L"CPaintManagerUI::SetDefaultFont");
    const int pixels = FontPixels(nSize, bPixels);
    HFONT hFont = CreateFontFromDescription(pStrFontName, pixels, bBold, bUnderline, bItalic);
    // If the new font cannot be created, the current default stays in place.
    if (!hFont)
        return;
    ::DeleteObject(m_DefaultFontInfo.hFont);
    m_DefaultFontInfo.hFont = hFont;
    // The name is cut to LF_FACESIZE - 1 characters, the same length lstrcpynW leaves in the
    // LOGFONT.
    m_DefaultFontInfo.sFontName.Assign(pStrFontName ? pStrFontName : L"", LF_FACESIZE - 1);
    m_DefaultFontInfo.iSize = pixels;
    m_DefaultFontInfo.bBold = bBold;
    m_DefaultFontInfo.bUnderline = bUnderline;
    m_DefaultFontInfo.bItalic = bItalic;
    ::ZeroMemory(&m_DefaultFontInfo.tm, sizeof(m_DefaultFontInfo.tm));
    if (m_hDcPaint)
        MeasureFont(&m_DefaultFontInfo, this);
}

DWORD CPaintManagerUI::GetCustomFontCount() const
{
    return static_cast<DWORD>(m_fonts.GetCount());
}

HFONT CPaintManagerUI::AddFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                               bool bPixels)
{
    CAutoFunTrace trace(L"CPaintManagerUI::AddFont");
    // When the table is full, no font is created at all.
    if (m_fonts.GetCount() >= CFontTable::kMaxFonts)
        return nullptr;
    const int pixels = FontPixels(nSize, bPixels);
    HFONT hFont = CreateFontFromDescription(pStrFontName, pixels, bBold, bUnderline, bItalic);
    if (!hFont)
        return nullptr;
    auto* pFontInfo = new TFontInfo{hFont, CUiString(pStrFontName ? pStrFontName : L"", LF_FACESIZE - 1), pixels,
                                    bBold, bUnderline, bItalic, {}};
    if (m_hDcPaint)
        MeasureFont(pFontInfo, this);
    // On success the table owns the record and its font; on failure both are freed here.
    if (!m_fonts.Add(pFontInfo))
    {
        ::DeleteObject(hFont);
        delete pFontInfo;
        return nullptr;
    }
    return hFont;
}

HFONT CPaintManagerUI::GetFont(int index)
{
    // An index that no manager in the chain holds yields the default font, through GetFontInfo.
    return GetFontInfo(index)->hFont;
}

HFONT CPaintManagerUI::GetFont(LPCWSTR pStrFontName, int nSize, bool bBold, bool bUnderline, bool bItalic,
                               bool bPixels)
{
    // Sizes and faces are bounded as AddFont bounds them, so that a font asked for again is found again
    // (a marked-up text would otherwise add its font anew at every paint).
    const int pixels = FontPixels(nSize, bPixels);
    const CUiString face(pStrFontName ? pStrFontName : L"", LF_FACESIZE - 1);
    // This manager is searched first, then each parent in turn; the first match wins.
    for (CPaintManagerUI* pm = this; pm; pm = pm->m_pParentResourcePM)
        if (TFontInfo* info = pm->m_fonts.Find(face, pixels, bBold, bUnderline, bItalic))
            return info->hFont;
    return nullptr;
}

TFontInfo* CPaintManagerUI::GetFontInfo(int index)
{
    for (CPaintManagerUI* pm = this; pm; pm = pm->m_pParentResourcePM)
    {
        // The first manager in the chain that has an entry at this index answers. If none does,
        // the default font is returned.
        if (TFontInfo* info = pm->m_fonts.At(index))
        {
            // The record is measured with the DC of the manager that owns it.
            MeasureFont(info, pm);
            return info;
        }
    }
    return GetDefaultFontInfo();
}

TFontInfo* CPaintManagerUI::GetFontInfo(HFONT hFont)
{
    for (CPaintManagerUI* pm = this; pm; pm = pm->m_pParentResourcePM)
    {
        if (TFontInfo* info = pm->m_fonts.Find(hFont))
        {
            MeasureFont(info, pm);
            return info;
        }
    }
    return GetDefaultFontInfo();
}

void CPaintManagerUI::RemoveAllFonts()
{
    m_fonts.RemoveAll();
}

// --- images ----------------------------------------------------------------------------------------

const TImageInfo* CPaintManagerUI::GetImage(LPCWSTR bitmap)
{
    // Only images already cached are found; nothing is loaded here.
    return static_cast<const TImageInfo*>(m_mImageHash.Find(bitmap));
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCWSTR bitmap, LPCWSTR type, DWORD mask)
{
    // A cached image is returned at once. Otherwise the image is loaded and cached, and the record
    // is then read back from the cache.
    if (const TImageInfo* data = GetImage(bitmap))
        return data;
    if (!AddImage(bitmap, type, mask))
        return nullptr;
    return GetImage(bitmap);
}

const TImageInfo* CPaintManagerUI::AddImage(LPCWSTR bitmap, LPCWSTR type, DWORD mask)
{
    CAutoFunTrace trace(L"CPaintManagerUI::AddImage");
    if (!bitmap)
        return nullptr;
    TImageInfo* data = nullptr;
    // A name made only of digits is taken as a resource number, but only when a type is given:
    // "101" with a type loads resource 101, while without a type it is loaded by the name "101".
    if (type && IsAllDigits(bitmap))
        data = CRenderEngine::LoadImageW(STRINGorID(static_cast<UINT>(_wtoi(bitmap))), type, mask);
    else
        data = CRenderEngine::LoadImageW(STRINGorID(bitmap), type, mask);
    if (!data)
        return nullptr;
    // The type and mask are recorded on the image so a later caller can see how it was loaded.
    if (type)
        data->sResType = type;
    data->dwMask = mask;
    // When the table refuses the image, it is freed and the caller gets nullptr.
    if (!m_mImageHash.Insert(bitmap, data))
    {
        CRenderEngine::FreeImage(data);
        return nullptr;
    }
    return data;
}

void CPaintManagerUI::RemoveAllImages()
{
    // Each key is read once and then looked up without reordering, since a lookup may reorder a bucket.
    while (m_mImageHash.GetSize() > 0)
    {
        CUiString name(m_mImageHash.GetAt(0));
        auto* data = static_cast<TImageInfo*>(m_mImageHash.Find(name, false));
        m_mImageHash.Remove(name);
        // The image is freed only after its entry has left the table.
        CRenderEngine::FreeImage(data);
    }
    m_mImageHash.RemoveAll();
}

// --- default attribute lists -----------------------------------------------------------------------

void CPaintManagerUI::AddDefaultAttributeList(LPCWSTR pStrControlName, LPCWSTR pStrControlAttrList)
{
    // A null name is ignored, and the first list added under a name is kept; later ones are
    // dropped.
    if (!pStrControlName || m_DefaultAttrHash.Find(pStrControlName))
        return;
    auto* pDefaultAttr = new CUiString(pStrControlAttrList);
    if (!m_DefaultAttrHash.Insert(pStrControlName, pDefaultAttr))
        delete pDefaultAttr;
}

LPCWSTR CPaintManagerUI::GetDefaultAttributeList(LPCWSTR pStrControlName) const
{
    // A list held by this manager hides any list of the same name in its parents.
    for (const CPaintManagerUI* pm = this; pm; pm = pm->m_pParentResourcePM)
    {
        auto* pDefaultAttr = static_cast<CUiString*>(pm->m_DefaultAttrHash.Find(pStrControlName));
        if (pDefaultAttr)
            return pDefaultAttr->GetData();
    }
    return nullptr;
}

void CPaintManagerUI::RemoveAllDefaultAttributeList()
{
    while (m_DefaultAttrHash.GetSize() > 0)
    {
        CUiString name(m_DefaultAttrHash.GetAt(0));
        // The table owns each string, so the string is deleted before its entry is removed.
        delete static_cast<CUiString*>(m_DefaultAttrHash.Find(name, false));
        m_DefaultAttrHash.Remove(name);
    }
    m_DefaultAttrHash.RemoveAll();
}

// --- option groups ---------------------------------------------------------------------------------

bool CPaintManagerUI::AddOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl)
{
    // A control already in the group is refused with false. A new group is created, with room for
    // 6, when its first member arrives.
    auto* group = static_cast<CStdPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
    if (group)
    {
        if (group->Find(pControl) >= 0)
            return false;
        return group->Add(pControl);
    }
    group = new CStdPtrArray(6);
    group->Add(pControl);
    // If the group cannot be entered in the table, it is deleted and false is returned.
    if (!m_mOptionGroup.Insert(pStrGroupName, group))
    {
        delete group;
        return false;
    }
    return true;
}

CStdPtrArray* CPaintManagerUI::GetOptionGroup(LPCWSTR pStrGroupName)
{
    return static_cast<CStdPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
}

void CPaintManagerUI::RemoveOptionGroup(LPCWSTR pStrGroupName, CControlUI* pControl)
{
    auto* group = static_cast<CStdPtrArray*>(m_mOptionGroup.Find(pStrGroupName));
    if (!group)
        return;
    const int index = group->Find(pControl);
    if (index >= 0)
        group->Remove(index);
    // An empty group is deleted and its name removed, so GetOptionGroup then returns null for it.
    if (group->IsEmpty())
    {
        delete group;
        m_mOptionGroup.Remove(pStrGroupName);
    }
}

void CPaintManagerUI::RemoveAllOptionGroups()
{
    while (m_mOptionGroup.GetSize() > 0)
    {
        CUiString name(m_mOptionGroup.GetAt(0));
        delete static_cast<CStdPtrArray*>(m_mOptionGroup.Find(name, false));
        m_mOptionGroup.Remove(name);
    }
    m_mOptionGroup.RemoveAll();
}

// --- parent resource -------------------------------------------------------------------------------

CPaintManagerUI* CPaintManagerUI::GetParentResource() const
{
    return m_pParentResourcePM;
}

bool CPaintManagerUI::UseParentResource(CPaintManagerUI* pm)
{
    CAutoFunTrace trace(L"CPaintManagerUI::UseParentResource");
    // Passing null detaches this manager from any parent.
    if (!pm)
    {
        m_pParentResourcePM = nullptr;
        return true;
    }
    // The candidate's chain is walked, and the link is refused if it leads back here. Example:
    // with A using B, B.UseParentResource(A) walks A, then B, finds itself and returns false.
    for (CPaintManagerUI* p = pm; p; p = p->m_pParentResourcePM)
        if (p == this)
            return false;
    m_pParentResourcePM = pm;
    return true;
}

// --- control registry and searches -----------------------------------------------------------------

CControlUI* CPaintManagerUI::FindControl(POINT pt) const
{
    if (!m_pRoot)
        return nullptr;
    // Only visible controls that take hit tests are searched, the topmost first, and the first hit
    // is returned.
    return m_pRoot->FindControl(ControlAtPoint, &pt,
                                FINDFLAG_VISIBLE | FINDFLAG_HITTEST | FINDFLAG_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCWSTR pstrName) const
{
    if (!pstrName)
        return nullptr;
    // Only names registered through InitControls are found here. FindSubControlByName instead
    // walks the tree and compares names without regard to case.
    return static_cast<CControlUI*>(m_mNameHash.Find(pstrName));
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* pParent, LPCWSTR pstrName) const
{
    if (!pParent)
        pParent = m_pRoot;
    if (!pParent || !pstrName)
        return nullptr;
    // The cast is needed only to fit FindControl's parameter; ControlWithName only reads the text.
    return pParent->FindControl(ControlWithName, const_cast<LPWSTR>(pstrName), FINDFLAG_ALL);
}

CStdPtrArray* CPaintManagerUI::FindSubControlsByClass(CControlUI* pParent, LPCWSTR pstrClass)
{
    if (!pParent)
        pParent = m_pRoot;
    // Every call reuses the same member array, so the next search overwrites the previous result.
    // GetSubControlsByClass returns whatever the last search found.
    m_aFoundControls.Resize(0);
    if (!pParent || !pstrClass)
        return &m_aFoundControls;
    FindClassData data = {pstrClass, &m_aFoundControls};
    pParent->FindControl(CollectControlsOfClass, &data, FINDFLAG_ALL);
    return &m_aFoundControls;
}

CStdPtrArray* CPaintManagerUI::GetSubControlsByClass()
{
    return &m_aFoundControls;
}

CControlUI* CPaintManagerUI::FindControlByPtr(CControlUI* pControl) const
{
    if (!m_pRoot || !pControl)
        return nullptr;
    // Returns pControl itself when it is in this manager's tree, otherwise null, so the call
    // serves as a membership test.
    return m_pRoot->FindControl(SameControl, pControl, FINDFLAG_ALL);
}

CControlUI* CALLBACK CPaintManagerUI::RememberName(CControlUI* pThis, LPVOID pData)
{
    auto* pManager = static_cast<CPaintManagerUI*>(pData);
    const CUiString name = pThis->GetName();
    // Set replaces any earlier entry, so the last control visited with a name owns it.
    if (!name.IsEmpty())
        pManager->m_mNameHash.Set(name, pThis);
    return nullptr; // visit every control
}

CControlUI* CALLBACK CPaintManagerUI::CountControl(CControlUI*, LPVOID pData)
{
    int* pnCount = static_cast<int*>(pData);
    ++(*pnCount);
    return nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::ControlAtPoint(CControlUI* pThis, LPVOID pData)
{
    const POINT* pPoint = static_cast<const POINT*>(pData);
    // Transparent controls are passed over, so the search goes on to the controls beneath them.
    if (pThis->IsTransparent())
        return nullptr;
    return ::PtInRect(&pThis->GetPos(), *pPoint) ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::ControlNeedingUpdate(CControlUI* pThis, LPVOID)
{
    return pThis->IsUpdateNeeded() ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::ControlWithName(CControlUI* pThis, LPVOID pData)
{
    LPCWSTR pstrName = static_cast<LPCWSTR>(pData);
    const CUiString name = pThis->GetName();
    if (name.IsEmpty())
        return nullptr;
    // Names are compared without regard to case.
    return _wcsicmp(name, pstrName) == 0 ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::ControlOfClass(CControlUI* pThis, LPVOID pData)
{
    LPCWSTR pstrClass = static_cast<LPCWSTR>(pData);
    // Class names must match exactly, case included.
    return wcscmp(pThis->GetClass(), pstrClass) == 0 ? pThis : nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::CollectControlsOfClass(CControlUI* pThis, LPVOID pData)
{
    auto* data = static_cast<FindClassData*>(pData);
    // The class name "*" collects every control in the subtree.
    if (wcscmp(data->className, L"*") == 0 || wcscmp(pThis->GetClass(), data->className) == 0)
        data->found->Add(pThis);
    return nullptr;
}

CControlUI* CALLBACK CPaintManagerUI::SameControl(CControlUI* pThis, LPVOID pData)
{
    return pThis == pData ? pThis : nullptr;
}

} // namespace UiKit
