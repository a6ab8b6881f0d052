/*
 * Draws a fixed sheet of render-engine samples laid out as a grid of six columns by four rows.
 * Each of the twenty-four table entries pairs a label with a function that paints into its cell.
 * Cell maps a column and row to a pixel rectangle. RenderGallerySamples exposes each label with
 * its rectangle. PaintRenderGallery clears the sheet, then for each entry draws the label above
 * the cell, fills the cell and calls that entry's painter. Both walk the table in the same order,
 * with index i at column i % Columns and row i / Columns, so the listed cells match what is
 * painted.
 */
#include "testing/gallery/RenderGallery.h"

#include "uitoolkit/core/RenderClip.h"
#include "uitoolkit/core/RenderEngine.h"

namespace gallery
{

namespace
{

using UiKit::CRenderClip;
using UiKit::CRenderEngine;

// Grid geometry; the table below is sized Columns * Rows and both loops visit every slot, so each
// slot needs an entry with a painter.
constexpr int CellWidth = 110;
constexpr int CellHeight = 80;
constexpr int Columns = 6;
constexpr int Rows = 4;
constexpr DWORD CellColour = 0xFFF2F2F2;
constexpr DWORD LabelColour = 0xFF404040;

// Cells are 8 pixels apart horizontally and 32 vertically, the vertical gap leaving room for a
// label drawn 18 to 2 pixels above each cell. Example: column 2, row 1 gives left 10 + 2 * 118 =
// 246 and top 26 + 112 = 138, so {246, 138, 356, 218}. The last cell, column 5 row 3, ends at
// {710, 442}, inside the 720 by 470 sheet.
RECT Cell(int column, int row)
{
    const int left = 10 + column * (CellWidth + 8);
    const int top = 26 + row * (CellHeight + 32);
    return RECT{left, top, left + CellWidth, top + CellHeight};
}

// What one sample draws into its cell.
using PaintSample = void (*)(HDC hDC, UiKit::CPaintManagerUI* manager, const RECT& cell);

// One table entry: the text shown above the cell and the function that paints the cell.
struct TSampleDef
{
    const wchar_t* label;
    PaintSample paint;
};

// Passes the cell as both rectangle arguments of DrawImageString; the result is returned, but none
// of the samples below look at it.
bool Image(HDC hDC, UiKit::CPaintManagerUI* manager, const RECT& cell, const wchar_t* image)
{
    return CRenderEngine::DrawImageString(hDC, manager, cell, cell, image);
}

void Markup(HDC hDC, UiKit::CPaintManagerUI* manager, const RECT& cell, const wchar_t* text)
{
    // Text is inset 3 pixels on each side of the cell and word-wrapped; links is passed by
    // reference and then discarded.
    RECT rc = {cell.left + 3, cell.top + 3, cell.right - 3, cell.bottom - 3};
    int links = 0;
    CRenderEngine::DrawHtmlText(hDC, manager, rc, text, 0xFF000000, nullptr, nullptr, links, DT_WORDBREAK);
}

// Table order is both cell order and painting order: entries 0 to 11 fill the first two rows with
// image modes, 12 to 17 the third row with markup, and 18 to 23 the last row with shapes and
// clips.
const TSampleDef Definitions[Columns * Rows] = {
    // Image modes.
    {L"stretched", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_NINE.PNG' restype='QXIMGRES'");
     }},
    {L"nine-slice", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_NINE.PNG' restype='QXIMGRES' corner='10,10,10,10'");
     }},
    {L"hole", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_NINE.PNG' restype='QXIMGRES' corner='10,10,10,10' hole='true'");
     }},
    {L"x-tiled", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_STRIP.PNG' restype='QXIMGRES' dest='0,35,110,45' xtiled='true'");
     }},
    {L"tiled both ways", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_NINE.PNG' restype='QXIMGRES' source='0,0,20,20' xtiled='true' ytiled='true'");
     }},
    {L"fade 100", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_NINE.PNG' restype='QXIMGRES' corner='10,10,10,10' fade='100'");
     }},
    {L"alpha PNG", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         // The gradient is drawn first so that something lies behind the PNG's transparent parts.
         CRenderEngine::DrawGradient(dc, c, 0xFFFFFF00, 0xFF008000, false, 16);
         Image(dc, m, c, L"res='RENDER_HALF.PNG' restype='QXIMGRES' dest='10,10,100,70'");
     }},
    {L"mask (yellow)", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_PLAIN.BMP' restype='QXIMGRES' mask='#FFFFFF00'");
     }},
    {L"aligned", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_STRIP.PNG' restype='QXIMGRES' valign='bottom' halign='center' inset='0,0,0,6'");
     }},
    {L"fitcenter", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_LARGE.PNG' restype='QXIMGRES' scaletype='fitcenter'");
     }},
    {L"centercrop", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c, L"res='RENDER_STRIP.PNG' restype='QXIMGRES' scaletype='centercrop'");
     }},
    {L"JPEG and 1x1", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Image(dc, m, c,
               L"res='RENDER_PHOTO.JPG' restype='QXIMGRES' dest='0,0,50,80' res='RENDER_ONE.PNG' dest='60,0,110,80'");
     }},
    // Text markup.
    {L"b, i, u", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Markup(dc, m, c, L"{b}bold{/b} {i}italic{/i} {u}underline{/u} <b><i>both</i></b>");
     }},
    {L"c, f", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Markup(dc, m, c, L"{c #D03020}red{/c} {c #2040C0}blue{/c} {f Tahoma 20 bold}big{/f} {f 0}font 0{/f}");
     }},
    {L"a, s", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Markup(dc, m, c, L"{a https://example}a link{/a} and {s}selected{/s} text");
     }},
    {L"inline image", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Markup(dc, m, c, L"before {i res='RENDER_STRIP.PNG' restype='QXIMGRES'} after");
     }},
    {L"p, n, x, y", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Markup(dc, m, c, L"{p 4}first{/p}{p 4}second{/p}{y 20}line{n}{x 30}moved");
     }},
    {L"r, escapes", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         Markup(dc, m, c, L"{r}{b} raw{/r} <{>brace<}> {<}angle{>}");
     }},
    // Shapes and clips.
    {L"gradient", [](HDC dc, UiKit::CPaintManagerUI*, const RECT& c) {
         CRenderEngine::DrawGradient(dc, c, 0xFF2060D0, 0xFFFFFFFF, true, 16);
     }},
    {L"colour, rect", [](HDC dc, UiKit::CPaintManagerUI*, const RECT& c) {
         CRenderEngine::DrawColor(dc, RECT{c.left + 10, c.top + 10, c.right - 30, c.bottom - 20}, 0xFF30A030);
         CRenderEngine::DrawColor(dc, RECT{c.left + 30, c.top + 20, c.right - 10, c.bottom - 10}, 0x80D03020);
         CRenderEngine::DrawRect(dc, c, 2, 0xFF000000);
     }},
    {L"round rect, line", [](HDC dc, UiKit::CPaintManagerUI*, const RECT& c) {
         CRenderEngine::DrawRoundRect(dc, RECT{c.left + 5, c.top + 5, c.right - 5, c.bottom - 5}, 2, 20, 20, 0xFF2040C0);
         // The end points are given as RECT corners whose top field holds the lower y, so the line
         // runs from lower left to upper right.
         CRenderEngine::DrawLine(dc, RECT{c.left + 10, c.bottom - 10, c.right - 10, c.top + 10}, 3, 0xFFD03020);
     }},
    {L"focus frame", [](HDC dc, UiKit::CPaintManagerUI*, const RECT& c) {
         CRenderEngine::DrawFocusIndicator(dc, RECT{c.left + 5, c.top + 5, c.right - 5, c.bottom - 5}, 6, 6, 0xFF000000);
     }},
    {L"colour shift", [](HDC dc, UiKit::CPaintManagerUI*, const RECT& c) {
         const DWORD base = 0xFFD08030;
         // Three strips 36 pixels wide with 1-pixel gaps: the base colour, then the base passed
         // through AdjustColor with two different argument sets, shown side by side.
         CRenderEngine::DrawColor(dc, RECT{c.left, c.top, c.left + 36, c.bottom}, base);
         CRenderEngine::DrawColor(dc, RECT{c.left + 37, c.top, c.left + 73, c.bottom},
                                  CRenderEngine::AdjustColor(base, 300, 100, 100));
         CRenderEngine::DrawColor(dc, RECT{c.left + 74, c.top, c.right, c.bottom},
                                  CRenderEngine::AdjustColor(base, 180, 40, 120));
     }},
    {L"round clip", [](HDC dc, UiKit::CPaintManagerUI* m, const RECT& c) {
         // clip lives until the end of this lambda; GenerateRoundClip sets it up on dc with 40 by
         // 40 rounding before the image is drawn.
         CRenderClip clip;
         CRenderClip::GenerateRoundClip(dc, c, c, 40, 40, clip);
         Image(dc, m, c, L"res='RENDER_NINE.PNG' restype='QXIMGRES' corner='10,10,10,10'");
     }},
};

} // namespace

const std::vector<TGallerySample>& RenderGallerySamples()
{
    // Built once, on the first call, and kept for the life of the program, so callers may hold on
    // to the returned reference.
    static const std::vector<TGallerySample> samples = [] {
        std::vector<TGallerySample> all;
        for (int i = 0; i < Columns * Rows; ++i)
            all.push_back(TGallerySample{Definitions[i].label, Cell(i % Columns, i / Columns)});
        return all;
    }();
    return samples;
}

void PaintRenderGallery(HDC hDC, UiKit::CPaintManagerUI* manager)
{
    // The whole sheet is cleared first, so gaps and label areas start from the same background on
    // every paint.
    CRenderEngine::DrawColor(hDC, RECT{0, 0, SheetWidth, SheetHeight}, 0xFFFFFFFF);
    for (int i = 0; i < Columns * Rows; ++i)
    {
        const RECT cell = Cell(i % Columns, i / Columns);
        // The label occupies the 16 pixels that end 2 pixels above the cell; for row 0, whose top
        // is 26, it spans y 8 to 24.
        RECT label = {cell.left, cell.top - 18, cell.right, cell.top - 2};
        // Single line, aligned to the bottom of the label area, with an ellipsis when the text is
        // wider than the cell.
        CRenderEngine::DrawTextW(hDC, manager, label, Definitions[i].label, LabelColour, -1,
                                 DT_SINGLELINE | DT_BOTTOM | DT_END_ELLIPSIS, true);
        // The cell background goes in before the painter runs, so each sample draws over it.
        CRenderEngine::DrawColor(hDC, cell, CellColour);
        Definitions[i].paint(hDC, manager, cell);
    }
}

} // namespace gallery
