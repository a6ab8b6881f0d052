/*
 * Checks typed join domains against one regular expression, compiled on first use and shared by
 * every call. FindInvalidJoinDomain splits the text at ";" and tests each piece with IsJoinDomain,
 * and AreJoinDomainsValid only asks whether such a piece exists.
 */
#include "options/window/JoinDomains.h"

#include "support/Log.h"

#include <memory>
#include <regex>
#include <vector>

namespace
{

// The pattern is anchored at both ends, so a piece is valid only as a whole.
constexpr wchar_t kJoinDomainPattern[] =
    L"^[a-zA-Z0-9][a-zA-Z0-9-_]{0,61}[a-zA-Z0-9]{0,1}\\.([a-zA-Z]{1,6}|[a-zA-Z0-9-]{1,30}(\\.[a-zA-Z]{2,3}){0,2})$";

// The compiled pattern, or null when the library refused it (logged once).
const std::wregex* JoinDomainPattern()
{
    // A function-local static is initialised once, so a refused pattern is logged once and stays
    // null for every later call.
    static const std::unique_ptr<std::wregex> pattern = []() -> std::unique_ptr<std::wregex> {
        try
        {
            return std::make_unique<std::wregex>(kJoinDomainPattern, std::regex::ECMAScript);
        }
        catch (const std::exception&)
        {
            LOG_ERROR << L"the join-domain pattern could not be made; no domain matches";
            return nullptr;
        }
    }();
    return pattern.get();
}

} // namespace

bool IsJoinDomain(const CMyString& piece)
{
    const std::wregex* pattern = JoinDomainPattern();
    if (!pattern)
        return false;
    try
    {
        return std::regex_match(piece.GetString(), *pattern);
    }
    catch (const std::exception&)
    {
        // The matcher gives up on texts too long or too complex for it.
        return false;
    }
}

bool FindInvalidJoinDomain(const CMyString& text, CMyString& invalid)
{
    std::vector<CMyString> pieces;
    text.Split(L";", pieces);
    for (const CMyString& piece : pieces)
    {
        if (!IsJoinDomain(piece))
        {
            // Only the first failing piece is reported, and the pieces after it are not tested.
            invalid = piece;
            return true;
        }
    }
    return false;
}

bool AreJoinDomainsValid(const CMyString& text)
{
    CMyString invalid;
    return !FindInvalidJoinDomain(text, invalid);
}
