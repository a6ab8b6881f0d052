#pragma once

// The people picker's controller: holds the people that can be chosen, turns the text typed into the
// picker's edit into suggestions (sorted by e-mail without regard to case, without duplicates, those
// already chosen left out), shows them in the search popup below the picker, steers the popup from
// the keyboard and adds an element when the user chooses a person.
//
//     // the options window, after building its layout:
//     m_buddyHandler = std::make_unique<CBuddySelectHandler>(&m_pm, this);
//     m_buddyHandler->AttachSelectBox(box);
//     m_buddyHandler->SetBuddies(invitees + earlier alternative hosts);
//     m_buddyHandler->SetVisibleRows(4);
//     // on every WM_LBUTTONDOWN of the window:
//     m_buddyHandler->HidePopup();

#include "options/window/SearchResultsSinks.h"
#include "scheduler/BuddyInfo.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/UiEvents.h"

#include <memory>
#include <vector>

class CBuddySelectBoxUI;
class CSearchResultsWnd;

// The rows the options window lets the popup show before it scrolls.
constexpr int kBuddyPopupVisibleRows = 4;

class CBuddySelectHandler : public ISearchResultsWndSink, public UiKit::IMessageFilterUI
{
public:
    CBuddySelectHandler(UiKit::CPaintManagerUI* pm, UiKit::IDialogBuilderCallback* callback);
    CBuddySelectHandler(const CBuddySelectHandler&) = delete;
    CBuddySelectHandler& operator=(const CBuddySelectHandler&) = delete;
    virtual ~CBuddySelectHandler();

    // Detaches from the picker attached before; box may be null.
    void AttachSelectBox(CBuddySelectBoxUI* box);
    void SetBuddies(const std::vector<BuddyInfo>& buddies);
    void SetVisibleRows(int rows) { m_visibleRows = rows; }
    // Destroys the popup's window and the popup; nothing without one.
    void HidePopup();
    bool IsPopupVisible() const;

    void OnBuddyChosen(const CMyString& email, CBuddySelectBoxUI* box) override;
    void GetBuddyInfo(const CMyString& email, BuddyInfo& info) override;
    // Return and the arrows steer the visible popup, Escape closes it; all are then marked handled.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    const std::vector<CMyString>& GetSuggestions() const { return m_suggestions; }
    CSearchResultsWnd* GetPopup() const { return m_popup.get(); }

private:
    bool OnBoxNotify(void* param);
    bool OnBoxDestroyed(void* param);
    bool OnEditNotify(void* param);
    void RefreshSuggestions();
    void ShowSuggestions();
    void InsertSuggestion(const CMyString& email);
    void Detach();

    CBuddySelectBoxUI* m_box = nullptr;
    // Where the handler filters keys: the picker's manager when it was attached.
    UiKit::CPaintManagerUI* m_filterManager = nullptr;
    std::vector<CMyString> m_suggestions;
    UiKit::CPaintManagerUI* m_pm = nullptr;
    UiKit::IDialogBuilderCallback* m_callback = nullptr;
    int m_visibleRows = 0;
    std::unique_ptr<CSearchResultsWnd> m_popup;
    std::vector<BuddyInfo> m_buddies;
};
