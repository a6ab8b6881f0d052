#pragma once

// What a toolkit rich edit's text services say of its lines, for tests that check how text is laid out.

#include "uitoolkit/controls/RichEditUI.h"

namespace testing_support
{

inline LRESULT LineCount(UiKit::CRichEditUI* edit)
{
    LRESULT lines = 0;
    edit->TxSendMessage(EM_GETLINECOUNT, 0, 0, &lines);
    return lines;
}

// Where the character is drawn, in client coordinates.
inline POINTL PositionOf(UiKit::CRichEditUI* edit, long character)
{
    POINTL pt = {};
    LRESULT result = 0;
    edit->TxSendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), character, &result);
    return pt;
}

} // namespace testing_support
