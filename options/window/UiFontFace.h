#pragma once

// The face of the meeting options windows' text: "Segoe UI" where it is installed, else "Arial".
// The display's font families are searched once per process, on the user-interface thread.
//
//     LOGFONTW font = {};
//     wcsncpy_s(font.lfFaceName, GetUiFontFace(), _TRUNCATE);

constexpr wchar_t kPreferredUiFontFace[] = L"Segoe UI";
constexpr wchar_t kFallbackUiFontFace[] = L"Arial";

const wchar_t* GetUiFontFace();
bool IsPreferredUiFontInstalled();

// Test seam: answers the search with installed (1) or not installed (0); -1 searches again.
void SetPreferredUiFontInstalledForTest(int installed);
