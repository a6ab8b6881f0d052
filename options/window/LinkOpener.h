#pragma once

// Opens a link of the meeting options UI (an upgrade page, a contact's address) with the user's
// browser or mail program. Links come from the user's profile, so only web pages ("http:", "https:")
// and mail addresses ("mailto:") are opened; anything else (a file, a program, another scheme) is
// refused.
//
//     if (const CUiString* target = text->GetLinkContent(0))
//         OpenProfileLink(target->GetData());

// True when the link was handed to the shell.
bool OpenProfileLink(const wchar_t* link);
// Whether the link is one that OpenProfileLink opens.
bool IsOpenableProfileLink(const wchar_t* link);

// Test seam: receives the links that would be opened instead of the shell (null: the shell again);
// returns the previous receiver.
using LinkOpenFunction = bool (*)(const wchar_t* link);
LinkOpenFunction SetLinkOpenFunction(LinkOpenFunction function);
