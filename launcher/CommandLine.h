// The launcher's command line: its tokens, its switches and the sip: link Windows hands over.
#pragma once

#include <string>
#include <vector>

// Blank-separated tokens; double quotes group blanks into a token and are dropped.
std::vector<std::wstring> SplitCommandLine(const wchar_t* line);

// A token exactly equal to the text (case-sensitive).
bool HasToken(const std::vector<std::wstring>& tokens, const wchar_t* text);

// What a command line that starts with a sip: address holds.
enum class SipLinkForm
{
    None,      // the command line does not start with a sip: address
    Link,      // one quoted sip: address and nothing else
    Malformed, // a sip: address in any other form: handled by nobody
};
// The command line as Windows passes a link to its handler: one sip: address (any case) in double
// quotes. link receives the address without the quotes.
SipLinkForm TakeSipLink(const wchar_t* line, std::wstring& link);
