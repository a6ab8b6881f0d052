#pragma once

// What the paint manager's source files share and nothing else sees.

#include "uitoolkit/core/UiTypes.h"

#include <windows.h>

namespace UiKit
{

class CControlUI;

// Managers with a paint window, child windows first.
CStdPtrArray& PreMessageManagers();
// The red pen that outlines update rectangles, shared by every manager: each manager acquires it for
// its life.
HPEN GetUpdateRectPen();
void AcquireUpdatePen();
void ReleaseUpdatePen();

struct FindClassData
{
    LPCWSTR className;
    CStdPtrArray* found;
};

struct TabSearchState
{
    CControlUI* pFocus; // reference control
    CControlUI* pLast;  // last tab stop seen
    bool bForward;
    bool bNextIsIt;
};

struct ShortcutSearchState
{
    wchar_t ch;
    bool bPickNext;
};

// The first accessibility identity; smaller values are the system's object identifiers.
constexpr LONG kFirstAccessibleId = 0x10000;

// The posted message that carries an accessibility client's default action (lParam: the control's
// accessible identity); registered, so that no window's own private messages can meet it.
inline UINT AccDefaultActionMessage()
{
    static const UINT message = ::RegisterWindowMessageW(L"UiKitAccDefaultAction");
    return message;
}

} // namespace UiKit
