#pragma once

// The combo box: shows its selected item's text in its own face and, when activated, a drop list in a
// borderless pop-up window that borrows the items while it is open; the caller waits in the drop list's
// own message loop until it closes.
//
//     <Combo dropboxsize="0,150" textpadding="4,0,20,0" normalimage="file='combo.png'">
//       <ListLabelElement text="First" />
//       <ListLabelElement text="Second" />
//     </Combo>

#include "uitoolkit/controls/ListInterfaces.h"
#include "uitoolkit/core/ContainerUI.h"

namespace UiKit
{

class CComboWnd;
class CRichEditUI;

class CComboUI : public CContainerUI, public IListOwnerUI, public CListSettingsOwner
{
public:
    CComboUI();
    ~CComboUI() override;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR pstrName) override;
    CAccProxyObject* GetAccProxyObject() override;
    UINT GetControlFlags() const override;
    bool IsFocused() const override;
    void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
    CControlUI* FindControl(FINDCONTROLPROC Proc, LPVOID pData, UINT uFlags) override;
    void DoInit() override;
    bool Activate() override;
    void SetEnabled(bool bEnable = true) override;

    CUiString GetText() const override;
    void SetText(LPCWSTR pstrText) override;

    // Items: an open drop list is closed, and the items given back to the combo, before they change.
    bool SetItemIndex(CControlUI* pControl, int iIndex) override;
    bool Add(CControlUI* pControl) override;
    bool AddAt(CControlUI* pControl, int iIndex) override;
    bool Remove(CControlUI* pControl) override;
    bool RemoveAt(int iIndex) override;
    void RemoveAll() override;

    // IListOwnerUI
    TListInfoUI* GetListInfo() override;
    int GetCurSel() const override;
    bool SelectItem(int iIndex, bool bTakeFocus = false, bool bTriggerEvent = true) override;
    void DoEvent(TEventUI& event) override;
    void OnHoverItemChanged(int iIndex) override;

    // Selects without closing the drop list; the item itself is not marked selected.
    bool UpdateSelectItem(int iIndex);
    // Hides the items from `start` that do not contain the text (ignoring case) and, with select,
    // selects the first whose text begins with it. True when one begins with it.
    bool SelectString(int iStart, LPCWSTR pstrText, bool bSelect);
    int GetCurHover() const;
    void SetCurHover(int iIndex);
    void ClearCurHover();

    bool IsDropListOpen() const;
    // The drop list's window while it is open, else null.
    HWND GetDropListWindow() const;
    // Asks an open drop list to close; its loop ends with the next message.
    void ExitDropList();
    // Called by the drop window as it is destroyed: "cmb_dropdown_closed", the items come home.
    void OnExitDropList();

    bool IsEditable() const;
    void SetEditable(bool bEditable);
    // The embedded edit of the editable mode; it belongs to the combo.
    CRichEditUI* GetEdit() const;
    bool IsAutoComplete() const;
    void SetAutoComplete(bool bAutoComplete);

    RECT GetTextPadding(bool bPixels = false) const;
    void SetTextPadding(RECT rc, bool bPixels = false);
    LPCWSTR GetDropBoxAttributeList() const;
    void SetDropBoxAttributeList(LPCWSTR pstrList);
    SIZE GetDropBoxSize(bool bPixels = false) const;
    void SetDropBoxSize(SIZE szDropBox, bool bPixels = false);

    void SetNormalImage(LPCWSTR pStrImage);
    void SetHotImage(LPCWSTR pStrImage);
    void SetPushedImage(LPCWSTR pStrImage);
    void SetFocusedImage(LPCWSTR pStrImage);
    void SetDisabledImage(LPCWSTR pStrImage);
    LPCWSTR GetNormalImage() const;
    UINT GetButtonState() const;

    void SetItemTextPadding(RECT rc, bool bPixels = false);

    void SetPos(RECT rc, bool bPixels = false) override;
    SIZE EstimateSize(SIZE szAvailable) override;
    void SetAttribute(LPCWSTR pstrName, LPCWSTR pstrValue) override;
    void DoPaint(HDC hDC, const RECT& rcPaint) override;
    void PaintStatusImage(HDC hDC) override;
    void PaintText(HDC hDC) override;

    // The timer that opens (or refits) the drop list after typing.
    static const UINT kDropTimerId = 600;

protected:
    void OnItemSettingChanged(Setting setting) override;

private:
    enum FaceState
    {
        FACE_NORMAL,
        FACE_HOT,
        FACE_PUSHED,
        FACE_FOCUSED,
        FACE_DISABLED,
        FACE_STATES
    };

    static IListItemUI* AsListItem(CControlUI* pControl);
    bool HasEdit() const;
    bool HasPaintWindow() const;
    // The edit's events: keys and typed characters drive the list; always lets the edit handle them too.
    bool OnEditEvent(void* pParam);
    // Filters the items by the text before the caret and completes it from the first item it begins.
    void OnEditUpdate(bool bSelect);
    IListItemUI* ItemAt(int iIndex) const;
    void RenumberItems(int first, int last);
    // Closes an open drop list at once: the items are back with the combo when it returns.
    void CloseDropListNow();
    bool NeedsArrow() const;
    void MoveSelection(int iCandidate);
    void DoKeyDown(TEventUI& event);

    CComboWnd* m_pWindow = nullptr;
    CRichEditUI* m_pEdit = nullptr;
    int m_iCurHover = -1;
    bool m_bEditable = false;
    bool m_bAutoComplete = false;
    int m_iCurSel = -1;
    RECT m_rcTextPadding = {0, 0, 0, 0};
    CUiString m_sDropBoxAttributes;
    SIZE m_szDropBox = {0, 150};
    UINT m_uButtonState = 0;
    CUiString m_sImages[FACE_STATES];
    CUiString m_sEmptyImages[FACE_STATES];

    friend class CComboWnd;
};

} // namespace UiKit
