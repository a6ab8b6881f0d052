// The base control's touch-keyboard hook.

#include "uitoolkit/core/ControlUI.h"

#include "uitoolkit/core/TouchKeyboard.h"


namespace UiKit
{

bool CControlUI::ShowVirtualKeyboard(bool bShow, bool bForce)
{
    // Does nothing unless this control opted in through SetShowVirtualKeyboard. bForce skips only
    // the TouchKeyboardAllowed check.
    if (!m_bShowVirtualKeyboard)
        return false;
    if (!bForce && !TouchKeyboardAllowed())
        return false;
    if (bShow)
    {
        // Showing is asynchronous: the control pointer travels in wParam of a message posted to
        // the paint window. So true means the message was posted, not that the keyboard is shown.
        if (!m_pManager || !::IsWindow(m_pManager->GetPaintWindow()))
            return false;
        ::PostMessageW(m_pManager->GetPaintWindow(), WM_UI_SHOW_TOUCH_KEYBOARD, reinterpret_cast<WPARAM>(this), 0);
        return true;
    }
    // Hiding always returns false, even when the keyboard was closed.
    if (m_pManager)
        CPaintManagerUI::CloseVirtualKeyBoard();
    return false;
}

bool CControlUI::IsPhysicalKeyboardPresent()
{
    return PhysicalKeyboardPresent();
}

bool CControlUI::GetKeyboardDeviceInfo(HDEVINFO hDevInfo, DWORD index, bool* pIsPS2, bool* pIsHID)
{
    KeyboardDeviceKind kind = KeyboardDeviceKind::Unreadable;
    // An unreadable device sets both output flags to false. Either output pointer may be null.
    const bool read = ReadKeyboardDevice(hDevInfo, index, &kind) && kind != KeyboardDeviceKind::Unreadable;
    if (pIsPS2)
        *pIsPS2 = read && kind == KeyboardDeviceKind::PS2;
    if (pIsHID)
        *pIsHID = read && kind == KeyboardDeviceKind::HID;
    return read;
}

} // namespace UiKit
