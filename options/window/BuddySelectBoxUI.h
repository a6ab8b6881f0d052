#pragma once

// The people picker: a box of chosen people (CBuddySelectBoxElementUI, one per person) followed by an
// inline rich edit in which the user types. The elements flow left to right and wrap into rows; the
// box can make a holder control grow with its rows. Only the elements count as chosen people; typed
// text never becomes one by itself (the controller, CBuddySelectHandler, adds a chosen suggestion).
//
//     // in the window's IDialogBuilderCallback::CreateControl:
//     if (UiKit::CControlUI* control = CreatePeoplePickerControl(pstrClass)) return control;
//     ...
//     box->SetAutoHeightHolder(holder);
//     box->SetEditPromptText(prompt);
//     box->AddPersonElement(L"Ann Lee", L"ann@example.com", this);
//     std::set<CMyString> chosen;
//     box->CopyEmailsTo(chosen);
//
// Sends "valuechanged" after every add or remove of elements.

#include "options/window/BuddySelectBoxElementUI.h"
#include "support/MyString.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/core/ContainerUI.h"
#include "uitoolkit/core/UiEvents.h"

#include <set>
#include <vector>

// Markup tags of the picker and its elements.
constexpr wchar_t kBuddySelectBoxTag[] = L"BuddySelectBox";
constexpr wchar_t kBuddySelectBoxElementTag[] = L"BuddySelectBoxElement";

// A new picker for "BuddySelectBox", a new element for "BuddySelectBoxElement", else null: for the
// IDialogBuilderCallback of the windows whose layouts hold a people picker.
UiKit::CControlUI* CreatePeoplePickerControl(LPCWSTR className);

class CBuddySelectBoxUI : public UiKit::CContainerUI, public UiKit::IMessageFilterUI
{
public:
    CBuddySelectBoxUI();
    ~CBuddySelectBoxUI() override;

    void SetText(LPCWSTR pstrText) override;
    void SetPos(RECT rc, bool bPixels = false) override;
    void DoInit() override;
    void DoEvent(UiKit::TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;

    // Refused for a control that is no element while several are allowed, and when the picker is full.
    bool Add(UiKit::CControlUI* pControl) override;
    bool AddAt(UiKit::CControlUI* pControl, int iIndex) override;
    bool Remove(UiKit::CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    // Backspace in the empty edit removes the last element; the key is never marked handled.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) override;

    // The prompt shown in the edit while the picker has no element.
    void SetEditPromptText(LPCWSTR text);
    // The control whose fixed height follows the picker's needed height (null: none).
    void SetAutoHeightHolder(UiKit::CControlUI* holder);
    // Gives the holder the height the picker needs at its width now (as each size change does), so that
    // an owner can fit around it before the next layout; nothing before the picker's first layout.
    void FitHeightHolder();
    UiKit::CRichEditUI* GetEdit() const { return m_edit; }
    bool IsMultiElements() const { return m_multiElements; }
    // The most elements the picker takes; Add refuses more. Unlimited until set.
    void SetMaxElements(size_t count) { m_maxElements = count; }
    size_t GetElementCount() const;
    bool IsFull() const { return GetElementCount() >= m_maxElements; }
    // How many more elements the picker takes.
    size_t GetRoom() const;

    // Adds the e-mail of every element.
    void CollectEmails(std::set<CMyString>& emails) const;
    // The e-mail of every element, in the order the picker shows them.
    std::vector<CMyString> GetEmails() const;
    // Copies every non-empty element e-mail into emails.
    void CopyEmailsTo(std::set<CMyString>& emails) const;
    // Builds an element from layout 500 (with pm, or the picker's own manager when null, and callback
    // for the layout's controls), shows text on it, gives it the e-mail and adds it; false when it could
    // not be built or added.
    bool AddPersonElement(const CMyString& text, const CMyString& email, UiKit::IDialogBuilderCallback* callback,
                          UiKit::CPaintManagerUI* pm = nullptr);
    // The element before the edit, null when there is none.
    UiKit::CControlUI* GetLastElement() const;

private:
    // An element's padding, estimated size and the width it takes on its row with its padding.
    struct ElementBox
    {
        RECT padding = {};
        SIZE size = {};
        int outerWidth = 0;
    };

    bool OnEditNotify(void* param);
    bool OnOwnSize(void* param);
    // Lays the elements and the edit out in rect (pixels); answers the rows used.
    int LayOut(const RECT& area, int width);
    int CountRows(int width, int height) const;
    int RowHeight(int availableHeight) const;
    // The visible, non-floating items but the edit, in item order.
    std::vector<UiKit::CControlUI*> PlacedElements() const;
    ElementBox Measure(UiKit::CControlUI* element, int width, int height) const;
    int EditFitWidth() const;
    // The single-line picker moves its content left so that the edit shows (after every layout);
    // vertically too: the picker scrolls so that the edit lies within it.
    void ScrollEditIntoView(bool vertically);
    void AfterItemsChanged();
    // The holder's update when one is set, else the picker's own.
    void UpdateLayout();
    void PrepareElement(UiKit::CControlUI* element);
    void RemoveEveryElement();
    RECT ContentArea() const;

    UiKit::CRichEditUI* m_edit = nullptr;
    bool m_editAdded = false;
    UiKit::CUiString m_prompt;
    int m_elementFont = -1;
    RECT m_elementTextPadding = {};
    RECT m_elementPadding = {};
    int m_elementHeight = 0;
    bool m_multiElements = true;
    bool m_singleLine = false;
    UiKit::CControlUI* m_heightHolder = nullptr;
    bool m_filterAdded = false;
    size_t m_maxElements = static_cast<size_t>(-1);
    // Elements or the typed text changed since the last layout: the edit the user types in is scrolled
    // into view with it, while it has the focus.
    bool m_contentChanged = false;
};
