#pragma once

// Opening a link the user clicked in a text control: only web (http, https) and mail (mailto) links
// are opened, with the shell's "open" verb; anything else (a file path, a program, another scheme) is
// refused. Tests replace the shell call.

#include <windows.h>

namespace UiKit
{

// True for texts that start with "http://", "https://" or "mailto:" (any case) and hold no control
// characters.
bool IsOpenableLink(LPCWSTR url);
// Opens an openable link through the current opener; false when refused or the opener failed.
bool OpenLink(LPCWSTR url);

typedef bool (*LinkOpenerFn)(LPCWSTR url);
// Replaces the shell call (tests); null restores it.
void SetLinkOpener(LinkOpenerFn opener);

} // namespace UiKit
