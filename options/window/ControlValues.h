#pragma once

// What the options window reads of a control that may be missing from its layout: a missing option
// is not selected and a missing control has no text; and what a field the user left as it was filled
// gives back.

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

// What a field that was given `value` and then held `shown` (a field may hold less of a value, or hold
// it otherwise) gives back now that it holds `current`: the value itself while the user left the field
// as it was filled, else what the user made of it.
inline CMyString EditedValue(const CMyString& current, const CMyString& shown, const CMyString& value)
{
    return current == shown ? value : current;
}

} // namespace options_window
