#pragma once

// The render engine's sample sheet: every image mode, every text-markup tag and the shapes, each in a
// labelled cell. The gallery window of `make demo` shows it, and a test paints it into a bitmap and
// checks it. Images come from the test resource library (type "QXIMGRES"), which must be the paint
// manager's resource module.

#include "uitoolkit/core/PaintManagerUI.h"

#include <windows.h>

#include <vector>

namespace gallery
{

constexpr int SheetWidth = 720;
constexpr int SheetHeight = 470;

struct TGallerySample
{
    const wchar_t* label;
    RECT cell; // where the sample is drawn, below its label (pixels)
};

// Every sample and its cell, in painting order.
const std::vector<TGallerySample>& RenderGallerySamples();

// Paints the whole sheet at (0, 0) in device pixels.
void PaintRenderGallery(HDC hDC, UiKit::CPaintManagerUI* manager);

} // namespace gallery
