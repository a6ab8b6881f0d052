#pragma once

// The pictures of the options window's pickers for options_windows_demo: the people picker with two
// chosen people and a typed name, its search popup, and the dial-in country picker with a few
// countries chosen, one of them a country the account no longer offers. writeClient paints a window's
// client area into a picture file.

#include <windows.h>

#include <string>

using WriteClientPicture = bool (*)(HWND window, const std::wstring& path);

void ShowPickers(const std::wstring& folder, DWORD hold, WriteClientPicture writeClient);
