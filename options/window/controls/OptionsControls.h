#pragma once

// Hands the toolkit's control factory the makers of the options window's own markup controls
// ("MeetingNumberEdit"). Call once before building a layout that uses them; repeated calls are harmless.
// A library of its own, so that a program can show these controls without the options window.

void RegisterOptionsControls();
