// Plain and marked-up text. Font metrics differ between systems, so sizes are compared with each other
// (wider, taller, same row) and colours are found among the drawn pixels, never exact glyph positions.

#include "uitoolkit/core/tests/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace UiKit;
using render_test::CRenderTest;
using testing_support::CDibCanvas;
using testing_support::ColorNear;

namespace
{

// Opaque white canvas and opaque black text; pixels within 40 of Paper count as no ink.
constexpr DWORD Paper = 0xFFFFFFFF;
constexpr DWORD Ink = 0xFF000000;

int Width(const RECT& rc)
{
    return rc.right - rc.left;
}

int Height(const RECT& rc)
{
    return rc.bottom - rc.top;
}

// Each test draws on a fresh 400 x 200 white canvas, with two fonts added to the manager.
class TextTest : public CRenderTest
{
protected:
    void SetUp() override
    {
        CRenderTest::SetUp();
        // Font 0 is a plain 13-pixel font, font 1 a 30-pixel one.
        Manager()->AddFont(L"Tahoma", 13, false, false, false, true);
        Manager()->AddFont(L"Tahoma", 30, false, false, false, true);
    }

    // Measures with DT_CALCRECT and no link arrays; the default rectangle is 9999 wide, so nothing
    // wraps unless asked, and the rectangle as the engine changes it is returned.
    RECT Measure(const wchar_t* text, UINT style = 0, RECT rc = {0, 0, 9999, 100})
    {
        int links = 0;
        CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, text, Ink, nullptr, nullptr, links,
                                    style | DT_CALCRECT);
        return rc;
    }
    // Draws with no link arrays; the rectangle is a copy, so the caller never sees it moved.
    void Paint(const wchar_t* text, RECT rc = {0, 0, 400, 200}, UINT style = 0)
    {
        int links = 0;
        CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, text, Ink, nullptr, nullptr, links, style);
    }
    // The bounding box of the pixels that are not paper; empty when there are none.
    RECT InkBox(const CDibCanvas& canvas, const RECT& area) const
    {
        // Starts inverted so the first ink pixel sets every side; the loops are kept inside both
        // area and canvas.
        RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
        for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, canvas.Height()); ++y)
            for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, canvas.Width()); ++x)
                if (!ColorNear(canvas.Pixel(x, y), Paper, 40))
                {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    // Right and bottom are one past the last ink pixel, so Width and Height count
                    // pixels.
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        // No ink at all gives an empty RECT, so its width and height are 0.
        return box.left == LONG_MAX ? RECT{} : box;
    }
    RECT InkBox(const RECT& area = {0, 0, 400, 200}) const { return InkBox(m_canvas, area); }
    int CountNear(DWORD colour, int tolerance, const RECT& area = {0, 0, 400, 200}) const
    {
        // The area is cut to the canvas first; the pixels near the colour are its pixel count
        // minus the ones CountDifferent finds.
        const RECT all = {0, 0, m_canvas.Width(), m_canvas.Height()};
        RECT inside;
        IntersectRect(&inside, &area, &all);
        return Width(inside) * Height(inside) - m_canvas.CountDifferent(inside, colour, tolerance);
    }

    CDibCanvas m_canvas{400, 200, Paper};
};

// ----- plain text -----

TEST_F(TextTest, DrawTextDrawsAndMeasuresInBothUnits)
{
    RECT rc = {10, 10, 200, 60};
    // With DT_SINGLELINE the ink stays inside the 10..200 span it was given.
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), rc, L"Hello", Ink, 0, DT_SINGLELINE, true);
    const RECT ink = InkBox();
    EXPECT_GT(Width(ink), 10);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 200);

    // Measuring returns the text's size: a longer string measures wider.
    RECT pixels = {0, 0, 400, 100};
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), pixels, L"Hello world", Ink, 0, DT_CALCRECT | DT_SINGLELINE, true);
    RECT shorter = {0, 0, 400, 100};
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), shorter, L"Hello", Ink, 0, DT_CALCRECT | DT_SINGLELINE, true);
    EXPECT_GT(Width(pixels), Width(shorter));
    EXPECT_GT(Height(pixels), 5);

    // At 150 the logical measure of the same text is two thirds of the pixel one.
    CHighDpi::SetScale(150);
    RECT logical = {0, 0, 400, 100};
    // The last argument false gives the measure in logical units; at 150 it comes out within 1 of
    // two thirds of the width measured at the start.
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), logical, L"Hello world", Ink, 0, DT_CALCRECT | DT_SINGLELINE, false);
    EXPECT_NEAR(Width(pixels) * 2 / 3, Width(logical), 1);

    // Nothing for a null text; the rectangle comes back unchanged.
    RECT untouched = {1, 2, 3, 4};
    // A null text draws nothing and leaves the rectangle as given.
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), untouched, nullptr, Ink, 0, 0, true);
    const RECT given = {1, 2, 3, 4};
    EXPECT_TRUE(EqualRect(&untouched, &given));
}

TEST_F(TextTest, TransparentWindowsAndHalfTransparentColoursDrawWithAlpha)
{
    // GDI leaves the alpha of what it draws at 0; the GDI+ path writes it.
    m_canvas.Fill(0x00000000);
    // The canvas starts with alpha 0; on an opaque window the white text must not bring any
    // pixel's alpha above 100.
    RECT rc = {0, 0, 200, 40};
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), rc, L"MMMM", 0xFFFFFFFF, 1, DT_SINGLELINE, true);
    int alphaPixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            alphaPixels += (m_canvas.Pixel(x, y) >> 24) > 100;
    EXPECT_EQ(0, alphaPixels);

    // With a transparent background the text is drawn with alpha, and the count goes on from the 0
    // found above.
    Manager()->SetBackgroundTransparent(true);
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), rc, L"MMMM", 0xFFFFFFFF, 1, DT_SINGLELINE, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            alphaPixels += (m_canvas.Pixel(x, y) >> 24) > 100;
    EXPECT_GT(alphaPixels, 20);
    RECT measured = {0, 0, 400, 100};
    // Measuring on that path still gives a real size.
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), measured, L"MMMM", 0xFFFFFFFF, 1, DT_SINGLELINE | DT_CALCRECT, true);
    EXPECT_GT(Width(measured), 20);
    EXPECT_GT(Height(measured), 20);

    // A colour with alpha 128 takes the same path on an opaque window.
    Manager()->SetBackgroundTransparent(false);
    // Red at alpha 0x80 over white blends to about 0xFF8080.
    m_canvas.Fill(Paper);
    CRenderEngine::DrawTextW(m_canvas.DC(), Manager(), rc, L"MMMM", 0x80FF0000, 1, DT_SINGLELINE, true);
    EXPECT_GT(CountNear(0xFF8080, 40), 5); // half red over white
}

TEST_F(TextTest, TextSizes)
{
    // Wider for more characters, taller for font 1 (the 30-pixel one).
    const SIZE one = CRenderEngine::GetTextSize(m_canvas.DC(), Manager(), L"W", 0, 0, true);
    const SIZE two = CRenderEngine::GetTextSize(m_canvas.DC(), Manager(), L"WW", 0, 0, true);
    const SIZE big = CRenderEngine::GetTextSize(m_canvas.DC(), Manager(), L"W", 1, 0, true);
    EXPECT_GT(two.cx, one.cx);
    EXPECT_GT(big.cy, one.cy);
    // A null text measures 0 wide, and a null manager measures 0 high.
    const SIZE none = CRenderEngine::GetTextSize(m_canvas.DC(), Manager(), nullptr, 0, 0, true);
    EXPECT_EQ(0, none.cx);
    EXPECT_EQ(0, CRenderEngine::GetTextSize(m_canvas.DC(), nullptr, L"W", 0, 0, true).cy);

    // In a 40-pixel-wide rectangle word break splits the four words over several lines, so it is
    // taller than one line.
    const SIZE wrapped = CRenderEngine::GetTextSizeGDI(m_canvas.DC(), Manager(), L"aaaa bbbb cccc dddd", 0, DT_WORDBREAK,
                                                       RECT{0, 0, 40, 400}, true);
    const SIZE single = CRenderEngine::GetTextSizeGDI(m_canvas.DC(), Manager(), L"aaaa bbbb cccc dddd", 0, DT_SINGLELINE,
                                                      RECT{0, 0, 40, 400}, true);
    EXPECT_GT(wrapped.cy, single.cy);
    EXPECT_EQ(0, CRenderEngine::GetTextSizeGDI(m_canvas.DC(), nullptr, L"x", 0, 0, RECT{0, 0, 40, 40}, true).cx);

    SIZE smart = {};
    // Returns true and a positive width for two characters.
    EXPECT_TRUE(CRenderEngine::SmartGetTextExtentPoint32(Manager(), m_canvas.DC(), L"WW", 2, &smart));
    EXPECT_GT(smart.cx, 0);
}

// ----- markup -----

TEST_F(TextTest, BracesAndAngleBracketsAreTheSameTag)
{
    // Each pair draws the same in both bracket styles; the last pair mixes an opener of one style
    // with a closer of the other.
    const std::vector<std::pair<std::wstring, std::wstring>> pairs = {
        {L"{b}Hello{/b} x", L"<b>Hello</b> x"},       {L"{i}Hello{/i} x", L"<i>Hello</i> x"},
        {L"{u}Hello{/u} x", L"<u>Hello</u> x"},       {L"{s}Hello{/s} x", L"<s>Hello</s> x"},
        {L"{c #FF0000}Hi{/c} x", L"<c #FF0000>Hi</c> x"}, {L"{f 1}Hi{/f} x", L"<f 1>Hi</f> x"},
        {L"{x 20}Hi", L"<x 20>Hi"},                   {L"{y 40}Hi", L"<y 40>Hi"},
        {L"{p 10}Hi{/p}x", L"<p 10>Hi</p>x"},         {L"{a t}Hi{/a} x", L"<a t>Hi</a> x"},
        {L"A{n}B", L"A<n>B"},                         {L"{r}{b}{/r}", L"<r>{b}</r>"},
        {L"{i strip.png 3 1} x", L"<i strip.png 3 1> x"}, {L"{b}mixed</b> x", L"<b>mixed{/b} x"},
    };
    for (const auto& [braces, angles] : pairs)
    {
        SCOPED_TRACE(testing::PrintToString(braces));
        const RECT a = Measure(braces.c_str());
        const RECT b = Measure(angles.c_str());
        // Both forms must measure to the same rectangle.
        EXPECT_TRUE(EqualRect(&a, &b));
        // A second canvas so the two drawings can be compared byte for byte: 400 x 200 pixels of 4
        // bytes each.
        CDibCanvas other(400, 200, Paper);
        m_canvas.Fill(Paper);
        Paint(braces.c_str());
        RECT rc = {0, 0, 400, 200};
        int links = 0;
        CRenderEngine::DrawHtmlText(other.DC(), Manager(), rc, angles.c_str(), Ink, nullptr, nullptr, links, 0);
        EXPECT_EQ(0, memcmp(m_canvas.Bits(), other.Bits(), 400 * 200 * 4));
    }
}

TEST_F(TextTest, EachTagChangesTheText)
{
    // Each check below compares a tagged text with the same text plain.
    const RECT plain = Measure(L"MMMMMMMM");
    // Bold letters are wider (though not every font's M is).
    EXPECT_GT(Width(Measure(L"{b}nnnnoooo{/b}")), Width(Measure(L"nnnnoooo")));
    EXPECT_GT(Height(Measure(L"{f 1}MMMM{/f}")), Height(plain));
    EXPECT_GT(Height(Measure(L"{f Tahoma 30}MMMM{/f}")), Height(plain));
    EXPECT_GT(Width(Measure(L"{f Tahoma 30 BOLD}nnnn{/f}")), Width(Measure(L"{f Tahoma 30}nnnn{/f}")));
    // {x 40} adds exactly 40 pixels before the text.
    EXPECT_EQ(Width(Measure(L"M")) + 40, Width(Measure(L"{x 40}M")));
    EXPECT_EQ(40, Height(Measure(L"{y 40}M")));
    // {p 20} adds 20 to the height of the paragraph.
    EXPECT_EQ(Height(Measure(L"M")) + 20, Height(Measure(L"{p 20}M{/p}")));
    // {n} starts a second line of the same height, except in single-line mode, where it is
    // ignored.
    EXPECT_EQ(2 * Height(Measure(L"A")), Height(Measure(L"A{n}B")));
    EXPECT_EQ(Height(Measure(L"A")), Height(Measure(L"A{n}B", DT_SINGLELINE)));
    // After the break the width is that of the longest line, AAAA.
    EXPECT_LT(Width(Measure(L"AAAA{n}B")), Width(Measure(L"AAAAB")));

    // Raw text, escapes and tags in upper case are text.
    auto textWidth = [&](const wchar_t* text) { return int(CRenderEngine::GetTextSize(m_canvas.DC(), Manager(), text, -1, 0, true).cx); };
    // The width of the characters alone: a {r} block, upper-case tags, bracket escapes and {1} all
    // measure as their literal text.
    EXPECT_EQ(textWidth(L"{b}x"), Width(Measure(L"{r}{b}x{/r}")));
    EXPECT_EQ(textWidth(L"{B}x"), Width(Measure(L"{B}x")));
    EXPECT_EQ(textWidth(L"a{"), Width(Measure(L"a<{>")));
    EXPECT_EQ(textWidth(L"a}"), Width(Measure(L"a<}>")));
    EXPECT_EQ(textWidth(L"a<"), Width(Measure(L"a{<}")));
    EXPECT_EQ(textWidth(L"a>"), Width(Measure(L"a{>}")));
    // A bracket that forms no tag is drawn as it is.
    EXPECT_EQ(textWidth(L"a{1}"), Width(Measure(L"a{1}")));

    // The x tag moves by pixels at every scale, y and p by logical units.
    CHighDpi::SetScale(150);
    // At 150 {x 40} still adds 40 pixels, while {y 40} gives 60 and {p 20} adds 30, one and a half
    // times the logical value.
    EXPECT_EQ(Width(Measure(L"M")) + 40, Width(Measure(L"{x 40}M")));
    EXPECT_EQ(60, Height(Measure(L"{y 40}M")));
    EXPECT_EQ(Height(Measure(L"M")) + 30, Height(Measure(L"{p 20}M{/p}")));
}

TEST_F(TextTest, ColoursSelectionAndLinksColourTheText)
{
    // A marked-up text, a colour that must appear among the drawn pixels, and how many pixels of
    // it must be found.
    struct Case
    {
        const wchar_t* text;
        DWORD colour;
        int atLeast;
    };
    // 0x80FF0000 draws pure red, so the two top digits do not blend it; {a} uses blue, {s} a light
    // blue found on at least 60 pixels, and inside nested colours the outer green is back after
    // the inner one closes.
    const Case cases[] = {
        {L"{c #FF0000}MMMM{/c}", 0xFF0000, 10},
        {L"{c FF0000}MMMM{/c}", 0xFF0000, 10},
        {L"{c #FF112233}MMMM{/c}", 0x112233, 10}, // all eight digits read unsigned: the low six are the colour
        {L"{c #80FF0000}MMMM{/c}", 0xFF0000, 10},
        {L"{a}MMMM{/a}", 0x0000FF, 10},
        {L"{s}MMMM{/s}", 0xBAE4FF, 60},
        {L"{c #00FF00}{c #0000FF}MM{/c}MM{/c}", 0x00FF00, 5},
    };
    for (const Case& c : cases)
    {
        m_canvas.Fill(Paper);
        Paint(c.text, RECT{0, 0, 400, 200}, DT_SINGLELINE);
        // Pixels within 12 of the expected colour.
        EXPECT_GE(CountNear(c.colour, 12), c.atLeast) << testing::PrintToString(std::wstring(c.text));
    }
    // After a closed colour the default colour is back.
    m_canvas.Fill(Paper);
    // An empty colour block leaves no red anywhere and the rest is drawn in black.
    Paint(L"{c #FF0000}{/c}MMMM", RECT{0, 0, 400, 200}, DT_SINGLELINE);
    EXPECT_EQ(0, CountNear(0xFF0000, 60));
    EXPECT_GT(CountNear(0x000000, 12), 10);
}

TEST_F(TextTest, ItalicAndUnderlineChangeTheGlyphs)
{
    Paint(L"MMMMMMMM", RECT{0, 0, 400, 50});
    const RECT plainInk = InkBox();
    // The plain drawing's bytes are kept to compare with the italic one.
    std::vector<BYTE> plain(m_canvas.Bits(), m_canvas.Bits() + 400 * 200 * 4);

    m_canvas.Fill(Paper);
    Paint(L"{i}MMMMMMMM{/i}", RECT{0, 0, 400, 50});
    // Italic must change at least one byte.
    EXPECT_NE(0, memcmp(plain.data(), m_canvas.Bits(), plain.size()));

    // An underline is a row of ink under the text as long as the text.
    m_canvas.Fill(Paper);
    Paint(L"{u}MMMMMMMM{/u}", RECT{0, 0, 400, 50});
    const RECT underlinedInk = InkBox();
    // The underline may add rows below the plain text's ink.
    EXPECT_GE(underlinedInk.bottom, plainInk.bottom);
    int longestRow = 0;
    for (int y = underlinedInk.top; y < underlinedInk.bottom; ++y)
        longestRow = std::max(longestRow, Width(plainInk) - m_canvas.CountDifferent(RECT{plainInk.left, y, plainInk.right, y + 1}, Ink, 100));
    // Some row must be dark across at least 90% of the plain text's width: the underline.
    EXPECT_GE(longestRow, Width(plainInk) * 9 / 10);
}

TEST_F(TextTest, InlineImagesDrawTheirCellAtPixelSize)
{
    struct Case
    {
        // The markup, the expected ink width, and the colour near its top-left corner.
        const wchar_t* text;
        int width;
        DWORD first;
    };
    // strip.png cut into 3 cells of 10 pixels: index 1 is green and 2 is blue (counting from 0),
    // an index of 7 gives the red first cell, and a count of 0 gives the whole 30-pixel strip.
    const Case cases[] = {
        {L"{i strip.png 3 1}", 10, 0x00FF00},
        {L"{i strip.png 3 2}", 10, 0x0000FF},
        {L"{i strip.png 3 7}", 10, 0xFF0000}, // an index beyond the count is the first cell
        {L"{i strip.png 0 -1}", 30, 0xFF0000}, // a count below 1 is 1
        {L"{i strip.png}", 30, 0xFF0000},
        {L"{i file='strip.png'}", 30, 0xFF0000},
        {L"{i res='RENDER_STRIP.PNG' restype='QXIMGRES'}", 30, 0xFF0000},
    };
    // The same widths at 100 and 150: inline images keep their pixel size.
    for (UINT scale : {100u, 150u})
    {
        CHighDpi::SetScale(scale);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.text)) << " at " << scale);
            // Measure and paint must agree on the width, and the image is always 10 high.
            EXPECT_EQ(c.width, Width(Measure(c.text)));
            m_canvas.Fill(Paper);
            Paint(c.text);
            const RECT ink = InkBox();
            EXPECT_EQ(c.width, Width(ink));
            EXPECT_EQ(10, Height(ink));
            // Two pixels inside the ink box lies inside the first drawn cell.
            EXPECT_TRUE(ColorNear(m_canvas.Pixel(ink.left + 2, ink.top + 2), c.first, 2));
        }
    }
    // A missing image takes no room.
    EXPECT_EQ(Width(Measure(L"ab")), Width(Measure(L"a{i nothing.png}b")));
    // An image lower than its line is centred on it.
    m_canvas.Fill(Paper);
    // A 10-pixel image after a 30-pixel glyph: its top row should be near (line height - 10) / 2.
    Paint(L"{f 1}M{/f}{i strip.png 3 1}");
    // The probe column, 5 pixels after the M, lies inside the 10-pixel-wide green cell.
    const RECT line = Measure(L"{f 1}M{/f}");
    int top = -1;
    for (int y = 0; y < 200 && top < 0; ++y)
        if (ColorNear(m_canvas.Pixel(Width(line) + 5, y), 0x00FF00, 2))
            top = y;
    EXPECT_NEAR((Height(line) - 10) / 2, top, 1);
}

TEST_F(TextTest, LinksReportTheirRectanglesAndTexts)
{
    // count goes in as the room in the arrays (4) and comes back as the number of links found.
    RECT links[4] = {};
    CUiString texts[4];
    int count = 4;
    RECT rc = {0, 0, 400, 200};
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, L"x {a first}one{/a} y {a second}two{/a}", Ink, links,
                                texts, count, 0);
    ASSERT_EQ(2, count);
    EXPECT_STREQ(L"first", texts[0]);
    EXPECT_STREQ(L"second", texts[1]);
    // Both links lie on one line, the first to the left of the second.
    EXPECT_LT(links[0].right, links[1].left);
    EXPECT_EQ(links[0].top, links[1].top);
    EXPECT_EQ(links[0].bottom, links[1].bottom);
    EXPECT_GT(Width(links[0]), 5);
    // The link's text is drawn inside its rectangle in the link colour.
    EXPECT_GT(CountNear(0x0000FF, 12, links[0]), 3);
    EXPECT_EQ(0, CountNear(0x0000FF, 60, RECT{0, 0, links[0].left, 200}));

    // With the mouse over the first link it is drawn in the hover colour.
    LRESULT result = 0;
    // A mouse move to the first link's centre, sent through the manager, which must record the
    // position before the redraw.
    const POINT centre = {(links[0].left + links[0].right) / 2, (links[0].top + links[0].bottom) / 2};
    Manager()->MessageHandler(WM_MOUSEMOVE, 0, MAKELPARAM(centre.x, centre.y), result);
    ASSERT_EQ(centre.x, Manager()->GetMousePos().x);
    m_canvas.Fill(Paper);
    // count was set to 2 by the last call; it must be the room again.
    count = 4;
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, L"x {a first}one{/a} y {a second}two{/a}", Ink, links,
                                texts, count, 0);
    // Only the hovered link turns 0xD3215F; the other stays blue.
    EXPECT_GT(CountNear(0xD3215F, 20, links[0]), 3);
    EXPECT_EQ(0, CountNear(0xD3215F, 20, links[1]));
    EXPECT_GT(CountNear(0x0000FF, 12, links[1]), 3);
}

TEST_F(TextTest, AWrappedLinkGivesOneRectanglePerLineWithTheSameText)
{
    const wchar_t* text = L"{a target}aaaa bbbb cccc dddd eeee ffff{/a} end";
    RECT links[8] = {};
    CUiString texts[8];
    int count = 8;
    // 70 pixels wide, so the link wraps over several lines.
    RECT rc = {0, 0, 70, 200};
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, text, Ink, links, texts, count, DT_WORDBREAK);
    ASSERT_GE(count, 2);
    for (int i = 0; i < count; ++i)
    {
        // Each piece carries the link's text, stays inside the width, and starts on the row where
        // the previous one ends.
        EXPECT_STREQ(L"target", texts[i]) << i;
        EXPECT_LE(links[i].right, 70) << i;
        if (i > 0)
        {
            EXPECT_EQ(links[i - 1].bottom, links[i].top) << i;
        }
    }
    // Measuring finds the same rectangles.
    RECT measured[8] = {};
    int measuredCount = 8;
    RECT calc = {0, 0, 70, 200};
    // Measuring with DT_CALCRECT must give the same pieces, in the same order.
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), calc, text, Ink, measured, texts, measuredCount,
                                DT_WORDBREAK | DT_CALCRECT);
    ASSERT_EQ(count, measuredCount);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(EqualRect(&links[i], &measured[i])) << i;

    // Room for one link: one rectangle, and the slots after it are never written.
    RECT few[3] = {{1, 1, 1, 1}, {7, 7, 7, 7}, {9, 9, 9, 9}};
    // Slot 0 is written, slots 1 and 2 must keep these values.
    CUiString fewTexts[3] = {L"", L"keep", L"keep too"};
    int capacity = 1;
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, text, Ink, few, fewTexts, capacity, DT_WORDBREAK);
    // With room for 1 the count stays 1, though the link has more pieces.
    EXPECT_EQ(1, capacity);
    EXPECT_STREQ(L"target", fewTexts[0]);
    EXPECT_STREQ(L"keep", fewTexts[1]);
    EXPECT_STREQ(L"keep too", fewTexts[2]);
    const RECT sentinel = {7, 7, 7, 7};
    EXPECT_TRUE(EqualRect(&few[1], &sentinel));

    // No arrays: nothing is recorded, and the count says so.
    int none = 5;
    // With null arrays the count is set to 0.
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, text, Ink, nullptr, nullptr, none, DT_WORDBREAK);
    EXPECT_EQ(0, none);
}

TEST_F(TextTest, WrapsAtTheRightEdgeAndMeasuresNoWiderThanTheRectangle)
{
    const wchar_t* text = L"The quick brown fox jumps over the lazy dog and keeps running far away";
    const RECT oneLine = Measure(text, DT_SINGLELINE);
    // The rectangle starts at 20, yet the measured right edge must still stay within 120.
    const RECT wrapped = Measure(text, DT_WORDBREAK, RECT{20, 10, 120, 200});
    EXPECT_LE(wrapped.right, 120);
    EXPECT_GT(Height(wrapped), 3 * Height(oneLine));
    // With no style and the 9999-wide default, the text stays on one line as wide as the
    // single-line one.
    const RECT unbounded = Measure(text, 0);
    EXPECT_EQ(Width(oneLine), Width(unbounded));

    Paint(text, RECT{20, 10, 120, 200}, DT_WORDBREAK);
    const RECT ink = InkBox();
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 120);
    EXPECT_GT(Height(ink), 3 * Height(oneLine) - 10);
    // Word break keeps words whole: each line of this rectangle holds one "quick".
    const RECT narrow = Measure(L"quick quick quick", DT_WORDBREAK, RECT{0, 0, Width(Measure(L"quick q")), 200});
    // The rectangle fits one quick and a space but not a second quick, so each word takes a line:
    // three lines, each no wider than quick plus a space.
    EXPECT_EQ(3 * Height(Measure(L"quick")), Height(narrow));
    EXPECT_LE(Width(narrow), Width(Measure(L"quick ")));
}

TEST_F(TextTest, AlignmentMovesTheText)
{
    const RECT rc = {0, 0, 300, 60};
    RECT centred = rc;
    int links = 0;
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), centred, L"Centred {b}text{/b}", Ink, nullptr, nullptr, links,
                                DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT ink = InkBox();
    // Centred: left and right margins within 4 pixels of each other, top and bottom within 5.
    EXPECT_NEAR(ink.left, 300 - ink.right, 4);
    EXPECT_NEAR(ink.top, 60 - ink.bottom, 5);
    // The moved rectangle is handed back.
    EXPECT_GT(centred.left, 0);
    // The rectangle is moved to where the centred text went.
    EXPECT_LT(centred.right, 300);

    m_canvas.Fill(Paper);
    RECT right = rc;
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), right, L"Right", Ink, nullptr, nullptr, links,
                                DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    ink = InkBox();
    // Right-aligned within 3 of the edge and drawn in the lower half of the 60-pixel height.
    EXPECT_NEAR(300, ink.right, 3);
    EXPECT_GT(ink.top, 30);

    // Multi-line centring centres each line by itself.
    m_canvas.Fill(Paper);
    // Two lines, ten Ms and two Ms, each centred on 150 alone, so the short line starts well to
    // the right of the long one.
    RECT lines = rc;
    lines.bottom = 200;
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), lines, L"MMMMMMMMMM{n}MM", Ink, nullptr, nullptr, links,
                                DT_CENTER);
    const int lineHeight = Height(Measure(L"M"));
    const RECT first = InkBox(RECT{0, 0, 300, lineHeight});
    const RECT second = InkBox(RECT{0, lineHeight, 300, 2 * lineHeight});
    // Runs are placed by their measured width, which some fonts draw a little narrower than measured.
    EXPECT_NEAR(150, (first.left + first.right) / 2, Width(first) / 8 + 3);
    EXPECT_NEAR(150, (second.left + second.right) / 2, Width(second) / 8 + 3);
    EXPECT_GT(second.left, first.left + 10);
}

TEST_F(TextTest, EllipsisEndsACutRun)
{
    const wchar_t* text = L"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    const RECT rc = {0, 0, 150, 40};
    // Without an ellipsis the 36 Ms are clipped.
    Paint(text, rc, DT_SINGLELINE);
    const RECT cut = InkBox();
    m_canvas.Fill(Paper);
    Paint(text, rc, DT_SINGLELINE | DT_END_ELLIPSIS);
    const RECT ellipsis = InkBox();
    ASSERT_GT(Width(ellipsis), 10);
    // The last few columns of ink are dots: none in the upper half of the glyphs.
    const int middle = (ellipsis.top + ellipsis.bottom) / 2;
    // The last 4 ink columns hold nothing above the middle but something below it, as dots do; Ms
    // on the left reach above the middle.
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{ellipsis.right - 4, ellipsis.top, ellipsis.right, middle}, Paper, 40));
    EXPECT_GT(m_canvas.CountDifferent(RECT{ellipsis.right - 4, middle, ellipsis.right, ellipsis.bottom}, Paper, 40), 0);
    // Without it the glyphs reach the top there.
    EXPECT_GT(m_canvas.CountDifferent(RECT{ellipsis.left, ellipsis.top, ellipsis.left + 8, middle}, Paper, 40), 0);
    // The clipped run stays within the 150-pixel rectangle.
    EXPECT_LE(cut.right, 150);
}

TEST_F(TextTest, EmptyRectanglesAndNullArgumentsDrawNothing)
{
    RECT links[2] = {};
    CUiString texts[2];
    int count = 2;
    // A zero-width rectangle draws nothing and leaves count at 2, unlike null arrays, which set it
    // to 0.
    RECT empty = {10, 10, 10, 50};
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), empty, L"{a x}link{/a}", Ink, links, texts, count, 0);
    EXPECT_EQ(2, count);
    RECT rc = {0, 0, 100, 50};
    // A null text or a null manager draws nothing and leaves count unchanged.
    CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, nullptr, Ink, links, texts, count, 0);
    CRenderEngine::DrawHtmlText(m_canvas.DC(), nullptr, rc, L"x", Ink, links, texts, count, 0);
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{0, 0, 400, 200}, Paper));
    // An empty text measures one empty line at the rectangle's left.
    const RECT measured = Measure(L"", 0, RECT{30, 0, 100, 50});
    // An empty text measures to a rectangle whose right edge is its left edge, 30.
    EXPECT_EQ(30, measured.right);
}

TEST_F(TextTest, LongTextsDrawAndMeasure)
{
    std::wstring plain;
    std::wstring marked;
    // A plain text of exactly 10000 characters, and a copy whose 20-character runs alternate
    // between a colour block and a bold block.
    while (plain.size() < 10000)
        plain += L"lorem ipsum dolor ";
    plain.resize(10000);
    for (size_t i = 0; i < plain.size(); i += 20)
        marked += (i % 40 ? L"{b}" : L"{c #336699}") + plain.substr(i, 20) + (i % 40 ? L"{/b}" : L"{/c}");
    for (const std::wstring* text : {&plain, &marked})
    {
        const RECT measured = Measure(text->c_str(), DT_WORDBREAK, RECT{0, 0, 400, 200});
        // The measure grows past 1000 pixels high although the rectangle is 200 high, and never
        // wider than 400.
        EXPECT_GT(Height(measured), 1000);
        EXPECT_LE(measured.right, 400);
        m_canvas.Fill(Paper);
        Paint(text->c_str(), RECT{0, 0, 400, 200}, DT_WORDBREAK);
        // Drawing fills more than 150 of the 200 rows; on one line with an ellipsis the ink stays
        // inside 400.
        EXPECT_GT(Height(InkBox()), 150);
        m_canvas.Fill(Paper);
        Paint(text->c_str(), RECT{0, 0, 400, 200}, DT_SINGLELINE | DT_END_ELLIPSIS);
        EXPECT_LE(InkBox().right, 400);
    }
}

// Text at the very end of a readable page, with nothing readable after it: reading one character past
// the terminator faults.
class CGuardedText
{
public:
    // The text is copied so that its terminator ends right at a page boundary, with an
    // inaccessible page after it.
    explicit CGuardedText(const std::wstring& text)
    {
        SYSTEM_INFO info = {};
        GetSystemInfo(&info);
        // The terminator is counted; with 4096-byte pages a 10-character text takes 22 bytes, so
        // pages is 1, 8192 bytes are reserved, page 2 is made inaccessible and the text starts at
        // offset 4074.
        const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        const size_t pages = (bytes + info.dwPageSize - 1) / info.dwPageSize;
        m_size = (pages + 1) * info.dwPageSize;
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(m_base + pages * info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old);
        m_text = reinterpret_cast<wchar_t*>(m_base + pages * info.dwPageSize - bytes);
        memcpy(m_text, text.c_str(), bytes);
    }
    // MEM_RELEASE needs size 0 and the base address, and frees the whole reservation, guard page
    // included.
    ~CGuardedText() { VirtualFree(m_base, 0, MEM_RELEASE); }
    const wchar_t* Text() const { return m_text; }

private:
    BYTE* m_base = nullptr;
    size_t m_size = 0;
    wchar_t* m_text = nullptr;
};

TEST_F(TextTest, UnterminatedAndHostileMarkupStaysInsideTheText)
{
    const std::wstring longFace(300, L'F');
    // Markup cut off at every point inside a tag, huge, negative and overlong numbers, and
    // repeated or unmatched tags.
    const std::vector<std::wstring> texts = {
        L"{", L"<", L"{b", L"<b", L"{c", L"{c ", L"{c #", L"{c #FFFFFFFFFFFFFFFFFF}x", L"{f", L"{f 1", L"{f Tahoma",
        L"{f Tahoma 12 bold", L"{f " + longFace + L" 12}x{/f}", L"{i", L"{i x", L"{i strip.png 3", L"{i strip.png 3 1",
        L"{i file='strip.png", L"{i file='strip.png' res='", L"{a", L"{a link", L"{a link}x", L"{/", L"{/a", L"{/a}{/b}{/c}{/f}{/i}{/p}{/s}{/u}",
        L"{r}", L"{r}{/", L"{r}{/r", L"{r}x{/r", L"{p", L"{p 5", L"{p 99999}x", L"{x", L"{x 99999999999}x", L"{x -500}x",
        L"{y", L"{y -100}x", L"{y 99999}x", L"<{", L"{<", L"<{>", L"{{{{{{{{{{", L"}}}}}}>>>>", L"{s}{s}{s}", L"{n}{n}{n}",
        L"{a}{a}{a}{a}{a}{a}{a}{a}{a}{a}x", L"{b}{b}{b}{i}{u}x", L"{i strip.png 9999999999 -9999999999}",
        L"x\n\n\ny", L"{p 10}{p 20}{p 30}x", L"{c #12}{c #34}{c #56}", L"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM{",
        L"{i " + std::wstring(5000, L'n') + L"}", L"{f 12345}x", L"{f -1}x", L"{x}{y}{p}{/p}{/p}{/p}",
    };
    for (const std::wstring& text : texts)
    {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 60)));
        // Any read past the terminator hits the inaccessible page and faults the test.
        const CGuardedText guarded(text);
        // Each text is drawn and measured with no style, with word break, and on one centred line
        // with an ellipsis.
        for (UINT style : {0u, UINT(DT_WORDBREAK), UINT(DT_SINGLELINE | DT_END_ELLIPSIS | DT_CENTER | DT_VCENTER)})
        {
            RECT links[4] = {};
            CUiString linkTexts[4];
            int count = 4;
            RECT rc = {0, 0, 120, 60};
            CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), rc, guarded.Text(), Ink, links, linkTexts, count, style);
            // Never more links than there was room for; count is reset for the measure call.
            EXPECT_LE(count, 4);
            count = 4;
            RECT calc = {0, 0, 120, 60};
            CRenderEngine::DrawHtmlText(m_canvas.DC(), Manager(), calc, guarded.Text(), Ink, links, linkTexts, count,
                                        style | DT_CALCRECT);
            // The measure must stay within the 120-pixel width whatever the markup.
            EXPECT_LE(calc.right, 120);
        }
    }
}

} // namespace
