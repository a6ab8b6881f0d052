#pragma once

// The text rules of the meeting-number edit, apart from any window: which characters a meeting number
// or a personal link name may hold, where the "-" separators go, what typing a character or pasting a
// text makes of the field, and where the caret ends up.
//
//     CMeetingNumberText rules;                 // 3-4-4 grouping, 11 characters
//     auto typed = rules.Type(L"123-456", 7, 7, L'7');
//     // typed.text == L"123-4567", typed.caret == 8

#include <string>

namespace UiKit
{

class CMeetingNumberText
{
public:
    struct Result
    {
        bool changed = false; // false: the input is dropped and the field stays as it was
        std::wstring text;
        int caret = 0;
    };

    // Typing ch over the selection [selStart, selEnd) of text. Copy, Backspace and Paste are not
    // handled here (the native edit does them).
    Result Type(const std::wstring& text, int selStart, int selEnd, wchar_t ch);
    // Pasting clip over the selection.
    Result Paste(const std::wstring& text, int selStart, int selEnd, const std::wstring& clip);
    // A new whole text (not formatted) chooses the mode as a paste at the start would.
    void ChooseModeForText(const std::wstring& text);

    // The two separator positions (indexes in the separator-free characters) of number mode.
    void SeparatorPositions(int& first, int& second) const;
    static bool IsSeparator(wchar_t ch);

    // Settings.
    std::wstring format;           // group sizes such as "3,4,4"; empty: 3 and 7 (or 6 below 11)
    bool supportVanityUrl = false; // a personal link name may be entered
    bool supportShareCode = false; // upper-case letters are kept
    bool numberOnly = false;       // no separators are written
    int defaultMaxNumberLength = 11;
    int defaultMaxUrlLength = 40;
    std::wstring personalLinkMarker = L"orvantel.com/my/";

    // State: the current mode and its length limit.
    bool vanityUrl = false;
    int maxNumberLength = 11;

private:
    wchar_t Fold(wchar_t ch) const;
    bool IsAllowed(wchar_t ch) const;
    void EnterNumberMode();
    void EnterVanityMode();
    std::wstring Filter(const std::wstring& text) const;
    // Typing and pasting place the separators differently: typing never ends on one and keeps the last
    // character without one before it; pasting writes one after each character that ends a group.
    std::wstring GroupTyped(const std::wstring& chars) const;
    std::wstring GroupPasted(const std::wstring& chars) const;
    bool WritesSeparators() const;
    bool IsSeparatorPosition(int index) const;
};

// Separator-free characters of a text.
std::wstring StripMeetingNumberSeparators(const std::wstring& text);
// The caret index in grouped text just after its count-th character; separators right after it are
// passed over, so that typing goes on in the next group.
int CaretAfterCharacters(const std::wstring& grouped, int count);

} // namespace UiKit
