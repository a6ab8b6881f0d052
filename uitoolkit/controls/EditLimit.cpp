/*
 * Applies the UTF-16 limit rules. Free functions measure how much text fits without splitting a
 * surrogate pair and how much room is left, and a gate remembers, from one typed unit to the next,
 * whether the low half of a refused pair must be dropped too.
 */
#include "uitoolkit/controls/EditLimit.h"

#include <climits>

namespace UiKit
{

size_t WholeCharactersIn(const wchar_t* text, size_t length, size_t room)
{
    if (!text || length <= room)
        return text ? length : 0;
    // Cut before a low surrogate whose high one would stay behind.
    if (room > 0 && IS_HIGH_SURROGATE(text[room - 1]) && IS_LOW_SURROGATE(text[room]))
        return room - 1;
    return room;
}

bool HoldsHalfACharacter(const wchar_t* text, size_t length)
{
    for (size_t i = 0; text && i < length; ++i)
    {
        if (IS_HIGH_SURROGATE(text[i]) && i + 1 < length && IS_LOW_SURROGATE(text[i + 1]))
            ++i;
        else if (IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i]))
            return true;
    }
    return false;
}

size_t RoomLeft(long limit, long length, long selected)
{
    if (limit <= 0)
        return static_cast<size_t>(LONG_MAX);
    const long kept = length - selected;
    return kept >= limit ? 0 : static_cast<size_t>(limit - kept);
}

bool CTypedCharacterGate::Drops(wchar_t unit, size_t room)
{
    if (IS_LOW_SURROGATE(unit) && m_dropNextLow)
    {
        m_dropNextLow = false;
        return true;
    }
    // Example: a high unit arriving with room 1 is dropped and arms the flag, so the low unit
    // typed after it is dropped as well.
    m_dropNextLow = IS_HIGH_SURROGATE(unit) && room < 2;
    return m_dropNextLow;
}

} // namespace UiKit
