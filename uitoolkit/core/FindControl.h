#pragma once

// A named control of a paint manager's tree as the kind the caller works with.
//
//     CButtonUI* ok = FindControlAs<CButtonUI>(m_pm, L"btn_ok");   // null: missing or another kind

#include "uitoolkit/core/PaintManagerUI.h"

namespace UiKit
{

template <class T> T* FindControlAs(CPaintManagerUI& pm, LPCWSTR name)
{
    return dynamic_cast<T*>(pm.FindControl(name));
}

} // namespace UiKit
