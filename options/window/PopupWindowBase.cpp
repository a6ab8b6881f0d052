/*
 * Base for the popup windows. When the window receives WM_CREATE, it sets the product icons,
 * creates the paint manager and builds the layout from the XML resource named by
 * GetLayoutResourceId. It then swaps in fallback fonts and lets the derived class bind its
 * controls. Later messages go to the paint manager first and then to the default handler.
 * OnFinalMessage drops the paint manager, so FindControl returns null after that. Notify sends
 * dialog OK and Cancel to virtual handlers. It passes other notifications to OnNotify, then posts
 * links and clicks as window messages with the sender control in wParam.
 */
#include "options/window/PopupWindowBase.h"

#include "options/window/UiFontFace.h"
#include "options/window/OptionsContext.h"
#include "support/Log.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/WindowLayout.h"

#include <cwchar>

using namespace UiKit;

namespace
{

// Loads the icon from the context's resource module at size by size pixels. The result is null
// when the image cannot be loaded, and callers then skip WM_SETICON.
HICON LoadProductIcon(UINT id, int size)
{
    return static_cast<HICON>(::LoadImageW(OptionsContext().ResourceModule(), MAKEINTRESOURCEW(id),
                                           IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

} // namespace

CQUIWindowBaseImpl::CQUIWindowBaseImpl() = default;

CQUIWindowBaseImpl::~CQUIWindowBaseImpl()
{
    DestroyWindowIcons();
}

LRESULT CQUIWindowBaseImpl::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // WM_CREATE is handled here and is not offered to the paint manager, because the paint manager
    // does not exist yet. Returning 0 lets window creation continue.
    if (uMsg == WM_CREATE)
    {
        CreatePopup();
        return 0;
    }
    LRESULT result = 0;
    // m_pm is null before WM_CREATE and after the final message, so those messages go straight to
    // the default handler.
    if (m_pm && m_pm->MessageHandler(uMsg, wParam, lParam, result))
        return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CQUIWindowBaseImpl::OnFinalMessage(HWND)
{
    m_pm.reset();
}

void CQUIWindowBaseImpl::CreatePopup()
{
    CAutoFunTrace trace(L"CQUIWindowBaseImpl::CreatePopup");
    SetWindowIcons();
    m_pm = std::make_unique<CPaintManagerUI>();
    // Order matters: the fallback fonts rewrite the fonts the layout has just loaded, and
    // BindControls runs last so the named controls already exist.
    BuildWindowLayout(*m_pm, GetHWND(), {GetLayoutResourceId(), L"xml"}, this, this);
    ApplyFallbackFonts();
    BindControls();
}

void CQUIWindowBaseImpl::Notify(TNotifyUI& msg)
{
    if (msg.sType == UiNotify::kDialogOk)
    {
        OnDialogOK();
        return;
    }
    if (msg.sType == UiNotify::kDialogCancel)
    {
        OnDialogCancel();
        return;
    }
    OnNotify(msg);
    // Posting defers link and click handling until this notification has returned, and the handler
    // gets the sender control in wParam.
    const WPARAM sender = reinterpret_cast<WPARAM>(msg.pSender);
    if (msg.sType == UiNotify::kLink)
        PostMessage(WM_QUI_CONTROL_LINK, sender, 0);
    else if (msg.sType == UiNotify::kClick)
        PostMessage(WM_QUI_CONTROL_CLICK, sender, 0);
}

void CQUIWindowBaseImpl::SetWindowIcons()
{
    // Without a live window there is nothing to attach icons to, so any held icons stay as they
    // are.
    if (!::IsWindow(GetHWND()))
        return;
    DestroyWindowIcons();
    m_smallIcon.Reset(LoadProductIcon(kSmallIconId, ::GetSystemMetrics(SM_CXSMICON)));
    m_bigIcon.Reset(LoadProductIcon(kBigIconId, ::GetSystemMetrics(SM_CXICON)));
    if (m_smallIcon)
        ::SendMessageW(GetHWND(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
    if (m_bigIcon)
        ::SendMessageW(GetHWND(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon.Get()));
}

void CQUIWindowBaseImpl::DestroyWindowIcons()
{
    m_smallIcon.Reset();
    m_bigIcon.Reset();
}

void CQUIWindowBaseImpl::ApplyFallbackFonts()
{
    // Runs only when the preferred face is missing, and needs the paint DC to recompute text
    // metrics.
    if (IsPreferredUiFontInstalled() || !m_pm || !m_pm->GetPaintDC())
        return;
    HDC paintDC = m_pm->GetPaintDC();
    const int count = static_cast<int>(m_pm->GetCustomFontCount());
    for (int i = 0; i < count; ++i)
    {
        TFontInfo* font = m_pm->GetFontInfo(i);
        if (!font || font->sFontName.CompareNoCase(kPreferredUiFontFace) != 0)
            continue;
        // Starts from the stock GUI font and keeps only size, style and face from the layout font.
        // A negative lfHeight asks GDI for that character height.
        LOGFONTW logFont = {};
        ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(logFont), &logFont);
        wcsncpy_s(logFont.lfFaceName, GetUiFontFace(), _TRUNCATE);
        logFont.lfCharSet = DEFAULT_CHARSET;
        logFont.lfHeight = -font->iSize;
        if (font->bBold)
            logFont.lfWeight += FW_BOLD;
        logFont.lfUnderline = font->bUnderline;
        logFont.lfItalic = font->bItalic;
        HFONT replacement = CHighDpi::CreateFontIndirectHdpi(&logFont);
        // When the replacement cannot be created, the layout's own font stays in place.
        if (!replacement)
            continue;
        ::DeleteObject(font->hFont);
        font->hFont = replacement;
        font->sFontName = GetUiFontFace();
        // The replacement is selected into the paint DC just long enough to refresh the stored
        // metrics, then the previous object is put back.
        HGDIOBJ previous = ::SelectObject(paintDC, replacement);
        ::GetTextMetricsW(paintDC, &font->tm);
        ::SelectObject(paintDC, previous);
    }
}

bool CQUIWindowBaseImpl::WndIsWindow() const
{
    return ::IsWindow(GetHWND()) != FALSE;
}

bool CQUIWindowBaseImpl::WndIsVisible() const
{
    return ::IsWindowVisible(GetHWND()) != FALSE;
}

void CQUIWindowBaseImpl::WndShow(int command) const
{
    ::ShowWindow(GetHWND(), command);
}

void CQUIWindowBaseImpl::WndDestroy() const
{
    ::DestroyWindow(GetHWND());
}

// Turns the rect into position and size, so {10,20,110,70} becomes a 100×50 window at (10,20).
void CQUIWindowBaseImpl::WndSetPosHdpi(HWND insertAfter, const RECT& rect, UINT flags) const
{
    CHighDpi::SetWindowPosHdpi(GetHWND(), insertAfter, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, flags);
}

bool CQUIWindowBaseImpl::WndCenterOnOwner(HWND centre) const
{
    const HWND hWnd = GetHWND();
    const bool child = (::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD) != 0;
    // With no centre given, a child window centres on its parent and a top-level window centres on
    // its owner.
    if (!centre)
        centre = child ? ::GetParent(hWnd) : ::GetWindow(hWnd, GW_OWNER);
    RECT window = {};
    ::GetWindowRect(hWnd, &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;

    RECT area = {};
    RECT centreRect = {};
    if (child)
    {
        const HWND parent = ::GetParent(hWnd);
        ::GetClientRect(parent, &area);
        if (centre)
        {
            ::GetClientRect(centre, &centreRect);
            ::MapWindowPoints(centre, parent, reinterpret_cast<POINT*>(&centreRect), 2);
        }
        else
        {
            centreRect = area;
        }
    }
    else
    {
        // A hidden or minimised owner is ignored, and the window then centres on the work area of
        // the nearest monitor.
        if (centre && (!::IsWindowVisible(centre) || ::IsIconic(centre)))
            centre = nullptr;
        HMONITOR monitor = ::MonitorFromWindow(centre ? centre : hWnd, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        if (!monitor || !::GetMonitorInfoW(monitor, &info))
            return false;
        area = info.rcWork;
        if (centre)
            ::GetWindowRect(centre, &centreRect);
        else
            centreRect = area;
    }

    // Example: with a centre rect of 0..1000 and a width of 400, x = 500 - 200 = 300.
    int x = (centreRect.left + centreRect.right) / 2 - width / 2;
    int y = (centreRect.top + centreRect.bottom) / 2 - height / 2;
    // The right edge is clamped before the left edge, so a window wider than the area ends up
    // aligned with the area's left edge. For example, with x = 700, width 400 and area.right 1000,
    // x becomes 600.
    if (x + width > area.right)
        x = area.right - width;
    if (x < area.left)
        x = area.left;
    if (y + height > area.bottom)
        y = area.bottom - height;
    if (y < area.top)
        y = area.top;
    ::SetWindowPos(hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

UiKit::CControlUI* CQUIWindowBaseImpl::FindControl(LPCWSTR name) const
{
    // Returns null before the layout is built and after the final message.
    return m_pm ? m_pm->FindControl(name) : nullptr;
}
