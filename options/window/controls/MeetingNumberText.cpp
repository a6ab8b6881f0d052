/*
 * Turns a keystroke or a pasted text, together with the current field text and selection, into a
 * new grouped text and caret, or into no change. Type and Paste both strip separators from the
 * text around the selection, check the new character or filter the clip, reject any result longer
 * than maxNumberLength, then group it and place the caret with CaretAfterCharacters. The mode
 * (number or personal link name) and its limit live in vanityUrl and maxNumberLength. Type and
 * Paste may switch them before rejecting an input, so a dropped input can still leave the mode
 * changed.
 */
#include "options/window/controls/MeetingNumberText.h"

#include <cwchar>
#include <cwctype>

namespace UiKit
{

namespace
{
const wchar_t kHttps[] = L"https://";

bool StartsWithHttps(const std::wstring& text)
{
    return text.size() >= 8 && _wcsnicmp(text.c_str(), kHttps, 8) == 0;
}

// Case-insensitive search of needle in text from `from`; npos when absent.
size_t FindNoCase(const std::wstring& text, const std::wstring& needle, size_t from)
{
    // An empty needle is never found, and no match can start before `from`.
    if (needle.empty() || text.size() < needle.size())
        return std::wstring::npos;
    for (size_t i = from; i + needle.size() <= text.size(); ++i)
    {
        if (_wcsnicmp(text.c_str() + i, needle.c_str(), needle.size()) == 0)
            return i;
    }
    return std::wstring::npos;
}

bool IsDigit(wchar_t ch)
{
    return ch >= L'0' && ch <= L'9';
}

// Clamps both ends into the text: from into [0, size], to into [from, size]. Example: with size 7,
// from 9 and to 3 become 7 and 7, giving an empty string, so a selection past the end cannot make
// substr throw.
std::wstring Clip(const std::wstring& text, int from, int to)
{
    const int size = static_cast<int>(text.size());
    from = from < 0 ? 0 : (from > size ? size : from);
    to = to < from ? from : (to > size ? size : to);
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}
} // namespace

bool CMeetingNumberText::IsSeparator(wchar_t ch)
{
    return ch == L'-' || ch == L' ';
}

std::wstring StripMeetingNumberSeparators(const std::wstring& text)
{
    std::wstring chars;
    for (wchar_t ch : text)
    {
        if (!CMeetingNumberText::IsSeparator(ch))
            chars += ch;
    }
    return chars;
}

int CaretAfterCharacters(const std::wstring& grouped, int count)
{
    int index = 0;
    const int size = static_cast<int>(grouped.size());
    // Example: for grouped "123-4567" and count 3, the loop stops at index 3, just past '3'; the
    // '-' there is then passed over, giving 4.
    for (int seen = 0; index < size && seen < count; ++index)
    {
        if (!CMeetingNumberText::IsSeparator(grouped[static_cast<size_t>(index)]))
            ++seen;
    }
    // Only for count > 0: a caret before all characters stays at 0, even when a separator follows.
    while (count > 0 && index < size && CMeetingNumberText::IsSeparator(grouped[static_cast<size_t>(index)]))
        ++index;
    return index;
}

void CMeetingNumberText::SeparatorPositions(int& first, int& second) const
{
    // Defaults: the first separator goes before index 3, and the second before 7 for limits of 11
    // or more, otherwise before 6 (10 digits group 3-3-4).
    const int fallbackSecond = maxNumberLength >= 11 ? 7 : 6;
    first = 3;
    second = fallbackSecond;
    // A format with no comma, or one that starts with a comma, keeps both defaults.
    const size_t comma = format.find(L',');
    if (comma == std::wstring::npos || comma == 0)
        return;
    // wcstol reads the leading number and stops at the comma, so "2,3,6" gives 2.
    const long firstGroup = wcstol(format.c_str(), nullptr, 10);
    long secondPosition = 0;
    const size_t nextComma = format.find(L',', comma + 1);
    // The second position is the sum of the first two group sizes and is read only when a second
    // comma follows: "2,3,6" gives 5, while "4,5" keeps the fallback. The third size is never
    // read.
    if (nextComma != std::wstring::npos)
        secondPosition = firstGroup + wcstol(format.c_str() + comma + 1, nullptr, 10);
    // Each value falls back on its own when it is not positive: "0,2,2" gives 3 and 2, and
    // "4,-4,4" gives 4 and 7.
    first = firstGroup > 0 ? static_cast<int>(firstGroup) : 3;
    second = secondPosition > 0 ? static_cast<int>(secondPosition) : fallbackSecond;
}

wchar_t CMeetingNumberText::Fold(wchar_t ch) const
{
    // Without share codes, upper-case letters become lower-case, which IsAllowed accepts only in
    // personal link mode. With share codes they stay upper-case and are allowed in either mode.
    if (ch >= L'A' && ch <= L'Z' && !supportShareCode)
        return static_cast<wchar_t>(ch - L'A' + L'a');
    return ch;
}

bool CMeetingNumberText::IsAllowed(wchar_t ch) const
{
    if (IsDigit(ch) || (ch >= L'A' && ch <= L'Z'))
        return true;
    // Lower-case letters and '.' are allowed only in personal link mode. Everything else, control
    // characters included, is rejected.
    return vanityUrl && ((ch >= L'a' && ch <= L'z') || ch == L'.');
}

// Each mode switch also resets the limit from its default, so a value set by hand on
// maxNumberLength lasts only until the next switch.
void CMeetingNumberText::EnterNumberMode()
{
    vanityUrl = false;
    maxNumberLength = defaultMaxNumberLength;
}

void CMeetingNumberText::EnterVanityMode()
{
    vanityUrl = true;
    maxNumberLength = defaultMaxUrlLength;
}

// Separators are dropped before folding, and folding comes before the check, so in personal link
// mode 'S' passes as 's'.
std::wstring CMeetingNumberText::Filter(const std::wstring& text) const
{
    std::wstring kept;
    for (wchar_t ch : text)
    {
        if (IsSeparator(ch))
            continue;
        const wchar_t folded = Fold(ch);
        if (IsAllowed(folded))
            kept += folded;
    }
    return kept;
}

bool CMeetingNumberText::WritesSeparators() const
{
    return !vanityUrl && !numberOnly;
}

bool CMeetingNumberText::IsSeparatorPosition(int index) const
{
    int first = 0;
    int second = 0;
    SeparatorPositions(first, second);
    return index == first || index == second;
}

std::wstring CMeetingNumberText::GroupTyped(const std::wstring& chars) const
{
    std::wstring grouped;
    const int count = static_cast<int>(chars.size()) < maxNumberLength ? static_cast<int>(chars.size())
                                                                       : maxNumberLength;
    for (int i = 0; i < count; ++i)
    {
        // A separator goes before index i, but never before the limit's last index. Example with
        // limit 7 (positions 3 and 6): "1234567" becomes "123-4567", because index 6 is the last
        // index allowed.
        if (WritesSeparators() && i > 0 && i != maxNumberLength - 1 && IsSeparatorPosition(i))
            grouped += L'-';
        grouped += chars[static_cast<size_t>(i)];
    }
    return grouped;
}

std::wstring CMeetingNumberText::GroupPasted(const std::wstring& chars) const
{
    std::wstring grouped;
    for (size_t i = 0; i < chars.size(); ++i)
    {
        grouped += chars[i];
        // A separator follows each character that ends a group, even the last one: "123" becomes
        // "123-", and with limit 7, "1234567" becomes "123-456-7".
        if (WritesSeparators() && IsSeparatorPosition(static_cast<int>(i) + 1))
            grouped += L'-';
    }
    return grouped;
}

CMeetingNumberText::Result CMeetingNumberText::Type(const std::wstring& text, int selStart, int selEnd,
                                                     wchar_t ch)
{
    Result result;
    // Only a key typed into an empty field picks the mode: a digit picks number mode, and any
    // other character picks personal link mode when it is supported. Otherwise the mode stays. The
    // switch comes before the check below, so a rejected key can still change the mode.
    ch = Fold(ch);
    if (text.empty())
    {
        if (IsDigit(ch))
            EnterNumberMode();
        else if (supportVanityUrl)
            EnterVanityMode();
    }
    if (!IsAllowed(ch))
        return result;
    if (selEnd < selStart)
        std::swap(selStart, selEnd);
    const std::wstring before = Clip(text, 0, selStart);
    const std::wstring after = Clip(text, selEnd, static_cast<int>(text.size()));
    // Example: for "123-4567-890" with selection [4, 8) and key '1', the parts "123-" and "-890"
    // strip to "123" and "890", giving "1231890", which groups as "123-1890".
    const std::wstring chars = StripMeetingNumberSeparators(before) + ch + StripMeetingNumberSeparators(after);
    // A full field keeps what it has: the typed character is the one dropped.
    if (static_cast<int>(chars.size()) > maxNumberLength)
        return result;
    result.changed = true;
    result.text = GroupTyped(chars);
    // The caret goes after the characters before the selection plus the typed one. In the example
    // above, count 4 gives index 5.
    result.caret = CaretAfterCharacters(result.text, static_cast<int>(StripMeetingNumberSeparators(before).size()) + 1);
    return result;
}

void CMeetingNumberText::ChooseModeForText(const std::wstring& text)
{
    if (text.empty())
        return;
    if (IsDigit(text[0]) || StartsWithHttps(text))
        EnterNumberMode();
    else if (supportVanityUrl)
        EnterVanityMode();
}

CMeetingNumberText::Result CMeetingNumberText::Paste(const std::wstring& text, int selStart, int selEnd,
                                                      const std::wstring& clip)
{
    Result result;
    if (selEnd < selStart)
        std::swap(selStart, selEnd);
    const std::wstring before = StripMeetingNumberSeparators(Clip(text, 0, selStart));
    const std::wstring after = StripMeetingNumberSeparators(Clip(text, selEnd, static_cast<int>(text.size())));
    std::wstring kept = clip;
    if (before.empty())
    {
        const size_t marker = FindNoCase(clip, personalLinkMarker, 1);
        if (marker != std::wstring::npos && StartsWithHttps(clip))
        {
            const size_t rest = marker + personalLinkMarker.size();
            // A name after the marker picks personal link mode and keeps only that name. A bare
            // marker picks number mode and keeps the whole clip, whose letters, '/', ':' and '.'
            // the number-mode filter then drops.
            if (rest < clip.size())
            {
                EnterVanityMode();
                kept = clip.substr(rest);
            }
            else
            {
                EnterNumberMode();
            }
        }
        else
        {
            ChooseModeForText(clip);
        }
    }
    // Everything from the first '?' on is cut, unless the clip starts with '?', so "?pwd=abc" adds
    // no characters.
    const size_t query = kept.find(L'?');
    if (query != std::wstring::npos && query > 0)
        kept.erase(query);
    const std::wstring filtered = Filter(kept);
    const std::wstring chars = before + filtered + after;
    // The whole result, the kept characters included, must fit the limit. A 13-digit clip is
    // dropped even when pasted into an empty field.
    if (static_cast<int>(chars.size()) > maxNumberLength)
        return result;
    result.changed = true;
    result.text = GroupPasted(chars);
    // The caret lands after the pasted characters and passes over a separator written right after
    // them: "123-" plus "4567" ends at index 9 in "123-4567-".
    result.caret = CaretAfterCharacters(result.text, static_cast<int>(before.size() + filtered.size()));
    return result;
}

} // namespace UiKit
