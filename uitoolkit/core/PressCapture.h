#pragma once

// A press a control holds from button-down to button-up: a button held down, a thumb or a separator
// dragged. The paint manager sends the held control the moves and the release; the press keeps
// CTRLSTATE_CAPTURED (and the bits it adds, such as CTRLSTATE_PUSHED) in the control's state word, so
// that painting, the state getters and a reset of the state word see it, and the point a drag measures
// its steps from.

#include "uitoolkit/core/UiEvents.h"

#include <windows.h>

namespace UiKit
{

class CPressCapture
{
public:
    explicit CPressCapture(UINT& state) : m_state(state) {}
    CPressCapture(const CPressCapture&) = delete;
    CPressCapture& operator=(const CPressCapture&) = delete;

    // Takes the press at pt; `alsoSet` are set with CTRLSTATE_CAPTURED and cleared with it.
    void Begin(POINT pt, UINT alsoSet = 0);
    bool IsHeld() const;
    // Ends the press; false when none was held.
    bool End();
    // How far pt lies from the point the drag measures from, along x or y.
    int Step(POINT pt, bool alongX) const;
    // pt becomes the point the drag measures from.
    void MoveAnchor(POINT pt);

private:
    UINT& m_state;
    UINT m_bits = CTRLSTATE_CAPTURED;
    POINT m_anchor = {0, 0};
};

// The band in which a separator drag is pressed: `size` pixels at the far edge of rc along the axis, or
// -size pixels at its near edge where size is negative; across the axis, all of rc. Along y the band
// stays within rc.
RECT SeparatorBand(const RECT& rc, int size, bool alongX);

} // namespace UiKit
