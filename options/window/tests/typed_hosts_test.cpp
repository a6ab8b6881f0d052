// How the people picker reads what is typed in its edit: every address typed is taken as a person or
// stays typed, and what stays typed at Continue is exactly what holds Continue back.

#include "options/window/TypedHosts.h"
#include "testing/PropertyRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The address test handed to ReadTypedHosts, so whether a piece counts as an address follows
// IsValidEmail alone.
bool IsAddress(const CMyString& piece)
{
    return piece.IsValidEmail();
}

std::string Fates(const std::vector<CTypedHost>& pieces)
{
    // Indexed by the integer value of each piece's fate, so these names must stay in the order of
    // TypedHostFate's values; for example, a taken piece and then a piece with no room print as
    // "taken, no room".
    static const char* const names[] = {"blank", "unfinished", "chosen", "taken", "not an address", "no room"};
    std::string text;
    for (const CTypedHost& piece : pieces)
        text += std::string(text.empty() ? "" : ", ") + names[static_cast<int>(piece.fate)];
    return text;
}

// One table row: the text in the edit, the people the picker already shows, how many more it has
// room for, and whether the last piece counts as finished (true reads it as at Continue), with the
// expected fates and the text TextLeftTyped gives back.
struct TypedCase
{
    const char* name;
    const wchar_t* typed;
    std::set<CMyString> chosen;
    size_t room;
    bool lastPieceComplete;
    const char* fates;
    const wchar_t* left;
};

TEST(TypedHostsTest, EachPieceIsTakenOrStaysTypedAsTyped)
{
    // The last row checks that an address is matched whole, not by a shorter chosen address it
    // contains; the blank-piece rows check that blanks vanish only when something around them is
    // taken.
    const TypedCase cases[] = {
        {"two typed, room for one: the second stays, with its separator", L"a@example.com;b@example.com;", {}, 1,
         false, "taken, no room", L"b@example.com;"},
        {"the full picker takes nobody", L"a@example.com;b@example.com;", {}, 0, false, "no room, no room",
         L"a@example.com;b@example.com;"},
        {"the last piece waits while it may be typed on", L"a@example.com;b@example.com", {}, 5, false,
         "taken, unfinished", L"b@example.com"},
        {"at Continue the last piece counts", L"a@example.com;b@example.com", {}, 5, true, "taken, taken", L""},
        {"an address typed twice takes room once", L"a@example.com; a@example.com ;", {}, 1, false,
         "taken, chosen", L""},
        {"an address the picker shows takes no room", L"a@example.com;", {L"a@example.com"}, 0, false, "chosen",
         L""},
        {"what is no address stays, and the blanks before it go with the taken one",
         L" ; a@example.com; not one;", {}, 2, false, "blank, taken, not an address", L"not one;"},
        {"nothing taken: the text stays as typed, blanks and all", L" ; not one", {}, 2, true,
         "blank, not an address", L" ; not one"},
        {"a longer address holding a chosen one is read whole", L"xa@example.com;", {L"a@example.com"}, 1, false,
         "taken", L""},
    };
    for (const TypedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row is read once, and both views are checked: the fate of every piece and the text
        // that stays in the edit.
        const std::vector<CTypedHost> pieces = ReadTypedHosts(c.typed, c.chosen, c.room, c.lastPieceComplete, IsAddress);
        EXPECT_EQ(c.fates, Fates(pieces));
        EXPECT_EQ(std::wstring(c.left), std::wstring(TextLeftTyped(pieces).GetString()));
    }
}

// --- Generated texts --------------------------------------------------------------------------------

struct GeneratedTyping
{
    std::wstring typed;
    std::set<CMyString> chosen;
    size_t room = 0;
};

std::wstring GeneratedPiece(std::mt19937& random)
{
    // The pool mixes addresses that may be chosen, one never chosen, blanks, text that is no
    // address, a short "x@y" and an address led by a tab.
    static const wchar_t* const pieces[] = {L"a@example.com", L"b@example.com", L"c@example.com",
                                            L"not one",       L"",              L" ",
                                            L"x@y",           L"\td@example.com"};
    std::wstring piece = pieces[random() % std::size(pieces)];
    // One piece in four is padded with spaces, so trimming is exercised on both sides.
    if (random() % 4 == 0)
        piece = L" " + piece + L"  ";
    return piece;
}

GeneratedTyping GenerateTyping(std::mt19937& random)
{
    GeneratedTyping c;
    // From zero to seven pieces; zero gives an empty text.
    const size_t count = random() % 8;
    for (size_t i = 0; i < count; ++i)
        c.typed += GeneratedPiece(random) + (i + 1 < count || random() % 2 ? L";" : L"");
    for (const wchar_t* chosen : {L"a@example.com", L"c@example.com"})
    {
        // Each of the two addresses is independently already shown with a chance of one in three.
        if (random() % 3 == 0)
            c.chosen.insert(chosen);
    }
    c.room = random() % 4;
    return c;
}

// Shrinks a failing input for the property run: every prefix that ends just after a ';' (for
// "a;b;c" these are "a;" and "a;b;"), and the same text with one less room.
std::vector<GeneratedTyping> SmallerTypings(const GeneratedTyping& c)
{
    std::vector<GeneratedTyping> smaller;
    for (size_t cut = c.typed.find(L';'); cut != std::wstring::npos; cut = c.typed.find(L';', cut + 1))
    {
        GeneratedTyping shorter = c;
        shorter.typed = c.typed.substr(0, cut + 1);
        smaller.push_back(shorter);
    }
    if (c.room > 0)
    {
        GeneratedTyping less = c;
        --less.room;
        smaller.push_back(less);
    }
    return smaller;
}

std::string DescribeTyping(const GeneratedTyping& c)
{
    std::ostringstream text;
    text << "  typed \"" << CMyString(c.typed.c_str()).ToUtf8() << "\", room " << c.room << ", chosen:";
    for (const CMyString& email : c.chosen)
        text << " " << email.ToUtf8();
    return text.str();
}

// Splits on ';', trims each piece and drops empty ones, so " ; a ;x" gives "a" and "x".
std::vector<CMyString> NonBlankPieces(const std::wstring& text)
{
    std::vector<CMyString> pieces;
    CMyString(text.c_str()).Split(L";", pieces);
    std::vector<CMyString> addresses;
    for (CMyString piece : pieces)
    {
        piece.TrimSpaces();
        if (!piece.IsEmpty())
            addresses.push_back(piece);
    }
    return addresses;
}

// Taking what was typed as the window does at Continue, then reading the text again: no address typed
// is lost, the picker never takes more than its room, and Continue is held back exactly while something
// that would not be sent stays typed.
bool TakingLosesNothing(const GeneratedTyping& c, std::string& why)
{
    const std::vector<CTypedHost> pieces = ReadTypedHosts(c.typed.c_str(), c.chosen, c.room, true, IsAddress);
    std::wstring joined;
    // A working copy that gains each taken address, so taking an address that is already shown, or
    // taking one twice, fails the insert.
    std::set<CMyString> chosen = c.chosen;
    size_t taken = 0;
    bool heldBack = false;
    for (const CTypedHost& piece : pieces)
    {
        joined += piece.text.GetString();
        if (piece.fate == TypedHostFate::Taken && !chosen.insert(piece.address).second)
            return (why = "an address was taken that the picker showed already"), false;
        taken += piece.fate == TypedHostFate::Taken ? 1 : 0;
        heldBack = heldBack || IsLeftUnsent(piece.fate);
    }
    // The pieces joined must give back the typed text character for character, separators and
    // spaces included.
    if (joined != c.typed)
        return (why = "the pieces are not the text as typed"), false;
    if (taken > c.room)
        return (why = "more taken than the picker has room for"), false;
    const std::wstring left = TextLeftTyped(pieces).GetString();
    const std::vector<CMyString> stays = NonBlankPieces(left);
    // Every non-blank piece typed must either still be in the edit or be a person in the picker
    // afterwards.
    for (const CMyString& address : NonBlankPieces(c.typed))
    {
        const bool kept = std::find(stays.begin(), stays.end(), address) != stays.end();
        if (!kept && chosen.count(address) == 0)
            return (why = "\"" + address.ToUtf8() + "\" is neither a person nor typed any more"), false;
    }
    // Continue must be held back exactly when some non-blank text stays; a mismatch in either
    // direction fails.
    if (heldBack == stays.empty())
        return (why = heldBack ? "Continue is held back with nothing left typed"
                               : "Continue is on while \"" + CMyString(left.c_str()).ToUtf8() + "\" stays typed"),
               false;
    const std::vector<CTypedHost> again =
        ReadTypedHosts(left.c_str(), chosen, c.room - taken, true, IsAddress);
    for (const CTypedHost& piece : again)
    {
        if (!StaysTyped(piece.fate))
            return (why = "reading what stayed typed takes more: " + Fates(again)), false;
    }
    return true;
}

TEST(TypedHostsTest, TakingWhatWasTypedLosesNothing)
{
    testing_support::CheckProperty<GeneratedTyping>({"taking what was typed loses nothing", 58001u, 400},
                                                    &GenerateTyping, &SmallerTypings, &TakingLosesNothing,
                                                    &DescribeTyping);
}

} // namespace
