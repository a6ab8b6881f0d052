// Marked-up text: tags in braces or angle brackets switch fonts, colours, links, raw text, selection
// and paragraphs, and place inline images. Each line is walked twice when drawing: once to measure it
// (so that its height is known) and once to draw it from the state saved at its start.

#include "uitoolkit/core/RenderEngine.h"

#include "platform/atl/GdiHandles.h"
#include "support/Log.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/ImageStringReader.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/RenderTextRuns.h"

#include <algorithm>
#include <vector>

namespace UiKit
{

namespace
{

// Keeps the red, green and blue bytes of 0xAARRGGBB and drops alpha, so 0xFFFF8000 becomes
// RGB(255, 128, 0).
COLORREF GdiColor(DWORD color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

bool IsOpenBracket(wchar_t c)
{
    return c == L'<' || c == L'{';
}

bool IsCloseBracket(wchar_t c)
{
    return c == L'>' || c == L'}';
}

bool IsBlankOrControl(wchar_t c)
{
    // The terminator (0) is excluded, so a skip over blanks always stops at the end of the text.
    return c > 0 && c <= L' ';
}

bool IsLatinLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// "<b>", "{b}", "<a target>": an open bracket, a lower-case letter, then a blank or a close bracket.
bool IsOpeningTag(LPCWSTR p)
{
    // Only one-letter tags count as tags. "{b}" and "{a target}" qualify, while "{bold}" fails on
    // 'o' and is drawn as text. The && chain stops at a terminator in p[1], so p[2] is not read
    // then.
    return IsOpenBracket(p[0]) && p[1] >= L'a' && p[1] <= L'z' && (p[2] == L' ' || IsCloseBracket(p[2]));
}

bool IsClosingTag(LPCWSTR p)
{
    // Any open bracket followed by '/' is taken as a closing tag. ClosingTag reads the tag's
    // letter from p[2].
    return IsOpenBracket(p[0]) && p[1] == L'/';
}

// "<{>", "<}>" (a brace) and "{<}", "{>}" (an angle bracket): the character drawn, or 0.
wchar_t EscapedCharacter(LPCWSTR p)
{
    // Each escape is three characters long, and Escape skips exactly three.
    if (p[0] == L'<' && (p[1] == L'{' || p[1] == L'}') && p[2] == L'>')
        return p[1];
    if (p[0] == L'{' && (p[1] == L'<' || p[1] == L'>') && p[2] == L'}')
        return p[1];
    return 0;
}

bool IsRawEnd(LPCWSTR p)
{
    // "{/r}", "</r>" and mixed forms such as "{/r>" all end raw text. TextRun skips their four
    // characters.
    return IsOpenBracket(p[0]) && p[1] == L'/' && p[2] == L'r' && IsCloseBracket(p[3]);
}

// Past the next close bracket, or at the terminator.
LPCWSTR SkipTag(LPCWSTR p)
{
    // An unclosed tag therefore consumes the rest of the text, and the walk ends there.
    while (*p && !IsCloseBracket(*p))
        ++p;
    return *p ? p + 1 : p;
}

void SkipBlanks(LPCWSTR& p)
{
    while (IsBlankOrControl(*p))
        ++p;
}

// A decimal number with an optional sign; `p` moves past it. 0 when there is none.
long ReadDecimal(LPCWSTR& p)
{
    SkipBlanks(p);
    LPWSTR end = nullptr;
    // When no digits follow, wcstol leaves end at p, so p stays just past the blanks and the
    // result is 0.
    const long value = wcstol(p, &end, 10);
    p = end;
    return value;
}

// The tag's argument: from p up to the next close bracket (not included).
CUiString TagArgument(LPCWSTR p)
{
    // An argument with no close bracket runs to the end of the text.
    LPCWSTR end = p;
    while (*end && !IsCloseBracket(*end))
        ++end;
    return CUiString(p, static_cast<int>(end - p));
}

// What the walk restores when the drawing pass of a line starts again at the line's beginning.
struct TLineState
{
    // text is the position the drawing pass returns to. The vectors are copied whole on every save
    // and restore.
    LPCWSTR text = nullptr;
    std::vector<TFontInfo*> fonts;
    std::vector<DWORD> colors;
    std::vector<int> paragraphs;
    bool raw = false;
    bool selected = false;
    bool inLink = false;
    int linkIndex = 0;
};

// When measuring (DT_CALCRECT), walks the text once per line. When drawing, walks each line twice:
// a measuring pass finds the line's height and link rectangles, then a drawing pass restarts from
// the TLineState saved at the line's start and draws against that height. m_rc is the caller's
// rectangle and is written back when measuring.
class CMarkupPainter
{
public:
    CMarkupPainter(HDC hDC, CPaintManagerUI* manager, RECT& rc, DWORD defaultColor, RECT* links, CUiString* linkTexts,
                   int capacity, UINT style);
    // Walks the text; returns the number of link rectangles filled.
    int Run(LPCWSTR text);

private:
    // ----- state -----
    TFontInfo* Font() const { return m_state.fonts.empty() ? m_defaultFont : m_state.fonts.back(); }
    // An empty stack means the caller's default colour, so an extra closing tag falls back to it.
    DWORD Color() const { return m_state.colors.empty() ? m_defaultColor : m_state.colors.back(); }
    int ParagraphExtra() const { return m_state.paragraphs.empty() ? 0 : m_state.paragraphs.back(); }
    int FontLineHeight(const TFontInfo* font) const
    {
        // A paragraph's extra pixels are added to every line height inside the {p} tag.
        return font->tm.tmHeight + font->tm.tmExternalLeading + ParagraphExtra();
    }
    void SelectFont(TFontInfo* font) { SelectObject(m_hDC, font->hFont); }
    void PushFont(TFontInfo* font);
    void PopFont();
    void PushColor(DWORD color);
    void PopColor();
    void ApplySelection();
    TFontInfo* FontVariant(const TFontInfo* base, bool bold, bool underline, bool italic);
    TFontInfo* FontByDescription(LPCWSTR face, int size, bool bold, bool underline, bool italic);
    // m_draw is false for a DT_CALCRECT call. m_lineDraw is true only on the second pass of a
    // line.
    bool Drawing() const { return m_draw && m_lineDraw; }
    int TextY(const TFontInfo* font) const
    {
        // Places the font's cell so that it ends at the bottom of the line. With line height 24,
        // tmHeight 16 and no leading, the text top is 8 pixels below the line top.
        return m_pt.y + m_cyLineHeight - font->tm.tmExternalLeading - font->tm.tmHeight;
    }

    // ----- elements -----
    void OpeningTag();
    void ClosingTag();
    void Escape(wchar_t character);
    void Blank();
    void TextRun();
    void InlineImage(LPCWSTR tagStart, LPCWSTR argument);
    void LinkStart(LPCWSTR argument);
    void LinkEnd();
    void FontTag(LPCWSTR argument);
    void ParagraphStart(LPCWSTR argument);

    // ----- lines -----
    bool LineEndDue() const;
    // Ends the line; false when the walk is over.
    bool EndLine();
    void FinishMeasuredLine();
    void SaveLineStart();
    void RestoreLineStart();
    void ResetLineHeight() { m_cyLine = FontLineHeight(Font()); }
    int MeasureWidth(LPCWSTR text, int length);
    // Characters of the run starting at `start`, at most `limit`.
    int RunLength(LPCWSTR start, int limit) const;
    // How many of `length` characters fit into `available` pixels; -1 when prefixes must be measured.
    int FitCount(LPCWSTR text, int length, int available);

    HDC m_hDC;
    CPaintManagerUI* m_manager;
    RECT& m_rc;
    DWORD m_defaultColor;
    // Link rectangles are read on entry to find the hovered link and written during measuring
    // passes. m_capacity bounds every index into this array and into m_linkTexts.
    RECT* m_links;
    CUiString* m_linkTexts;
    int m_capacity;
    UINT m_style;
    bool m_draw;
    bool m_singleLine;
    TFontInfo* m_defaultFont;

    // Current read position in the text.
    LPCWSTR m_p = nullptr;
    TLineState m_state;     // fonts, colours, paragraphs, raw, selected, link state; text unused
    TLineState m_lineStart; // the same at the start of the current line, text included
    // Pen position in pixels: x grows along the line, and y is the top of the current line.
    POINT m_pt = {};
    // Where the current link's rectangle begins. It moves to the line start when a link continues
    // onto the next line.
    POINT m_linkStart = {};
    // Height of the current line so far, grown by fonts, images and paragraphs, or set outright by
    // {y}.
    int m_cyLine = 0;
    int m_cyLineHeight = 0; // the line's height found by its measuring pass
    // Rightmost x reached, used for the measured width.
    int m_cxMaxWidth = 0;
    int m_cyMinHeight = 0; // lowest inline image bottom
    // Index of the link under the mouse, or -1 when there is none.
    int m_hoverLink = -1;
    bool m_lineDraw = false; // this pass of the line draws
    bool m_lineEnd = false;  // a tag or a run ended the line
};

// A negative capacity is taken as 0. The hovered link is the first rectangle in the links array on
// entry that contains the mouse.
CMarkupPainter::CMarkupPainter(HDC hDC, CPaintManagerUI* manager, RECT& rc, DWORD defaultColor, RECT* links,
                               CUiString* linkTexts, int capacity, UINT style)
    : m_hDC(hDC), m_manager(manager), m_rc(rc), m_defaultColor(defaultColor), m_links(links),
      m_linkTexts(linkTexts), m_capacity(std::max(capacity, 0)), m_style(style),
      m_draw((style & DT_CALCRECT) == 0), m_singleLine((style & DT_SINGLELINE) != 0),
      m_defaultFont(manager->GetDefaultFontInfo())
{
    if (m_links)
    {
        const POINT mouse = m_manager->GetMousePos();
        for (int i = 0; i < m_capacity; ++i)
        {
            if (PtInRect(&m_links[i], mouse))
            {
                m_hoverLink = i;
                break;
            }
        }
    }
}

int CMarkupPainter::Run(LPCWSTR text)
{
    m_p = text;
    m_pt = POINT{m_rc.left, m_rc.top};
    m_cxMaxWidth = m_rc.left;
    m_linkStart = m_pt;
    SelectFont(Font());
    SetBkMode(m_hDC, TRANSPARENT);
    SetTextColor(m_hDC, GdiColor(m_defaultColor));
    // Selected text uses OPAQUE mode with this background colour; all other text is drawn
    // transparent.
    SetBkColor(m_hDC, GdiColor(m_manager->GetDefaultSelectedBkColor()));
    ResetLineHeight();
    // The first line's state is saved before any tag is read, so its drawing pass starts from the
    // defaults.
    SaveLineStart();
    for (;;)
    {
        // Line ends are handled before any element, so nothing is started once the pen has reached
        // the right edge.
        if (LineEndDue())
        {
            if (!EndLine())
                break;
            continue;
        }
        // In raw mode every character, brackets included, goes to TextRun until the raw end tag.
        if (!m_state.raw && IsOpeningTag(m_p))
            OpeningTag();
        else if (!m_state.raw && EscapedCharacter(m_p))
            Escape(EscapedCharacter(m_p));
        else if (!m_state.raw && IsClosingTag(m_p))
            ClosingTag();
        else if (!m_state.raw && *m_p == L' ')
            Blank();
        else
            TextRun();
    }
    // Measuring writes the size back. bottom covers the last line and the lowest inline image;
    // right is the widest x reached, but never more than the given rc.right.
    if (!m_draw)
    {
        m_rc.bottom = std::max(m_cyMinHeight, static_cast<int>(m_pt.y + m_cyLine));
        m_rc.right = std::min(m_rc.right, static_cast<LONG>(m_cxMaxWidth));
    }
    return m_links ? std::min(m_state.linkIndex, m_capacity) : 0;
}

// ----- lines -----

bool CMarkupPainter::LineEndDue() const
{
    // Reaching the right edge ends the line even with no character pending; this is how wrapping
    // begins.
    return *m_p == L'\0' || *m_p == L'\n' || m_pt.x >= m_rc.right || m_lineEnd;
}

// Trace for drawing "ab\ncd". The measuring pass of "ab" ends here with m_lineDraw false;
// FinishMeasuredLine stores the line's height, m_lineDraw flips, and the walk rewinds to 'a'. The
// drawing pass of "ab" then ends here again, m_lineDraw flips back, y moves down one line, and the
// start of "cd" is saved. When only measuring, every line takes the second path directly.
bool CMarkupPainter::EndLine()
{
    const bool atEnd = *m_p == L'\0';
    // The newline is consumed here, but a rewind to the line start reads it again on the drawing
    // pass.
    if (*m_p == L'\n')
        ++m_p;
    m_lineEnd = false;
    if (!m_lineDraw)
        FinishMeasuredLine();
    else if (m_state.inLink)
        ++m_state.linkIndex; // the wrapped link's second rectangle, as the measuring pass counted it
    // The walk may stop only after a line's last pass: the drawing pass when drawing, or the only
    // pass when measuring. DT_SINGLELINE stops the walk after the first line.
    const bool lastPassOfLine = !m_draw || m_lineDraw;
    if (lastPassOfLine && (atEnd || m_singleLine))
        return false;
    if (m_draw)
        m_lineDraw = !m_lineDraw;
    m_pt.x = m_rc.left;
    if (m_lineDraw)
    {
        RestoreLineStart();
        ResetLineHeight();
        return true;
    }
    m_pt.y += m_cyLine;
    // Drawing stops once the next line would start below rc. Measuring continues so that the full
    // height is found.
    if (m_draw && m_pt.y > m_rc.bottom)
        return false;
    m_linkStart = m_pt;
    ResetLineHeight();
    SaveLineStart();
    return true;
}

void CMarkupPainter::FinishMeasuredLine()
{
    if (m_state.inLink && m_state.linkIndex < m_capacity)
    {
        // The link goes on in the next line: this line's part gets a rectangle, the next slot the text.
        const int index = m_state.linkIndex;
        if (m_links)
            SetRect(&m_links[index], m_linkStart.x, m_linkStart.y, std::min(m_pt.x, m_rc.right),
                    m_pt.y + m_cyLine);
        if (m_linkTexts && index + 1 < m_capacity)
            m_linkTexts[index + 1] = m_linkTexts[index];
    }
    if (m_state.inLink)
        ++m_state.linkIndex;
    // Every link that started on this line gets the line's final bottom. A taller font or image
    // later in the line can grow the line after the link's rectangle was set.
    if (m_links)
    {
        const int end = std::min(m_state.linkIndex, m_capacity);
        for (int i = m_lineStart.linkIndex; i < end; ++i)
            m_links[i].bottom = m_pt.y + m_cyLine;
    }
    // Kept for the drawing pass, which places text and images against this height.
    m_cyLineHeight = m_cyLine;
    if (m_draw)
    {
        // The drawing pass walks the same links again, so their numbering restarts from the line's
        // start.
        m_state.linkIndex = m_lineStart.linkIndex;
        m_state.inLink = m_lineStart.inLink;
    }
}

void CMarkupPainter::SaveLineStart()
{
    // Copies the stacks and flags, then records where the line's text begins.
    m_lineStart = m_state;
    m_lineStart.text = m_p;
}

void CMarkupPainter::RestoreLineStart()
{
    // Besides the state, the DC's font, text colour and background mode are set again. They still
    // hold whatever the end of the measuring pass selected.
    m_state = m_lineStart;
    m_p = m_lineStart.text;
    SelectFont(Font());
    SetTextColor(m_hDC, GdiColor(Color()));
    ApplySelection();
}

// ----- fonts and colours -----

void CMarkupPainter::PushFont(TFontInfo* font)
{
    // A null font from a failed lookup pushes the default font instead, so every push still has a
    // matching pop.
    if (!font)
        font = m_defaultFont;
    m_state.fonts.push_back(font);
    SelectFont(font);
    // Line height only grows here, so a larger font anywhere on a line raises the whole line.
    m_cyLine = std::max(m_cyLine, FontLineHeight(font));
}

void CMarkupPainter::PopFont()
{
    const TFontInfo* left = Font();
    if (!m_state.fonts.empty())
        m_state.fonts.pop_back();
    TFontInfo* font = Font();
    if (left->tm.tmItalic && !font->tm.tmItalic)
    {
        // The italic text leans over its advance; give its last letter room (never take room away).
        ABC abc = {};
        // The space's ABC widths come from the italic font, because the outer font is selected
        // only afterwards.
        if (GetCharABCWidthsW(m_hDC, L' ', L' ', &abc) && abc.abcC > 0)
            m_pt.x += abc.abcC / 2;
    }
    SelectFont(font);
    m_cyLine = std::max(m_cyLine, FontLineHeight(font));
}

void CMarkupPainter::PushColor(DWORD color)
{
    m_state.colors.push_back(color);
    SetTextColor(m_hDC, GdiColor(color));
}

void CMarkupPainter::PopColor()
{
    if (!m_state.colors.empty())
        m_state.colors.pop_back();
    // With an empty stack, the default colour is used again.
    SetTextColor(m_hDC, GdiColor(Color()));
}

void CMarkupPainter::ApplySelection()
{
    // OPAQUE fills the area behind each string with the background colour that Run set.
    SetBkMode(m_hDC, m_state.selected ? OPAQUE : TRANSPARENT);
}

TFontInfo* CMarkupPainter::FontByDescription(LPCWSTR face, int size, bool bold, bool underline, bool italic)
{
    // A font matching the description is reused if one exists; otherwise one is added. If adding
    // fails, the default font is used.
    HFONT font = m_manager->GetFont(face, size, bold, underline, italic, true);
    if (!font)
        font = m_manager->AddFont(face, size, bold, underline, italic, true);
    return font ? m_manager->GetFontInfo(font) : m_defaultFont;
}

TFontInfo* CMarkupPainter::FontVariant(const TFontInfo* base, bool bold, bool underline, bool italic)
{
    return FontByDescription(base->sFontName, base->iSize, bold, underline, italic);
}

// ----- elements -----

void CMarkupPainter::OpeningTag()
{
    // The tag is skipped before it is handled, so handlers read the argument through their own
    // pointer, and InlineImage can rewind m_p.
    const LPCWSTR tagStart = m_p;
    const wchar_t letter = m_p[1];
    LPCWSTR argument = m_p + 2;
    SkipBlanks(argument);
    m_p = SkipTag(m_p);
    // The font in force before the tag, from which the bold, italic and underline variants are
    // derived.
    const TFontInfo* font = Font();
    switch (letter)
    {
    case L'a':
        LinkStart(argument);
        break;
    case L'b':
        // An already bold font is pushed again unchanged, so the closing tag's pop stays balanced.
        // Italic and underline work the same way.
        PushFont(font->bBold ? Font() : FontVariant(font, true, font->bUnderline, font->bItalic));
        break;
    case L'c':
        PushColor(ParseColor(TagArgument(argument)));
        break;
    case L'f':
        FontTag(argument);
        break;
    case L'i':
        // "{i}" with nothing after the letter means italic; "{i name}" places an image.
        if (IsCloseBracket(*argument))
            PushFont(font->bItalic ? Font() : FontVariant(font, font->bBold, font->bUnderline, true));
        else
            InlineImage(tagStart, argument);
        break;
    case L'n':
        // Ignored in single-line mode, where all text stays on one line.
        if (!m_singleLine)
            m_lineEnd = true;
        break;
    case L'p':
        ParagraphStart(argument);
        break;
    case L'r':
        m_state.raw = true;
        break;
    case L's':
        m_state.selected = !m_state.selected;
        ApplySelection();
        break;
    case L'u':
        PushFont(font->bUnderline ? Font() : FontVariant(font, font->bBold, true, font->bItalic));
        break;
    case L'x':
        // Moves the pen by the argument in unscaled pixels; "{x -5}" moves it left.
        m_pt.x += ReadDecimal(argument);
        break;
    case L'y':
        // Replaces the line height with the DPI-scaled argument, which may be smaller than the
        // current fonts need.
        m_cyLine = CHighDpi::ToPixel(static_cast<int>(ReadDecimal(argument)));
        break;
    // Unknown letters draw nothing: the tag is skipped and ignored.
    default:
        break;
    }
}

void CMarkupPainter::ClosingTag()
{
    // In "{/b}", p[0] is the bracket, p[1] is '/' and p[2] is the letter.
    const wchar_t letter = m_p[2];
    m_p = SkipTag(m_p);
    switch (letter)
    {
    case L'a':
        LinkEnd();
        break;
    case L'b':
    // "{/f}" pops a font like the style tags do, since FontTag pushes one.
    case L'f':
    case L'i':
    case L'u':
        PopFont();
        break;
    case L'c':
        PopColor();
        break;
    case L'p':
        // If text stands on the line before the paragraph's end, the next text starts on a new
        // line.
        if (m_pt.x > m_rc.left)
            m_lineEnd = true;
        if (!m_state.paragraphs.empty())
            m_state.paragraphs.pop_back();
        break;
    case L'r':
        m_state.raw = false;
        break;
    case L's':
        // Toggles just like the opening tag, so "{/s}" flips the selection rather than clearing
        // it.
        m_state.selected = !m_state.selected;
        ApplySelection();
        break;
    default:
        break;
    }
}

void CMarkupPainter::LinkStart(LPCWSTR argument)
{
    const int index = m_state.linkIndex;
    // The target is stored on both passes with the same value. The rectangle itself is written in
    // LinkEnd.
    if (m_linkTexts && index < m_capacity)
        m_linkTexts[index] = TagArgument(argument);
    m_linkStart = m_pt;
    m_state.inLink = true;
    // A hovered link gets the hover colour and is underlined. Other links are underlined only if
    // the font already is.
    const bool hovered = index == m_hoverLink;
    PushColor(hovered ? m_manager->GetDefaultLinkHoverFontColor() : m_manager->GetDefaultLinkFontColor());
    const TFontInfo* font = Font();
    // One colour and one font are always pushed, matching the two pops in LinkEnd.
    PushFont(font->bUnderline ? Font() : FontVariant(font, font->bBold, hovered, font->bItalic));
}

void CMarkupPainter::LinkEnd()
{
    if (m_state.inLink)
    {
        const int index = m_state.linkIndex;
        // Only the measuring pass records rectangles; the drawing pass just keeps the index in
        // step. For example, a link running from x=40 to x=90 on a 20-pixel line at y=0 gets {40,
        // 0, 90, 20}.
        if (!m_lineDraw && m_links && index < m_capacity)
            SetRect(&m_links[index], m_linkStart.x, m_linkStart.y, std::min(m_pt.x, m_rc.right),
                    m_pt.y + m_cyLine);
        ++m_state.linkIndex;
        m_state.inLink = false;
    }
    // Both pops happen even when no link is open.
    PopColor();
    PopFont();
}

void CMarkupPainter::FontTag(LPCWSTR argument)
{
    // "{f 2}" selects the manager's font number 2.
    if (*argument >= L'0' && *argument <= L'9')
    {
        LPCWSTR p = argument;
        PushFont(m_manager->GetFontInfo(static_cast<int>(ReadDecimal(p))));
        return;
    }
    // Otherwise the argument is a face, an optional size and style words. "{f Arial 12 bold
    // italic}" gives Arial at size 12, bold and italic, not underlined; without a size, 10 is
    // used.
    LPCWSTR p = argument;
    LPCWSTR faceEnd = p;
    while (*faceEnd && *faceEnd != L' ' && !IsCloseBracket(*faceEnd))
        ++faceEnd;
    // Face names longer than a logical font holds are cut, never copied past its buffer.
    const int faceLength = std::min(static_cast<int>(faceEnd - p), LF_FACESIZE - 1);
    const CUiString face(p, faceLength);
    p = faceEnd;
    SkipBlanks(p);
    int size = 10;
    if (*p >= L'0' && *p <= L'9')
        size = static_cast<int>(ReadDecimal(p));
    CUiString words = TagArgument(p);
    // Words are matched case-insensitively anywhere in the rest, so "Bold" and "semibold" both set
    // bold.
    words.MakeLower();
    const bool bold = words.Find(L"bold") >= 0;
    const bool underline = words.Find(L"underline") >= 0;
    const bool italic = words.Find(L"italic") >= 0;
    PushFont(FontByDescription(face, size, bold, underline, italic));
}

void CMarkupPainter::ParagraphStart(LPCWSTR argument)
{
    // A paragraph starts on a fresh line; at the line start nothing changes.
    if (m_pt.x > m_rc.left)
        m_lineEnd = true;
    // "{p 4}" adds 4 logical units, scaled to pixels, to each line inside the paragraph. The
    // extras are stacked, so closing a nested paragraph brings back the outer one's extra.
    const int extra = CHighDpi::ToPixel(static_cast<int>(ReadDecimal(argument)));
    m_state.paragraphs.push_back(extra);
    m_cyLine = std::max(m_cyLine, FontLineHeight(Font()));
}

void CMarkupPainter::InlineImage(LPCWSTR tagStart, LPCWSTR argument)
{
    const CUiString tagText = TagArgument(argument);
    CUiString name;
    CUiString type;
    long count = 1;
    long index = 0;
    // Two forms are accepted: image-string pairs such as "file='a.png' restype='PNG'", or "name
    // count index", where the image is a strip of count equal cells and index picks one.
    if (tagText.Find(L"file='") >= 0 || tagText.Find(L"res='") >= 0)
    {
        CImageStringReader reader(tagText);
        TTextSpan key;
        TTextSpan value;
        while (reader.Next(key, value))
        {
            if (key.Equals(L"file") || key.Equals(L"res"))
                name.Assign(value.text, value.length);
            else if (key.Equals(L"restype"))
                type.Assign(value.text, value.length);
        }
    }
    else
    {
        LPCWSTR p = tagText;
        LPCWSTR nameEnd = p;
        while (*nameEnd && *nameEnd != L' ')
            ++nameEnd;
        name.Assign(p, static_cast<int>(nameEnd - p));
        p = nameEnd;
        SkipBlanks(p);
        if (*p)
            count = ReadDecimal(p);
        SkipBlanks(p);
        if (*p)
            index = ReadDecimal(p);
    }
    // count is kept at least 1 and a bad index falls back to cell 0, so the division and the
    // source rectangle stay inside the image.
    if (count < 1)
        count = 1;
    if (index < 0 || index >= count)
        index = 0;
    const TImageInfo* image =
        name.IsEmpty() ? nullptr : m_manager->GetImageEx(name, type.IsEmpty() ? nullptr : type.GetData(), 0);
    if (!image || image->nX <= 0 || image->nY <= 0)
        return;
    // For a 60-pixel-wide strip with count 3, each cell is 20 pixels wide, and index 2 reads x 40
    // to 60.
    const int cellWidth = image->nX / static_cast<int>(count);
    const int cellHeight = image->nY;
    // An image at the line start is placed even if it overflows, so the walk cannot keep rewinding
    // to the same tag.
    if (m_pt.x + cellWidth > m_rc.right && m_pt.x != m_rc.left && !m_singleLine)
    {
        // Placed again at the start of the next line.
        m_p = tagStart;
        m_lineEnd = true;
        return;
    }
    if (Drawing())
    {
        // The cell is first bottom-aligned to the measured line height, then raised by half the
        // spare room. With line height 30 and a 20-pixel cell, its top moves from y+10 to y+5.
        RECT place = {m_pt.x, m_pt.y + m_cyLineHeight - cellHeight, m_pt.x + cellWidth, m_pt.y + m_cyLineHeight};
        if (cellHeight < m_cyLineHeight)
            OffsetRect(&place, 0, -(m_cyLineHeight - cellHeight) / 2);
        const RECT source = {cellWidth * static_cast<int>(index), 0, cellWidth * static_cast<int>(index + 1),
                             cellHeight};
        const RECT none = {};
        CRenderEngine::DrawImage(m_hDC, image->hBitmap, place, place, source, none, none, image->alphaChannel, 255,
                                 false, false, false, CUiString(), CUiString(), false);
    }
    // The pen advances the same way on both passes, so measured and drawn positions agree.
    m_pt.x += cellWidth;
    m_cxMaxWidth = std::max(m_cxMaxWidth, static_cast<int>(m_pt.x));
    m_cyLine = std::max(m_cyLine, cellHeight);
    // Records the lowest image bottom, so a measured rc is tall enough for images taller than
    // their line.
    m_cyMinHeight = std::max(m_cyMinHeight, static_cast<int>(m_pt.y + cellHeight));
}

void CMarkupPainter::Escape(wchar_t character)
{
    SIZE size = {};
    // The character is measured on both passes, so the pen moves the same whether or not it is
    // drawn.
    SmartTextExtentUntraced(m_manager, m_hDC, &character, 1, &size);
    if (Drawing())
        SmartTextOutUntraced(m_manager, m_hDC, m_pt.x, TextY(Font()), &character, 1);
    m_pt.x += size.cx;
    m_cxMaxWidth = std::max(m_cxMaxWidth, static_cast<int>(m_pt.x));
    m_p += 3;
}

void CMarkupPainter::Blank()
{
    SIZE size = {};
    SmartTextExtentUntraced(m_manager, m_hDC, L" ", 1, &size);
    // Drawn as well: an underlined font underlines the blank.
    if (Drawing())
        SmartTextOutUntraced(m_manager, m_hDC, m_pt.x, TextY(Font()), L" ", 1);
    m_pt.x += size.cx;
    m_cxMaxWidth = std::max(m_cxMaxWidth, static_cast<int>(m_pt.x));
    ++m_p;
}

// Uses the same stop rules as TextRun's loop, so a measured window never reaches past a tag, a raw
// end or a newline.
int CMarkupPainter::RunLength(LPCWSTR start, int limit) const
{
    int length = 0;
    for (LPCWSTR p = start; length < limit && *p && *p != L'\n'; ++p, ++length)
    {
        if (m_state.raw ? IsRawEnd(p) : (IsOpenBracket(*p) && p != start))
            break;
    }
    return length;
}

int CMarkupPainter::FitCount(LPCWSTR text, int length, int available)
{
    // Returns -1 when text goes through GDI+, because GetTextExtentExPointW measures with GDI. The
    // caller then measures each prefix instead.
    if (m_manager->IsBackgroundTransparent())
        return -1;
    int fit = 0;
    SIZE size = {};
    // fit receives how many leading characters fit into the available pixels.
    if (!GetTextExtentExPointW(m_hDC, text, length, available, &fit, nullptr, &size))
        return -1;
    return fit;
}

int CMarkupPainter::MeasureWidth(LPCWSTR text, int length)
{
    SIZE size = {};
    SmartTextExtentUntraced(m_manager, m_hDC, text, length, &size);
    return size.cx;
}

// Takes characters until a tag, a raw end or a newline, stopping early once the next character
// passes the right edge. The part taken is then drawn in one call.
void CMarkupPainter::TextRun()
{
    const LPCWSTR start = m_p;
    const TFontInfo* font = Font();
    // At least 1, so the estimate count * maxCharWidth still works for a font that reports a zero
    // width.
    const int maxCharWidth = std::max<int>(font->tm.tmMaxCharWidth, 1);
    const int runX = m_pt.x;
    const int available = m_rc.right - m_pt.x;
    LPCWSTR p = start;
    int count = 0;
    int breakCount = -1;
    bool rawEnded = false;
    bool ellipsis = false;
    // Whether the first n characters pass the right edge. With GDI one measurement of a window of the
    // run's characters answers for every prefix in it; the GDI+ path measures each prefix.
    int fit = -1;
    int window = 0;
    auto exceeds = [&](int n) {
        if (n > window)
        {
            // The window holds up to n + available + 1 characters and is measured again only when
            // n grows past it.
            window = RunLength(start, n + available + 1);
            fit = FitCount(start, window, available);
        }
        return fit < 0 ? MeasureWidth(start, n) > available : n > fit;
    };
    while (*p && *p != L'\n')
    {
        if (m_state.raw)
        {
            if (IsRawEnd(p))
            {
                rawEnded = true;
                break;
            }
        }
        else if (IsOpenBracket(*p) && p != start)
            break;
        ++p;
        ++count;
        // The cheap estimate decides whether the exact width is needed at all.
        if (static_cast<long long>(count) * maxCharWidth >= available && exceeds(count))
        {
            // Away from the line start, the character that crossed the edge is dropped. At the
            // line start it is kept.
            if (m_pt.x != m_rc.left)
                --count;
            // Example: "hello world" overflows at 'r' away from the line start. count 9 becomes 8,
            // then breakCount 6 cuts after "hello ", and "world" starts the next line.
            if (m_style & DT_WORDBREAK)
            {
                if (breakCount > 0)
                    count = breakCount;
                else if (m_pt.x != m_rc.left)
                    count = 0; // a word that began after a tag or blank goes to the next line whole
            }
            // Two characters (or one, if only one is left) are removed to make room for "...",
            // which is drawn right after the shortened text.
            if ((m_style & DT_END_ELLIPSIS) && count > 0)
            {
                count -= count > 1 ? 2 : 1;
                ellipsis = true;
            }
            // A line that cannot hold even one character still takes one, so the walk moves on.
            p = start + std::max(count, m_pt.x == m_rc.left ? 1 : 0);
            m_lineEnd = true;
            break;
        }
        // Any non-letter, such as a blank, digit or punctuation mark, allows a break after it.
        // With DT_WORDBREAK, a run of Latin letters is split only at the line start.
        if (!IsLatinLetter(p[-1]))
            breakCount = count;
    }
    const int width = count > 0 ? MeasureWidth(start, count) : 0;
    if (Drawing() && count > 0)
    {
        int x = runX;
        // In multi-line text, centring and right alignment shift each run by its own width within
        // rc: a 50-pixel run in a 200-pixel rc moves 75 pixels right. Single-line text is aligned
        // by AlignToText instead.
        if (!m_singleLine && (m_style & DT_CENTER))
            x += (m_rc.right - m_rc.left - width) / 2;
        else if (!m_singleLine && (m_style & DT_RIGHT))
            x += m_rc.right - m_rc.left - width;
        const int y = TextY(font);
        SmartTextOutUntraced(m_manager, m_hDC, x, y, start, count);
        if (ellipsis)
            SmartTextOutUntraced(m_manager, m_hDC, x + width, y, L"...", 3);
    }
    // An ellipsis fills the line, so the next check ends it.
    if (ellipsis)
        m_pt.x = m_rc.right;
    m_pt.x += width;
    m_cxMaxWidth = std::max(m_cxMaxWidth, static_cast<int>(std::min(m_pt.x, m_rc.right)));
    m_p = p;
    if (rawEnded)
    {
        // Skips the four characters of the raw end tag.
        m_p = p + 4;
        m_state.raw = false;
    }
}

// The clip in force before, restored when the painter is done.
class CClipRestore
{
public:
    // GetClipRgn returns 1 only when the DC has a clip region; otherwise the saved region is
    // reset.
    CClipRestore(HDC hDC, const RECT* limit) : m_hDC(hDC), m_saved(CreateRectRgn(0, 0, 0, 0))
    {
        if (m_saved && GetClipRgn(hDC, m_saved.Get()) != 1)
            m_saved.Reset();
        if (limit)
        {
            CGdiObject<HRGN> region(CreateRectRgnIndirect(limit));
            if (region)
                ExtSelectClipRgn(hDC, region.Get(), RGN_AND);
            // The clip is restored only when a limit was applied, so measuring leaves the clip
            // untouched.
            m_restore = true;
        }
    }
    ~CClipRestore()
    {
        if (m_restore)
            SelectClipRgn(m_hDC, m_saved.Get());
    }
    CClipRestore(const CClipRestore&) = delete;
    CClipRestore& operator=(const CClipRestore&) = delete;

private:
    HDC m_hDC;
    CGdiObject<HRGN> m_saved;
    bool m_restore = false;
};

// Moves rc to where aligned text of the measured size goes.
void AlignToText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD color, UINT style)
{
    if (!(style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)))
        return;
    // The inner call has DT_CALCRECT, so it measures without aligning again. Measuring has no
    // bottom check, so text taller than 100 pixels still gets its full height. Centring a measured
    // width of 60 in an rc spanning 0..200 gives left 70 and right 130.
    RECT measured = {0, 0, 9999, 100};
    int noLinks = 0;
    CRenderEngine::DrawHtmlText(hDC, manager, measured, text, color, nullptr, nullptr, noLinks, style | DT_CALCRECT);
    const long width = measured.right - measured.left;
    const long height = measured.bottom - measured.top;
    // Horizontal alignment moves rc only for single-line text; multi-line runs align themselves in
    // TextRun.
    if (style & DT_SINGLELINE)
    {
        if (style & DT_CENTER)
        {
            rc.left = rc.left + (rc.right - rc.left) / 2 - width / 2;
            rc.right = rc.left + width;
        }
        if (style & DT_RIGHT)
            rc.left = rc.right - width;
    }
    if (style & DT_VCENTER)
    {
        rc.top = rc.top + (rc.bottom - rc.top) / 2 - height / 2;
        rc.bottom = rc.top + height;
    }
    if (style & DT_BOTTOM)
        rc.top = rc.bottom - height;
}

} // namespace

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCWSTR text, DWORD defaultColor,
                                 RECT* links, CUiString* linkTexts, int& linkCount, UINT style)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawHtmlText");
    // A null argument or an empty rc returns at once, leaving linkCount unchanged.
    if (!hDC || !text || !manager || IsRectEmpty(&rc))
        return;
    const bool draw = (style & DT_CALCRECT) == 0;
    // The clip is limited to rc as given, before alignment moves it.
    CClipRestore clip(hDC, draw ? &rc : nullptr);
    CSelectObjectScope font(hDC, manager->GetDefaultFontInfo()->hFont);
    if (draw)
        AlignToText(hDC, manager, rc, text, defaultColor, style);
    // linkCount enters as the capacity of links and linkTexts and leaves as the number of
    // rectangles filled.
    CMarkupPainter painter(hDC, manager, rc, defaultColor, links, linkTexts, linkCount, style);
    linkCount = painter.Run(text);
}

} // namespace UiKit
