#pragma once

// A note the options windows make themselves where the user must read something their layouts (from
// the resource library) have no place for: why Continue is off, a limit the user reached, what Continue
// leaves out of a meeting. One look for all of them: dark red, wrapping, hidden while it has no text.
//
//     m_note = MakeWindowNote(L"note_continue", 36, RECT{24, 8, 24, 0});
//     panel->AddAt(m_note, index);                         // the panel owns it
//     if (ShowWindowNote(m_note, reason))
//         FitWindowHeight();                               // it came or went

#include "support/MyString.h"
#include "uitoolkit/controls/TextUI.h"

// A hidden note of that name, height and padding (logical units), not added anywhere.
UiKit::CTextUI* MakeWindowNote(const wchar_t* name, int height, const RECT& padding);
// Shows the text, or hides the note for an empty text (nothing without a note); true when that changed
// whether the note is visible.
bool ShowWindowNote(UiKit::CTextUI* note, const CMyString& text);
// A value the user typed or chose, as a note quotes it: at most `length` characters, the last of them
// "..." when it is cut.
CMyString QuotedForNote(const CMyString& value, int length = 40);
