#pragma once

// A note the options windows make themselves where the user must read something their layouts (from
// the resource library) have no place for: why Continue is off, a limit the user reached, what Continue
// leaves out of a meeting. One look for all of them: dark red, wrapping, as tall as its text, hidden
// while it has no text.
//
//     m_note = AddWindowNote(panel, index, L"note_continue", RECT{24, 8, 24, 0});   // the panel owns it
//     if (ShowWindowNote(m_note, reason))
//         FitWindowHeight();                               // it came, went or changed its height

#include "support/MyString.h"
#include "uitoolkit/controls/TextUI.h"
#include "uitoolkit/core/ContainerUI.h"

// A hidden note of that name and padding (logical units) added to the container at the index (-1: at
// its end), which owns it; null without a container or when it takes no control there.
UiKit::CTextUI* AddWindowNote(UiKit::CContainerUI* container, int index, const wchar_t* name, const RECT& padding);
// Shows the text at the height it takes across the note's width (before its container's first layout,
// at the height the layout estimates), or hides the note for an empty text (nothing without a note);
// true when the height the note takes in its container changed.
bool ShowWindowNote(UiKit::CTextUI* note, const CMyString& text);
// Gives the text control the height its text takes across its width, at least `least` (logical
// units; 0: as its layout estimates it when there is no width yet), so that no line of a text that
// comes from the service (a long contact's name) is cut off; answers how much taller it became
// (logical units, negative when shorter).
int FitTextHeight(UiKit::CTextUI* text, int least);
// A value the user typed or chose, as a note quotes it: at most `length` characters, the last of them
// "..." when it is cut.
CMyString QuotedForNote(const CMyString& value, int length = 40);
