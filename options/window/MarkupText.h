#pragma once

// Texts put into the toolkit's text markup ("{b}bold{/b} {a https://x}link{/a}"): names, addresses and
// links that come from the user's profile are escaped, so that a brace or an angle bracket in them is
// drawn as it stands rather than read as a tag.
//
//     CMyString line;
//     line.Format(L"%s {a %s}%s{/a}", EscapeMarkupText(intro).GetString(),
//                 EscapeLinkTarget(link).GetString(), EscapeMarkupText(name).GetString());

#include "support/MyString.h"

// "{" "}" "<" ">" become the markup's escapes of themselves.
CMyString EscapeMarkupText(const CMyString& text);
// Characters that would end or split the link tag (braces, angle brackets, blanks, control
// characters) are percent-encoded.
CMyString EscapeLinkTarget(const CMyString& target);
