#pragma once

// The product version in a file's version resource.

#include <windows.h>

// major and minor from the most significant half, build and revision from the least; false, with
// the outputs unchanged, when the file has no version resource.
bool GetFileProductVersion(const wchar_t* path, WORD& major, WORD& minor, WORD& build, WORD& revision);
