#pragma once

// What the options window reads of a control that may be missing from its layout: a missing option
// is not selected and a missing control has no text.

#include "support/MyString.h"
#include "uitoolkit/controls/OptionUI.h"

namespace options_window
{

inline bool IsSelected(const UiKit::COptionUI* option)
{
    return option && option->IsSelected();
}

inline CMyString TextOf(const UiKit::CControlUI* control)
{
    return control ? CMyString(control->GetText().GetData()) : CMyString();
}

} // namespace options_window
