#pragma once

// Text runs shared by the plain-text and the marked-up text drawing: the run primitives without the
// scoped trace (the markup walker calls them once per run and blank), and the GDI+ text set-up.

#include <windows.h>

namespace Gdiplus
{
class Graphics;
class StringFormat;
} // namespace Gdiplus

namespace UiKit
{

class CPaintManagerUI;

// CRenderEngine::SmartTextout and SmartGetTextExtentPoint32 without the trace.
void SmartTextOutUntraced(CPaintManagerUI* manager, HDC hDC, int x, int y, LPCWSTR text, int length);
BOOL SmartTextExtentUntraced(CPaintManagerUI* manager, HDC hDC, LPCWSTR text, int length, SIZE* size);

// Text rendering hint (the manager's anti-alias setting) and no smoothing.
void PrepareTextGraphics(Gdiplus::Graphics& graphics, CPaintManagerUI* manager);
// One line, not clipped, trailing blanks measured, near alignment.
void PrepareRunFormat(Gdiplus::StringFormat& format);

} // namespace UiKit
