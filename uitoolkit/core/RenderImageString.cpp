// Image strings: the attributes of one or more images, read pair by pair and drawn through the paint
// manager's image cache.

#include "uitoolkit/core/RenderEngine.h"

#include "support/Log.h"
#include "uitoolkit/core/AttributeValues.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/ImageStringReader.h"
#include "uitoolkit/core/PaintManagerUI.h"

namespace UiKit
{

namespace
{

// Everything an image string says about one image, destination already in pixels.
struct TImageAttributes
{
    // Looked up through the paint manager's image cache together with resType and mask.
    CUiString name;
    CUiString resType;
    // Starts as the whole item; a dest pair makes it an offset from the item's corner, in pixels.
    RECT dest = {};
    // An all-zero rectangle means the whole image.
    RECT source = {};
    RECT corner = {};
    RECT inset = {};
    DWORD mask = 0;
    // 255 means no fade; anything lower makes DrawImage blend.
    BYTE fade = 255;
    bool hole = false;
    bool xTiled = false;
    bool yTiled = false;
    CUiString vAlign;
    CUiString hAlign;
    CUiString scaleType;
    // On by default, so pre-scaling at fractional scales happens unless the string turns it off.
    bool antialias = true;
};

bool IsZeroRect(const RECT& rc)
{
    return rc.left == 0 && rc.top == 0 && rc.right == 0 && rc.bottom == 0;
}

// An empty type is passed on as null rather than as an empty string.
LPCWSTR TypeOrNull(const CUiString& type)
{
    return type.IsEmpty() ? nullptr : type.GetData();
}

// Keeps one running set of attributes that both the image string and the modify string update.
// Each file or restype key after the first named image draws the image gathered so far; DrawLast
// draws what is left.
class CImageStringPainter
{
public:
    CImageStringPainter(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint)
        : m_hDC(hDC), m_manager(manager), m_rcItem(rcItem), m_rcPaint(rcPaint)
    {
        // Without a dest pair the image covers the whole item.
        m_attributes.dest = rcItem;
    }

    // Reads one string's pairs into the attributes; an image named before a new "file" or "restype" is drawn.
    void Apply(LPCWSTR text);
    // The last image, with its scale type and alignment.
    bool DrawLast();

private:
    void ApplyPair(const CUiString& key, const CUiString& value);
    bool DrawOne(const TImageAttributes& attributes) const;
    // A scale type either adjusts the attributes (Draw) or already knows the answer.
    enum class ScaleOutcome
    {
        Draw,
        NothingToDraw, // true without drawing
        Missing,       // false
    };
    ScaleOutcome FitCenter();
    ScaleOutcome CenterCrop();
    const TImageInfo* FindImage() const
    {
        return m_manager->GetImageEx(m_attributes.name, TypeOrNull(m_attributes.resType), m_attributes.mask);
    }

    HDC m_hDC;
    CPaintManagerUI* m_manager;
    RECT m_rcItem;
    RECT m_rcPaint;
    TImageAttributes m_attributes;
};

// Example: "file='a' dest='0,0,10,10' file='b'". The second file draws a with that dest, then
// renames the image to b. All other attributes carry over to b.
void CImageStringPainter::Apply(LPCWSTR text)
{
    if (!text)
        return;
    int images = 0;
    CImageStringReader reader(text);
    TTextSpan keySpan;
    TTextSpan valueSpan;
    while (reader.Next(keySpan, valueSpan))
    {
        const CUiString key(keySpan.text, keySpan.length);
        const CUiString value(valueSpan.text, valueSpan.length);
        const bool isFile = key == L"file";
        const bool isRes = key == L"res";
        const bool isType = key == L"restype";
        if (isFile || isRes || isType)
        {
            // images is counted per call. The first name in the modify string does not draw the
            // image string's image; it replaces that image's name.
            if (images > 0)
            {
                // The drawn copy has its alignments cleared, while the live attributes keep them
                // for the images that follow.
                TImageAttributes previous = m_attributes;
                previous.vAlign.Empty();
                previous.hAlign.Empty();
                DrawOne(previous);
            }
            if (isType)
                m_attributes.resType = value;
            else
                m_attributes.name = value;
            // A res key names the image without counting it, so a res followed by file draws
            // nothing for the res name.
            if (!isRes)
                ++images;
            continue;
        }
        ApplyPair(key, value);
    }
}

// Keys not listed here are ignored.
void CImageStringPainter::ApplyPair(const CUiString& key, const CUiString& value)
{
    if (key == L"dest")
    {
        const RECT logical = ParseRect(value);
        // Offsets relative to the item's top-left corner, converted to pixels. With rcItem.left
        // 100 and a left of 10 that ToPixel makes 15, dest.left is 115.
        m_attributes.dest = RECT{m_rcItem.left + CHighDpi::ToPixel(static_cast<int>(logical.left)),
                           m_rcItem.top + CHighDpi::ToPixel(static_cast<int>(logical.top)),
                           m_rcItem.left + CHighDpi::ToPixel(static_cast<int>(logical.right)),
                           m_rcItem.top + CHighDpi::ToPixel(static_cast<int>(logical.bottom))};
    }
    else if (key == L"source")
        m_attributes.source = ParseRect(value);
    else if (key == L"corner")
        m_attributes.corner = ParseRect(value);
    else if (key == L"inset")
        m_attributes.inset = ParseRect(value);
    else if (key == L"mask")
        m_attributes.mask = ParseColor(value);
    else if (key == L"fade")
    {
        long fade = 0;
        ParseNumberList(value, &fade, 1);
        // Only the low byte is kept: 300 becomes 44 and -1 becomes 255.
        m_attributes.fade = static_cast<BYTE>(static_cast<unsigned>(fade) & 0xFF);
    }
    else if (key == L"hole")
        m_attributes.hole = ParseBool(value);
    else if (key == L"xtiled")
        m_attributes.xTiled = ParseBool(value);
    else if (key == L"ytiled")
        m_attributes.yTiled = ParseBool(value);
    else if (key == L"valign")
        m_attributes.vAlign = value;
    else if (key == L"halign")
        m_attributes.hAlign = value;
    else if (key == L"scaletype")
        m_attributes.scaleType = value;
    else if (key == L"antialiasing")
        m_attributes.antialias = ParseBool(value);
}

// Returns false when there is no name or the image cannot be found. Otherwise it returns true,
// even when dest misses the item or paint rectangle and nothing is drawn.
bool CImageStringPainter::DrawOne(const TImageAttributes& attributes) const
{
    if (attributes.name.IsEmpty())
        return false;
    const TImageInfo* image = m_manager->GetImageEx(attributes.name, TypeOrNull(attributes.resType), attributes.mask);
    if (!image)
        return false;
    RECT source = attributes.source;
    // Right and bottom are cut to the image size; left and top are used as given.
    if (IsZeroRect(source))
        source = RECT{0, 0, image->nX, image->nY};
    if (source.right > image->nX)
        source.right = image->nX;
    if (source.bottom > image->nY)
        source.bottom = image->nY;
    RECT scratch;
    if (!IntersectRect(&scratch, &attributes.dest, &m_rcItem) || !IntersectRect(&scratch, &attributes.dest, &m_rcPaint))
        return true;
    // A transparent background also forces blending, even for an image without an alpha channel.
    const bool alpha = m_manager->IsBackgroundTransparent() || image->alphaChannel;
    CRenderEngine::DrawImage(m_hDC, image->hBitmap, attributes.dest, m_rcPaint, source, attributes.corner, attributes.inset, alpha,
                             attributes.fade, attributes.hole, attributes.xTiled, attributes.yTiled, attributes.vAlign, attributes.hAlign,
                             attributes.antialias);
    return true;
}

// Fits the whole image inside the item, keeping its aspect ratio and centring it, and replaces any
// dest given. Example: image 200x100 in a 100x100 item gives height 100 * 100 / 200 = 50, y = 25.
CImageStringPainter::ScaleOutcome CImageStringPainter::FitCenter()
{
    const TImageInfo* image = FindImage();
    if (!image)
        return ScaleOutcome::Missing;
    const long w = image->nX;
    const long h = image->nY;
    // An image of no size gives true without drawing.
    if (w == 0 || h == 0)
        return ScaleOutcome::NothingToDraw;
    const long W = m_rcItem.right - m_rcItem.left;
    const long H = m_rcItem.bottom - m_rcItem.top;
    long x = 0, y = 0, width = W, height = H;
    // Cross-multiplying in 64 bits compares the aspect ratios without division or overflow. The
    // larger relative height fixes the width.
    if (static_cast<long long>(h) * W > static_cast<long long>(w) * H)
    {
        width = static_cast<long>(static_cast<long long>(w) * H / h);
        x = (W - width) / 2;
    }
    else
    {
        height = static_cast<long>(static_cast<long long>(h) * W / w);
        y = (H - height) / 2;
    }
    m_attributes.dest = RECT{m_rcItem.left + x, m_rcItem.top + y, m_rcItem.left + x + width, m_rcItem.top + y + height};
    return ScaleOutcome::Draw;
}

// Keeps dest and narrows the source to a centred window with the item's aspect ratio. Example:
// source 200x100 in a 100x100 item gives visible 100, left 50, window 50..150 by 0..100.
CImageStringPainter::ScaleOutcome CImageStringPainter::CenterCrop()
{
    const TImageInfo* image = FindImage();
    if (!image)
        return ScaleOutcome::Missing;
    const RECT base = IsZeroRect(m_attributes.source) ? RECT{0, 0, image->nX, image->nY} : m_attributes.source;
    const long long w = base.right - base.left;
    const long long h = base.bottom - base.top;
    if (w <= 0 || h <= 0)
        return ScaleOutcome::NothingToDraw;
    const long long W = m_rcItem.right - m_rcItem.left;
    const long long H = m_rcItem.bottom - m_rcItem.top;
    // Same aspect ratio, or an item of no size: the source stays unchanged.
    if (h * W == w * H || W <= 0 || H <= 0)
        return ScaleOutcome::Draw;
    RECT window = {0, 0, static_cast<long>(w), static_cast<long>(h)};
    if (h * W > w * H)
    {
        const long visible = static_cast<long>(w * H / W);
        window.top = static_cast<long>((h - visible) / 2);
        window.bottom = window.top + visible;
    }
    else
    {
        const long visible = static_cast<long>(h * W / H);
        window.left = static_cast<long>((w - visible) / 2);
        window.right = window.left + visible;
    }
    // The window was computed relative to base and is moved into image coordinates.
    OffsetRect(&window, base.left, base.top);
    m_attributes.source = window;
    return ScaleOutcome::Draw;
}

// Any other scale type draws as is. Missing gives false, and NothingToDraw gives true.
bool CImageStringPainter::DrawLast()
{
    ScaleOutcome outcome = ScaleOutcome::Draw;
    if (m_attributes.scaleType == L"fitcenter")
        outcome = FitCenter();
    else if (m_attributes.scaleType == L"centercrop")
        outcome = CenterCrop();
    if (outcome != ScaleOutcome::Draw)
        return outcome == ScaleOutcome::NothingToDraw;
    return DrawOne(m_attributes);
}

} // namespace

// The modify string is applied after the image string on the same painter, so its pairs override.
// The result describes only the last image.
bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                    LPCWSTR image, LPCWSTR modify)
{
    CAutoFunTrace trace(L"CRenderEngine::DrawImageString");
    if (!manager || !hDC)
        return false;
    CImageStringPainter painter(hDC, manager, rcItem, rcPaint);
    painter.Apply(image);
    painter.Apply(modify);
    return painter.DrawLast();
}

} // namespace UiKit
