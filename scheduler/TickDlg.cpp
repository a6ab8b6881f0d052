/*
 * Runs the modal wait dialog that a tick operation shows while its one request to the meeting
 * client is pending. On init it sets the caption and the two labels from resource strings, gives
 * the labels fonts built from the dialog's own font, starts the spinning picture when the template
 * has a place for it, and starts a 10 ms timer that drives the derived class's OnTick. It paints a
 * white client area with a grey band along the bottom. The operation's requests are withdrawn from
 * the link on WM_DESTROY, after DoModal returns, and in the destructor, so no reply reaches a
 * dialog that has ended.
 */
#include "scheduler/TickDlg.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "platform/atl/GdiHandles.h"
#include "support/Log.h"

#include <cstring>
#include <vector>

namespace
{

constexpr UINT kCaptionTextId = 101;
constexpr UINT kFirstLabelTextId = 131;
constexpr UINT kSecondLabelTextId = 132;
constexpr int kFirstLabelId = 1001;
constexpr int kPictureMarkId = 1002;
constexpr int kSecondLabelId = 1003;
constexpr POINT kPicturePosition = {130, 45};
constexpr int kBandHeight = 36;
constexpr COLORREF kBandColour = RGB(242, 242, 242);
constexpr wchar_t kLabelFace[] = L"Segoe UI";

// A label font made from the dialog's font with the label's face, height and weight. Every wait
// dialog of the process asks for the same ones, so each is made once per dialog font (another DPI,
// for instance, gives another) and kept for the process: a dialog still open may be using any of them.
class CLabelFont
{
public:
    CLabelFont(LONG height, LONG weight) : m_height(height), m_weight(weight) {}

    HFONT For(const LOGFONTW& dialogFont)
    {
        for (const Made& made : m_made)
        {
            // The whole LOGFONTW is compared byte for byte, face name buffer included, so a dialog
            // font differing in any byte gets a font of its own.
            if (memcmp(&made.base, &dialogFont, sizeof(dialogFont)) == 0)
                return made.font.Get();
        }
        LOGFONTW font = dialogFont;
        wcscpy_s(font.lfFaceName, kLabelFace);
        font.lfHeight = m_height;
        font.lfWeight = m_weight;
        m_made.push_back(Made{dialogFont, CFontHandle(CreateFontIndirectW(&font))});
        return m_made.back().font.Get();
    }

private:
    struct Made
    {
        LOGFONTW base;
        CFontHandle font;
    };

    LONG m_height;
    LONG m_weight;
    std::vector<Made> m_made;
};

CLabelFont& FirstLabelFont()
{
    // A negative height asks GDI for that character height in logical units, not the cell height.
    static CLabelFont font(-15, FW_NORMAL);
    return font;
}

CLabelFont& SecondLabelFont()
{
    static CLabelFont font(-12, FW_BOLD);
    return font;
}

// Fills a rectangle with a colour through the device context's own brush: nothing to create or free.
void FillWithColour(HDC dc, const RECT& rect, COLORREF colour)
{
    // The previous DC brush colour is put back afterwards, so later painting with DC_BRUSH on this
    // context still sees its old colour.
    const COLORREF previous = SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, previous);
}

} // namespace

CTickDlg::~CTickDlg()
{
    // Whatever happened to the window: no request of this operation outlives it.
    WithdrawRequests();
}

int CTickDlg::ShowModal(HWND parent)
{
    CAutoFunTrace trace(L"CTickDlg::ShowModal");
    GetGlobalInfo().GetResourceModule();
    const INT_PTR result = DoModal(parent);
    // DoModal answers -1 only when the dialog could not be created.
    if (result == -1)
        LOG_ERROR << L"the wait dialog cannot be shown";
    // A dialog that never came up left its request queued.
    WithdrawRequests();
    return static_cast<int>(result);
}

void CTickDlg::EndWithResult(int result)
{
    // EndDialog needs a live window, so a reply that arrives before the dialog is up or after it
    // has ended changes nothing.
    if (m_hWnd)
        EndDialog(result);
}

bool CTickDlg::QueueRequest(int kind, const wchar_t* payload)
{
    return CKivoService::SendThroughLink(kind, payload, this);
}

void CTickDlg::WithdrawRequests()
{
    CKivoService::RemoveFromLink(this);
}

LRESULT CTickDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    SetWindowText(GetResourceString(kCaptionTextId).GetString());
    LOGFONTW dialogFont = {};
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    if (!font || !GetObjectW(font, sizeof(dialogFont), &dialogFont))
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(dialogFont), &dialogFont);
    // Without the mark control no picture is started and m_shownPicture stays null.
    if (GetDlgItem(kPictureMarkId))
        StartPicture();
    SetLabel(m_firstLabel, kFirstLabelId, kFirstLabelTextId, FirstLabelFont().For(dialogFont));
    SetLabel(m_secondLabel, kSecondLabelId, kSecondLabelTextId, SecondLabelFont().For(dialogFont));
    CenterWindow();
    SetTimer(TICK_TIMER, kTickIntervalMs);
    return TRUE;
}

void CTickDlg::StartPicture()
{
    m_shownPicture = GetGlobalInfo().GetWaitPicture();
    // When the shared picture is missing or already animating in another dialog, the dialog loads
    // its own copy from the resource library. m_ownPicture owns that copy, and m_shownPicture
    // points at whichever picture is shown.
    if (!m_shownPicture || m_shownPicture->IsAnimating())
    {
        m_ownPicture.reset(new ImageEx(L"QXIMGRES", L"WAITING2.GIF"));
        m_shownPicture = m_ownPicture.get();
    }
    m_shownPicture->StartAnimation(m_hWnd, kPicturePosition);
}

void CTickDlg::SetLabel(CWindow& label, int id, UINT textId, HFONT font)
{
    label = GetDlgItem(id);
    if (!label.m_hWnd)
        return;
    // FALSE asks the label not to redraw now; setting the text next brings the change to the
    // screen.
    label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    label.SetWindowText(GetResourceString(textId).GetString());
}

LRESULT CTickDlg::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client = {};
    GetClientRect(&client);
    FillWithColour(dc, client, RGB(255, 255, 255));
    RECT band = client;
    // The band is the bottom kBandHeight pixels; for a client 200 pixels high it runs from 164 to
    // 200.
    band.top = client.bottom - kBandHeight;
    FillWithColour(dc, band, kBandColour);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CTickDlg::OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&)
{
    // Static controls are drawn on the white stock brush so the labels match the painted white
    // background.
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT CTickDlg::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != TICK_TIMER)
    {
        // Timers other than TICK_TIMER go on to default handling.
        handled = FALSE;
        return 0;
    }
    OnTick();
    return 0;
}

LRESULT CTickDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    WithdrawRequests();
    if (m_shownPicture)
        m_shownPicture->StopAnimation();
    m_firstLabel = nullptr;
    m_secondLabel = nullptr;
    KillTimer(TICK_TIMER);
    // Not marking the message handled lets the dialog's default WM_DESTROY processing run as well.
    handled = FALSE;
    return 0;
}

LRESULT CTickDlg::OnCloseCommand(WORD, WORD id, HWND, BOOL&)
{
    // IDOK ends the dialog with IDOK (1); IDCANCEL, and with it the Escape key, ends it with
    // kTickCancelled.
    EndDialog(id == IDOK ? IDOK : kTickCancelled);
    return 0;
}
