#pragma once

// The people search popup: a borderless, never-activated popup with a drop shadow that lists the
// suggested people below the picker, one CSearchedItem row each. The arrow keys move the highlight,
// Enter or a click chooses the person; the choice goes to the result sink.
//
//     CSearchResultsWnd* popup = new CSearchResultsWnd;
//     popup->Create(pickerWindow, nullptr, kSearchPopupStyle, kSearchPopupExStyle);
//     popup->SetSink(handler);
//     popup->SetSelectBox(box);
//     popup->FillResults(emails, true);
//     popup->SetVisibleRows(4);
//     popup->ShowAt(screenPoint, width);
//     ...
//     popup->CloseLater(); // or, when nothing of the popup is running: WndDestroy(), then delete

#include "options/window/PopupWindowBase.h"
#include "options/window/SearchResultsSinks.h"
#include "options/window/ShadowImpl.h"
#include "uitoolkit/controls/ListUI.h"

#include <vector>

class CBuddySelectBoxUI;

constexpr DWORD kSearchPopupStyle = 0x86000000;   // WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr DWORD kSearchPopupExStyle = 0x08000100; // WS_EX_NOACTIVATE | WS_EX_WINDOWEDGE
constexpr unsigned kSearchPopupLayoutId = 501;
// At most this many rows are shown plus one.
constexpr int kMaxSearchRowsShown = 1000;

class CSearchResultsWnd : public CQUIWindowBaseImpl,
                          public ISearchedItemSink,
                          public CShadowImpl<CSearchResultsWnd>
{
public:
    CSearchResultsWnd();
    ~CSearchResultsWnd() override;

    LPCWSTR GetWndClassName() const override { return L"QXSearchResultsClass"; }
    UINT GetLayoutResourceId() const override { return kSearchPopupLayoutId; }
    void BindControls() override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void GetShadowPicture(LPCWSTR& name, RECT& corners, RECT& margins) override;

    void SetSink(ISearchResultsWndSink* sink) { m_sink = sink; }
    void SetSelectBox(CBuddySelectBoxUI* box) { m_box = box; }
    void SetVisibleRows(int rows) { m_visibleRows = rows; }
    void FillResults(const std::vector<CMyString>& emails, bool selectFirst);
    // point and width in logical units; false when the window does not exist.
    bool ShowAt(POINT point, int width);
    void HandleKey(UINT key);
    // Hides the popup now and destroys its window and the object from a message posted to it, so that
    // a popup closed from its own click or key handling is never freed while it is still running.
    void CloseLater();
    void OnFinalMessage(HWND hWnd) override;

    void OnSearchedItemChosen(const CMyString& email) override;

    UiKit::CListUI* GetList() const { return m_list; }
    int GetRowsInUse() const { return m_rowsInUse; }

private:
    int ListHeight() const;

    UiKit::CListUI* m_list = nullptr;
    ISearchResultsWndSink* m_sink = nullptr;
    CBuddySelectBoxUI* m_box = nullptr;
    int m_width = 0;
    int m_visibleRows = 0;
    int m_rowsInUse = 0;
    bool m_deleteWhenDestroyed = false;
};
