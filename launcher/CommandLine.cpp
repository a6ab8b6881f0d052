/*
 * Turns the launcher's command line into blank-separated tokens and recognizes a line that is only
 * a quoted sip: address. SplitCommandLine and HasToken serve the switches, while TakeSipLink
 * serves links and is checked first by the dispatcher. The two paths share only the blank test.
 */
#include "launcher/CommandLine.h"

#include <cwctype>

namespace
{
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool StartsWithSip(const wchar_t* text)
{
    static const wchar_t kScheme[] = L"sip:";
    for (int i = 0; kScheme[i]; ++i)
    {
        // A text shorter than the scheme fails at its terminator, so nothing beyond it is read,
        // and "SIP:" matches through towlower.
        if (std::towlower(text[i]) != kScheme[i])
            return false;
    }
    return true;
}
} // namespace

std::vector<std::wstring> SplitCommandLine(const wchar_t* line)
{
    std::vector<std::wstring> tokens;
    if (!line)
        return tokens;
    std::wstring token;
    bool inToken = false;
    bool quoted = false;
    for (const wchar_t* p = line; *p; ++p)
    {
        if (*p == L'"')
        {
            // A quote toggles grouping and itself starts a token, so "" gives an empty token and
            // `a "b c"d` gives "a" and "b cd". An unclosed quote carries the rest of the line into
            // the last token.
            quoted = !quoted;
            inToken = true;
        }
        else if (IsBlank(*p) && !quoted)
        {
            if (inToken)
                tokens.push_back(token);
            token.clear();
            inToken = false;
        }
        else
        {
            token += *p;
            inToken = true;
        }
    }
    if (inToken)
        tokens.push_back(token);
    return tokens;
}

bool HasToken(const std::vector<std::wstring>& tokens, const wchar_t* text)
{
    for (const std::wstring& token : tokens)
    {
        if (token == text)
            return true;
    }
    return false;
}

SipLinkForm TakeSipLink(const wchar_t* line, std::wstring& link)
{
    link.clear();
    if (!line)
        return SipLinkForm::None;
    while (IsBlank(*line))
        ++line;
    const bool quoted = *line == L'"';
    const wchar_t* address = quoted ? line + 1 : line;
    if (!StartsWithSip(address))
        return SipLinkForm::None;
    // An unquoted sip: address is Malformed, not None, so such a line never reaches the switch
    // parsing.
    if (!quoted)
        return SipLinkForm::Malformed;
    const wchar_t* end = address;
    while (*end && *end != L'"')
        ++end;
    if (*end != L'"')
        return SipLinkForm::Malformed;
    // Only blanks may follow the closing quote: `"sip:bob" /x` is Malformed.
    for (const wchar_t* rest = end + 1; *rest; ++rest)
    {
        if (!IsBlank(*rest))
            return SipLinkForm::Malformed;
    }
    for (const wchar_t* c = address; c != end; ++c)
    {
        if (*c < 0x20 || *c == 0x7F)
            return SipLinkForm::Malformed;
    }
    link.assign(address, end);
    return SipLinkForm::Link;
}
