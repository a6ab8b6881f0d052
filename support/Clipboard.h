#pragma once

// The system clipboard as Unicode text (CF_UNICODETEXT): what the user can paste back into any program.
//
//     if (!CClipboardText::Write(body.GetString(), body.GetLength()))
//         return FALSE; // the clipboard is held by another program: nothing was copied
//
// Opening the clipboard is retried a few times for a short while, since other programs (clipboard
// viewers, remote-desktop links) hold it for moments; a clipboard held for longer fails the call.

#include <windows.h>

#include <string>

class CClipboardText
{
public:
    // Replaces the clipboard's content with the text (length code units, no terminator needed).
    // True only when the text was placed on the clipboard.
    static bool Write(const wchar_t* text, size_t length);
    static bool Write(const std::wstring& text) { return Write(text.c_str(), text.size()); }
    // The clipboard's Unicode text; false when it cannot be opened or holds no text.
    static bool Read(std::wstring& text);
};
