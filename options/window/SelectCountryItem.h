#pragma once

// One row of the dial-in country picker: a check box with the country's name that reports its changes
// to the click sink. The row is enabled exactly when its check box is.

#include "options/window/CountrySinks.h"
#include "uitoolkit/controls/ListContainerElementUI.h"
#include "uitoolkit/controls/OptionUI.h"
#include "uitoolkit/core/DialogBuilder.h"

constexpr unsigned kCountryItemLayoutId = 504;
constexpr int kCountryItemHeight = 20;

class CSelectCountryItem : public UiKit::CListContainerElementUI
{
public:
    CSelectCountryItem(UiKit::CPaintManagerUI* pm, UiKit::IDialogBuilderCallback* callback,
                       IOnClickCountrySink* sink, const CMyString& code, const CMyString& name, bool checked);
    ~CSelectCountryItem() override;

    void DoInit() override;
    void SetEnabled(bool bEnable = true) override;
    bool IsEnabled() const override;
    UiKit::CUiString GetAccDisplayName() override;

    const CMyString& GetCode() const { return m_code; }
    const CMyString& GetCountryName() const { return m_name; }
    UiKit::COptionUI* GetCheckBox() const { return m_check; }

private:
    bool OnCheckNotify(void* param);

    CMyString m_code;
    CMyString m_name;
    UiKit::COptionUI* m_check = nullptr;
    bool m_initialCheck = false;
    IOnClickCountrySink* m_sink = nullptr;
};
