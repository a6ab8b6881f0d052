/*
 * Each Apply function runs a fixed list of word checks over one style value. A found word clears
 * its rivals' bits before setting its own, so after any word of a group is found, at most one bit
 * of that group stays set.
 */
#include "uitoolkit/controls/TextStyleWords.h"

#include <cwchar>

namespace UiKit
{

namespace
{
bool HasWord(LPCWSTR value, LPCWSTR word)
{
    // A null value holds no word, so every Apply function leaves the style untouched for it.
    return value && wcsstr(value, word) != nullptr;
}

// Sets `on` and clears `off` when the value holds the word.
void ApplyWord(UINT& style, LPCWSTR value, LPCWSTR word, UINT on, UINT off)
{
    if (!HasWord(value, word))
        return;
    style &= ~off;
    style |= on;
}
} // namespace

void SetStyleBit(UINT& style, UINT bit, bool on)
{
    style = on ? (style | bit) : (style & ~bit);
}

void ApplyHorizontalAlignWords(UINT& style, LPCWSTR value)
{
    ApplyWord(style, value, L"left", 0, DT_CENTER | DT_RIGHT);
    ApplyWord(style, value, L"center", DT_CENTER, DT_RIGHT);
    ApplyWord(style, value, L"right", DT_RIGHT, DT_CENTER);
}

void ApplyAlignWords(UINT& style, LPCWSTR value)
{
    ApplyHorizontalAlignWords(style, value);
    // With both words present, "multiline" is applied last, so DT_WORDBREAK wins over
    // DT_SINGLELINE.
    ApplyWord(style, value, L"singleline", DT_SINGLELINE, DT_WORDBREAK);
    ApplyWord(style, value, L"multiline", DT_WORDBREAK, DT_SINGLELINE);
}

void ApplyVAlignWords(UINT& style, LPCWSTR value)
{
    // "top" sets no bit: top alignment is just the absence of DT_VCENTER and DT_BOTTOM.
    ApplyWord(style, value, L"top", 0, DT_VCENTER | DT_BOTTOM);
    ApplyWord(style, value, L"vcenter", DT_VCENTER, DT_BOTTOM);
    ApplyWord(style, value, L"bottom", DT_BOTTOM, DT_VCENTER);
}

} // namespace UiKit
