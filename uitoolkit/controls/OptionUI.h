#pragma once

// A button with a selected state and an optional group name: options of one group in one window behave
// as radio buttons, options without a group toggle like check boxes, and the arrow keys move selection
// and focus inside a group. CCheckBoxUI is the check vocabulary over an option.

#include "uitoolkit/controls/ButtonUI.h"

namespace UiKit
{

class COptionUI : public CButtonUI
{
public:
    COptionUI() = default;
    ~COptionUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    bool Activate() override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    void SetEnabled(bool bEnable = true) override;
    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void PaintBkColor(HDC hDC) override;
    void PaintText(HDC hDC) override;
    void PaintStatusBKImage(HDC hDC) override;
    void PaintStatusForeImage(HDC hDC) override;

    virtual void Selected(bool bSelected);
    virtual void SelectedWithoutNotify(bool bSelected);

    bool IsSelected() const;
    LPCWSTR GetGroup() const;
    void SetGroup(LPCWSTR pStrGroupName);
    void SetSelectedBkColor(DWORD dwColor);
    void SetSelectedTextColor(DWORD dwColor);
    void SetSelectedFont(int index);
    void SetSelectedImage(LPCWSTR pStrImage);

protected:
    void DoSelected(bool bSelected, bool bNotify);
    // Moves selection and focus to the next usable option of the group; 1 when it moved, else 0.
    int SwitchFocusToSibling(bool bForward);

    bool m_bOptionSelected = false;
    CUiString m_sGroupName;
    // While selected: the normal, hot and disabled images, the normal and disabled fore images, the
    // background and text colours and the font.
    CStateLooks m_selectedLooks;
};

class CCheckBoxUI : public COptionUI
{
public:
    CAccProxyObject* GetAccProxyObject() override;
    void SetCheck(bool bCheck);
    bool GetCheck() const;
};

} // namespace UiKit
