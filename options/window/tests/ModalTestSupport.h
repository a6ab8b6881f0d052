#pragma once

// Driving the options UI's modal windows in tests: clicks posted at a control as the mouse gives
// them, and an action run on a window of a class once that window shows inside a modal loop
// (testing/ToolkitWindowDriver.h under the names these tests use).
//
//     CWhileModal answer(L"UIMainFrame", [&](HWND window) { ClickAt(window, ok); });
//     EXPECT_EQ(1, dialog.ShowModal(nullptr));

#include "testing/ToolkitWindowDriver.h"

namespace options_testing
{

using CWhileModal = testing_support::CWhenShown;

inline void ClickAt(HWND window, UiKit::CControlUI* control)
{
    testing_support::ClickControl(window, control);
}

} // namespace options_testing
