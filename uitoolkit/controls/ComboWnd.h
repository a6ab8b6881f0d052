#pragma once

// The drop list of a combo box: a borderless, never-activated pop-up window below (or above) the combo
// whose vertical layout borrows the combo's items while it is open, and the message loop the combo
// runs until the list closes.

#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

namespace UiKit
{

class CComboUI;
class CVerticalLayoutUI;

class CComboWnd : public CWindowWnd
{
public:
    CComboWnd() = default;
    ~CComboWnd() override;

    // Creates and shows the list for the combo with the selection it opens at; false when no window
    // could be created.
    bool Open(CComboUI* pOwner, int iSelection);
    // Runs until the list is asked to close, the owner window loses the foreground, or the user
    // presses outside the list; then destroys the window.
    void RunLoop();
    // Moves the window to the rectangle the combo's items need now.
    void Refit();
    bool IsClosing() const;
    // From WM_DESTROY on: the window must not be destroyed again.
    bool IsBeingDestroyed() const;
    void RequestClose();
    // Gives the borrowed items back to the combo; the list is empty afterwards.
    void ReleaseItems();
    // The combo is going away: nothing more is reported to it.
    void ForgetOwner();
    int GetOpeningSelection() const;
    CVerticalLayoutUI* GetLayout() const;
    CPaintManagerUI& Manager();

    // Scrolls the item into view; with toTop it becomes the first one shown.
    void EnsureVisible(int iIndex, bool bToTop);

    // The list's screen rectangle in pixels for a combo.
    static RECT ComputeRect(CComboUI* pOwner);

    // Where the loop reads the foreground window (GetForegroundWindow); replaced by tests, whose
    // windows share a desktop with other programs. Null restores the system's.
    typedef HWND (*ForegroundSource)();
    static void SetForegroundSource(ForegroundSource source);

protected:
    LPCWSTR GetWndClassName() const override;
    UINT GetClassStyle() const override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    bool CreateLayout();
    // One message of the loop; false when the loop ends at once without dispatching it.
    bool Filter(MSG& msg);

    CPaintManagerUI m_pm;
    CComboUI* m_pOwner = nullptr;
    CVerticalLayoutUI* m_pLayout = nullptr;
    bool m_bClosing = true;
    bool m_bDestroying = false;
    int m_iOldSel = -1;
};

} // namespace UiKit
