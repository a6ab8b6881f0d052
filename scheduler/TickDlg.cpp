#include "scheduler/TickDlg.h"

#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoService.h"
#include "support/Log.h"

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

// Fills a rectangle with a colour through the device context's own brush: nothing to create or free.
void FillWithColour(HDC dc, const RECT& rect, COLORREF colour)
{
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
    if (result == -1)
        LOG_ERROR << L"the wait dialog cannot be shown";
    // A dialog that never came up left its request queued.
    WithdrawRequests();
    return static_cast<int>(result);
}

void CTickDlg::EndWithResult(int result)
{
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
    if (GetDlgItem(kPictureMarkId))
        StartPicture();
    SetLabel(m_firstLabel, kFirstLabelId, kFirstLabelTextId, dialogFont, -15, FW_NORMAL, m_firstFont);
    SetLabel(m_secondLabel, kSecondLabelId, kSecondLabelTextId, dialogFont, -12, FW_BOLD, m_secondFont);
    CenterWindow();
    SetTimer(TICK_TIMER, kTickIntervalMs);
    return TRUE;
}

void CTickDlg::StartPicture()
{
    m_shownPicture = GetGlobalInfo().GetWaitPicture();
    if (!m_shownPicture || m_shownPicture->IsAnimating())
    {
        m_ownPicture.reset(new ImageEx(L"QXIMGRES", L"WAITING2.GIF"));
        m_shownPicture = m_ownPicture.get();
    }
    m_shownPicture->StartAnimation(m_hWnd, kPicturePosition);
}

void CTickDlg::SetLabel(CWindow& label, int id, UINT textId, LOGFONTW font, LONG height, LONG weight,
                        CFontHandle& owner)
{
    label = GetDlgItem(id);
    if (!label.m_hWnd)
        return;
    wcscpy_s(font.lfFaceName, kLabelFace);
    font.lfHeight = height;
    font.lfWeight = weight;
    // The previous font (of an earlier run of this dialog) goes once the label no longer uses it.
    CFontHandle made(CreateFontIndirectW(&font));
    label.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(made.Get()), FALSE);
    owner = std::move(made);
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
    band.top = client.bottom - kBandHeight;
    FillWithColour(dc, band, kBandColour);
    EndPaint(m_hWnd, &paint);
    return 0;
}

LRESULT CTickDlg::OnCtlColorStatic(UINT, WPARAM, LPARAM, BOOL&)
{
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT CTickDlg::OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
{
    if (id != TICK_TIMER)
    {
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
    handled = FALSE;
    return 0;
}

LRESULT CTickDlg::OnCloseCommand(WORD, WORD id, HWND, BOOL&)
{
    EndDialog(id == IDOK ? IDOK : kTickCancelled);
    return 0;
}
