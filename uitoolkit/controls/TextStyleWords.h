#pragma once

// The words of the "align" and "valign" markup attributes and what they do to DrawText style bits.
// Each word is looked for anywhere in the value and applied in a fixed order, so a later word wins:
// "center right" right-aligns, and "vcenter" also counts as "center".

#include <windows.h>

namespace UiKit
{

// left, center, right, singleline, multiline.
void ApplyAlignWords(UINT& style, LPCWSTR value);
// left, center, right only ("itemalign" of lists and combo boxes).
void ApplyHorizontalAlignWords(UINT& style, LPCWSTR value);
// top, vcenter, bottom.
void ApplyVAlignWords(UINT& style, LPCWSTR value);
void SetStyleBit(UINT& style, UINT bit, bool on);

} // namespace UiKit
