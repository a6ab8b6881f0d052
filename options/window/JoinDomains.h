#pragma once

// The domains whose signed-in users may join a meeting, as the user types them into the options
// window: names separated by ";", each a host name with a top-level part ("example.com",
// "dept-1.example.co.uk").
//
//     if (AreJoinDomainsValid(CMyString(L"example.com; example.org")))
//         ...

#include "support/MyString.h"

// True when every piece of the text split at ";" (leading blanks of each piece dropped; an empty piece
// between or after separators counts) is a domain name as a whole. An empty text has no pieces and is
// valid.
bool AreJoinDomainsValid(const CMyString& text);
// The first piece of the text that is no domain name (as AreJoinDomainsValid splits it); false when
// there is none.
bool FindInvalidJoinDomain(const CMyString& text, CMyString& invalid);

// True when the whole text is one domain name. The pattern is made on first use; should it be refused
// or give up on a text, the text does not match.
bool IsJoinDomain(const CMyString& piece);
