#pragma once

// The window base of the meeting options UI's popups (the people search popup, the dial-in country
// picker): a toolkit window that builds its layout from the resource library when it is created,
// carries the product's icons, routes the paint manager's notifications to three handlers and, where
// "Segoe UI" is missing, gives the layout's fonts of that face the fallback face.
//
//     class CCountryPicker : public CQUIWindowBaseImpl
//     {
//         LPCWSTR GetWndClassName() const override { return L"CSelectCountriesForTelephony"; }
//         UINT GetLayoutResourceId() const override { return 503; }
//         void BindControls() override { m_list = FindControl(L"list_countries"); }
//         void OnDialogCancel() override { WndShow(SW_HIDE); }
//     };
//
// Whoever creates a popup's window destroys it and then deletes the object.

#include "platform/IconHandle.h"
#include "uitoolkit/core/DialogBuilder.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

#include <memory>

// Posted to the popup itself after a "click" or a "link" notification, with the sender as wParam.
constexpr UINT WM_QUI_CONTROL_CLICK = 81025;
constexpr UINT WM_QUI_CONTROL_LINK = 81026;

// The icons of the product's windows in the resource library.
constexpr UINT kSmallIconId = 123;
constexpr UINT kBigIconId = 124;

class CQUIWindowBaseImpl : public UiKit::CWindowWnd, public UiKit::INotifyUI, public UiKit::IDialogBuilderCallback
{
public:
    CQUIWindowBaseImpl();
    ~CQUIWindowBaseImpl() override;

    LPCWSTR GetSuperClassName() const override { return nullptr; }
    UINT GetClassStyle() const override { return 0; }
    // WM_CREATE builds the popup; then the paint manager, then the default handling.
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;

    virtual void OnNotify(UiKit::TNotifyUI&) {}
    virtual void OnDialogOK() {}
    virtual void OnDialogCancel() {}
    // The layout (type "xml") of the resource library and the controls to find in it.
    virtual UINT GetLayoutResourceId() const = 0;
    virtual void BindControls() = 0;

    void Notify(UiKit::TNotifyUI& msg) override;
    UiKit::CControlUI* CreateControl(LPCWSTR) override { return nullptr; }
    void OnBuildComplete(UiKit::CControlUI*, UiKit::STRINGorID) override {}

    void SetWindowIcons();
    void DestroyWindowIcons();
    void ApplyFallbackFonts();

    bool WndIsWindow() const;
    bool WndIsVisible() const;
    void WndShow(int command) const;
    void WndDestroy() const;
    // rect in logical units: left, top, right, bottom.
    void WndSetPosHdpi(HWND insertAfter, const RECT& rect, UINT flags) const;
    // Centres on centre (null: the parent of a child window, else the owner) within the work area;
    // false when no monitor answers.
    bool WndCenterOnOwner(HWND centre) const;

    UiKit::CPaintManagerUI* GetPaintManager() const { return m_pm.get(); }
    UiKit::CControlUI* FindControl(LPCWSTR name) const;

protected:
    // The creation of every popup on WM_CREATE: icons, a new paint manager, the layout, the fonts
    // and the bound controls.
    void CreatePopup();

private:
    CIconHandle m_smallIcon;
    CIconHandle m_bigIcon;
    std::unique_ptr<UiKit::CPaintManagerUI> m_pm;
};
