/*
 * Splits what the people picker's edit holds at each ";" and decides every piece's fate in one
 * pass, so a piece's fate depends on the pieces before it. An address an earlier piece took counts
 * as Chosen, and each Taken piece uses up one place of room. StaysTyped and IsLeftUnsent read
 * those fates, and TextLeftTyped joins the pieces that stay back into the edit's text.
 */
#include "options/window/TypedHosts.h"

namespace
{

// The checks run in this order. A blank piece is Blank even while unfinished, and a full picker
// still reports an address it already shows as Chosen rather than NoRoom.
TypedHostFate FateOf(const CMyString& address, bool finished, std::set<CMyString>& chosen, size_t& room,
                     const std::function<bool(const CMyString&)>& isAddress)
{
    if (address.IsEmpty())
        return TypedHostFate::Blank;
    if (!finished)
        return TypedHostFate::Unfinished;
    if (chosen.count(address) != 0)
        return TypedHostFate::Chosen;
    if (!isAddress(address))
        return TypedHostFate::NotAnAddress;
    if (room == 0)
        return TypedHostFate::NoRoom;
    --room;
    chosen.insert(address);
    return TypedHostFate::Taken;
}

bool IsLeadingFiller(wchar_t c)
{
    return c == L' ' || c == L';';
}

} // namespace

std::vector<CTypedHost> ReadTypedHosts(const CMyString& typed, const std::set<CMyString>& chosen, size_t room,
                                       bool lastPieceComplete,
                                       const std::function<bool(const CMyString&)>& isAddress)
{
    std::vector<CTypedHost> pieces;
    std::set<CMyString> taken = chosen;
    // For "a@x; b" with lastPieceComplete false, the first piece is "a@x;" with address "a@x", and
    // the second is " b" with address "b", which is Unfinished.
    for (int start = 0; start < typed.GetLength();)
    {
        const int separator = typed.Find(L";", start);
        const int end = separator < 0 ? typed.GetLength() : separator + 1;
        CTypedHost piece;
        piece.text = typed.Mid(start, end - start);
        piece.address = typed.Mid(start, (separator < 0 ? end : separator) - start);
        piece.address.TrimSpaces();
        piece.fate = FateOf(piece.address, separator >= 0 || lastPieceComplete, taken, room, isAddress);
        pieces.push_back(piece);
        start = end;
    }
    return pieces;
}

bool StaysTyped(TypedHostFate fate)
{
    return fate != TypedHostFate::Chosen && fate != TypedHostFate::Taken;
}

bool IsLeftUnsent(TypedHostFate fate)
{
    return StaysTyped(fate) && fate != TypedHostFate::Blank;
}

CMyString TextLeftTyped(const std::vector<CTypedHost>& pieces)
{
    CMyString kept;
    bool tookAny = false;
    for (const CTypedHost& piece : pieces)
    {
        if (StaysTyped(piece.fate))
            kept += piece.text;
        else
            tookAny = true;
    }
    if (!tookAny)
        return kept;
    // This runs only after something was taken. From "a@x; bad;" with "a@x;" taken, the kept "
    // bad;" becomes "bad;".
    int lead = 0;
    while (lead < kept.GetLength() && IsLeadingFiller(kept.GetAt(lead)))
        ++lead;
    return kept.Mid(lead);
}
