#pragma once

// One row of the people search popup: the person's name and e-mail, highlighted while selected;
// a click, a hover-then-Enter or the list's activation chooses the person.

#include "options/window/SearchResultsSinks.h"
#include "uitoolkit/controls/LabelUI.h"
#include "uitoolkit/controls/ListContainerElementUI.h"
#include "uitoolkit/core/DialogBuilder.h"

constexpr unsigned kSearchedItemLayoutId = 502;
constexpr int kSearchedItemHeight = 36;

class CSearchedItem : public UiKit::CListContainerElementUI
{
public:
    CSearchedItem(UiKit::CPaintManagerUI* pm, UiKit::IDialogBuilderCallback* callback, ISearchedItemSink* sink);

    void DoInit() override;
    void DoEvent(UiKit::TEventUI& event) override;
    bool Activate() override;
    bool Select(bool bSelect = true) override;
    UiKit::CUiString GetAccDisplayName() override;

    void SetEmail(const CMyString& email) { m_email = email; }
    const CMyString& GetEmail() const { return m_email; }
    void SetDisplayName(const CMyString& name) { m_displayName = name; }
    // "name <e-mail>", or the name alone when it equals the e-mail in any case.
    void UpdateText();
    void UpdateBkColor();
    UiKit::CLabelUI* GetNameLabel() const { return m_nameLabel; }

private:
    CMyString m_email;
    CMyString m_displayName;
    UiKit::CControlUI* m_background = nullptr;
    UiKit::CLabelUI* m_nameLabel = nullptr;
    ISearchedItemSink* m_sink = nullptr;
};
