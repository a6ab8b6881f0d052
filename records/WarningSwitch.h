#pragma once

// The user's switch of a warning that offers not to be shown again: the DWORD "warning_<number>"
// under HKCU "SOFTWARE\Orvantel\OutlookPlugin", 0 meaning off; a missing value counts as on.

// The meeting-duration warning.
constexpr int kDurationWarning = 151;

bool IsWarningEnabled(int warning);
void SetWarningEnabled(int warning, bool enabled);
