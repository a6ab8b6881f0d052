#pragma once

// The one rule by which every limited edit of the toolkit (the rich edit and the edits over a native
// window) takes text, typed, pasted or set: no more than its limit in UTF-16 units, and a text cut
// only between characters, so that an edit never holds half of a surrogate pair.
//
//     const size_t fits = WholeCharactersIn(text, length, room);   // the start of text that goes in
//     if (gate.Drops(typedUnit, room)) return 0;                  // a typed unit that does not
//
// The edits enforce the cut themselves wherever text reaches them; the system's own limit then never
// has to cut.

#include <windows.h>

#include <cstddef>
#include <string>

namespace UiKit
{

// The length of the longest start of text[0, length) that takes at most `room` units and ends between
// two characters.
size_t WholeCharactersIn(const wchar_t* text, size_t length, size_t room);
inline std::wstring WholeCharactersOf(const std::wstring& text, size_t room)
{
    return text.substr(0, WholeCharactersIn(text.c_str(), text.size(), room));
}

// Whether text holds half of a surrogate pair (a high unit without its low one, or a low one alone):
// an edit holds such text only when part of a character reached it on a road the cut above does not
// see (an input method, a drop), and a window that sends it checks with this before it does.
bool HoldsHalfACharacter(const wchar_t* text, size_t length);

// The room an edit limited to `limit` units has left while it holds `length` units of which `selected`
// would be replaced: none below zero. A limit of 0 or less is no limit.
size_t RoomLeft(long limit, long length, long selected);

// Typed characters arrive one unit at a time, a surrogate pair as two: a pair whose first unit does
// not find room for both is dropped whole, its second unit with it.
class CTypedCharacterGate
{
public:
    // Whether the typed unit is dropped; room: what the edit has left before it goes in.
    bool Drops(wchar_t unit, size_t room);

private:
    bool m_dropNextLow = false;
};

} // namespace UiKit
