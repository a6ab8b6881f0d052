#pragma once

// What the people picker's edit holds, read the way the picker takes it: the typed text split at ";"
// into pieces, each with what becomes of it. One reading serves the taking (as the user types, and at
// Continue) and the check that holds Continue back, so that Continue is on only when everything typed
// will be sent.
//
//     const std::vector<CTypedHost> pieces = ReadTypedHosts(text, chosen, room, true, isAddress);
//     for (const CTypedHost& piece : pieces)
//         if (StaysTyped(piece.fate)) ...   // Continue is off: the piece says why
//     edit->SetText(TextLeftTyped(pieces));

#include "support/MyString.h"

#include <functional>
#include <set>
#include <vector>

enum class TypedHostFate
{
    // Blanks only: nothing to send.
    Blank,
    // The last piece, with no ";" after it, while the user may still be typing it.
    Unfinished,
    // The picker shows the address already (or an earlier piece takes it): the text goes, the person stays
    // once.
    Chosen,
    // An address the picker has room for: it becomes a person.
    Taken,
    // Not an address the picker takes: it stays typed.
    NotAnAddress,
    // An address the full picker has no room for: it stays typed.
    NoRoom,
};

struct CTypedHost
{
    // The piece as typed, with the ";" that ends it.
    CMyString text;
    // The piece without the blanks around it.
    CMyString address;
    TypedHostFate fate = TypedHostFate::Blank;
};

// The pieces of typed in order. chosen: the addresses the picker shows; room: how many more persons it
// takes; lastPieceComplete: the piece after the last ";" counts as finished (at Continue); isAddress:
// whether a finished piece may become a person.
std::vector<CTypedHost> ReadTypedHosts(const CMyString& typed, const std::set<CMyString>& chosen, size_t room,
                                       bool lastPieceComplete,
                                       const std::function<bool(const CMyString&)>& isAddress);

// Whether a piece of this fate stays in the edit once the picker took what it takes.
bool StaysTyped(TypedHostFate fate);

// Whether a piece of this fate, left in the edit at Continue, would not be sent: what holds Continue
// back.
bool IsLeftUnsent(TypedHostFate fate);

// What the edit holds once the picker took the pieces: the text as typed when it took none, else the
// pieces that stay, exactly as typed (separators and all), less the blanks and separators that led up
// to the first of them.
CMyString TextLeftTyped(const std::vector<CTypedHost>& pieces);
