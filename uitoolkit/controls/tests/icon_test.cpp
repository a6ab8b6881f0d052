// Icon controls: where the icon lands for each alignment at high DPI, stretching, the painted pixels
// and a control without icon.

#include "testing/GdiObjects.h"
#include "testing/UiTestWindow.h"
#include "uitoolkit/controls/IconUI.h"
#include "uitoolkit/controls/StandardControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace UiKit;
using testing_support::CDibPixels;

namespace
{

// A size x size icon, every pixel of one colour (0x00RRGGBB); destroyed with the object.
class CSolidIcon
{
public:
    // The colour bitmap is 32 bits per pixel and the mask 1 bit per pixel. The icon is built from
    // both bitmaps, and the two bitmaps are then deleted because CreateIconIndirect makes its own
    // copies of them.
    CSolidIcon(int size, DWORD rgb)
    {
        std::vector<DWORD> colour(size * size, rgb);
        // With size 32 this is 128 bytes, 4 per row. Zero AND-mask bits let the colour bitmap show
        // through unchanged.
        std::vector<BYTE> mask(size * size / 8, 0); // all opaque
        HBITMAP colourBitmap = ::CreateBitmap(size, size, 1, 32, colour.data());
        HBITMAP maskBitmap = ::CreateBitmap(size, size, 1, 1, mask.data());
        // TRUE marks an icon rather than a cursor, so the two hotspot fields are ignored.
        ICONINFO info = {TRUE, 0, 0, maskBitmap, colourBitmap};
        m_icon = ::CreateIconIndirect(&info);
        ::DeleteObject(colourBitmap);
        ::DeleteObject(maskBitmap);
    }
    ~CSolidIcon() { ::DestroyIcon(m_icon); }
    // Copying is deleted so that the handle is destroyed exactly once.
    CSolidIcon(const CSolidIcon&) = delete;
    CSolidIcon& operator=(const CSolidIcon&) = delete;
    // The implicit conversion lets the object be passed straight to SetIcon and compared with
    // GetIcon.
    operator HICON() const { return m_icon; }

private:
    HICON m_icon = nullptr;
};

} // namespace

// A 32 x 32 icon in a 100 x 60 control at scale 150 is expected at 48 x 48, so centring gives (100
// - 48) / 2 = 26 across and (60 - 48) / 2 = 6 down, right gives 100 - 48 = 52 and bottom gives 60
// - 48 = 12. Unknown words keep the top-left place, and stretch fills the whole control even with
// an alignment set.
TEST(IconControl, PlacesTheIconAtItsScaledSizeByAlignment)
{
    testing_support::CScaleGuard guard(150);
    CSolidIcon icon(32, 0xFF0000);
    ASSERT_NE(nullptr, static_cast<HICON>(icon));
    struct Case
    {
        const wchar_t* attributes;
        RECT expected;
    };
    const Case cases[] = {
        {L"", {0, 0, 48, 48}},
        {L"align=\"center\" valign=\"center\"", {26, 6, 74, 54}},
        {L"align=\"center right\" valign=\"vcenter\"", {52, 6, 100, 54}},
        {L"align=\"right\" valign=\"bottom\"", {52, 12, 100, 60}},
        {L"align=\"left right\" valign=\"bottom top\"", {52, 12, 100, 60}}, // right and bottom are read last
        {L"align=\"nowhere\" valign=\"nowhere\"", {0, 0, 48, 48}},
        {L"align=\"center\" stretch=\"true\"", {0, 0, 100, 60}},
    };
    for (const Case& c : cases)
    {
        // Each case uses a fresh control so attributes from one case never carry into the next.
        CIconUI control;
        control.ApplyAttributeList(c.attributes);
        control.SetPos(RECT{0, 0, 100, 60}, true);
        RECT rc = {};
        // A control that has no icon reports no icon rectangle, even after it is positioned.
        EXPECT_FALSE(control.IconRect(rc)) << "no icon yet";
        control.SetIcon(icon);
        ASSERT_TRUE(control.IconRect(rc)) << c.attributes;
        EXPECT_TRUE(::EqualRect(&rc, &c.expected))
            << c.attributes << ": " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

// The blue background (ARGB 0xFF0000FF) reads back as 0x0000FF, since the DIB pixels carry no
// alpha. The icon covers x 26..73 and y 6..53 because the right and bottom edges 74 and 54 are
// exclusive, and one pixel past each edge stays blue.
TEST(IconControl, PaintsTheIconOverItsBackground)
{
    testing_support::CScaleGuard guard(150);
    CSolidIcon icon(32, 0xFF0000);
    CIconUI control;
    control.ApplyAttributeList(L"align=\"center\" valign=\"center\" bkcolor=\"#FF0000FF\"");
    const RECT item = {0, 0, 100, 60};
    control.SetPos(item, true);
    CDibPixels pixels(100, 60);

    // This first paint happens before SetIcon, so only the background is drawn.
    control.DoPaint(pixels.DC(), item);
    EXPECT_EQ(0x0000FFu, pixels.At(50, 30)) << "without icon the control paints like a plain control";

    control.SetIcon(icon);
    control.DoPaint(pixels.DC(), item);
    EXPECT_EQ(0xFF0000u, pixels.At(26, 6));
    EXPECT_EQ(0xFF0000u, pixels.At(73, 53));
    EXPECT_EQ(0x0000FFu, pixels.At(25, 30));
    EXPECT_EQ(0x0000FFu, pixels.At(74, 30));
    EXPECT_EQ(0x0000FFu, pixels.At(50, 5));
    EXPECT_EQ(0x0000FFu, pixels.At(50, 54));
    EXPECT_EQ(static_cast<HICON>(icon), control.GetIcon());
}

TEST(IconControl, PaintingLeavesNoGdiObjects)
{
    // Reading the icon's size hands out its two bitmaps, which the control must delete.
    testing_support::CScaleGuard guard(100);
    CSolidIcon icon(32, 0x00FF00);
    CIconUI control;
    control.SetIcon(icon);
    const RECT item = {0, 0, 40, 40};
    control.SetPos(item, true);
    CDibPixels pixels(40, 40);
    // A first paint before counting keeps any objects created once per control out of the
    // baseline.
    control.DoPaint(pixels.DC(), item);
    const DWORD before = testing_support::CountGdiObjects();
    ASSERT_GT(before, 0u);
    // If the two bitmaps were kept on each paint, 100 paints would leave the count 200 higher.
    for (int i = 0; i < 100; ++i)
        control.DoPaint(pixels.DC(), item);
    EXPECT_EQ(before, testing_support::CountGdiObjects());
    // At scale 100 the icon keeps its 32 pixels at the top left of the 40 x 40 control, so (20,
    // 20) lies inside it.
    EXPECT_EQ(0x00FF00u, pixels.At(20, 20));
}

// The factory maps the element name "Icon" to CIconUI. Only the exact value "true" turns
// stretching on, and "yes" turns it back off. Names the icon control does not know are passed on
// to the base control.
TEST(IconControl, ElementAndVocabulary)
{
    RegisterStandardControls();
    CControlUI* made = CPaintManagerUI::CreateControl(L"Icon");
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(std::wstring(L"IconUI"), made->GetClass());
    EXPECT_EQ(made, made->GetInterface(L"Icon"));
    EXPECT_EQ(nullptr, made->GetInterface(L"Button"));
    made->SetAttribute(L"stretch", L"true");
    EXPECT_TRUE(static_cast<CIconUI*>(made)->IsStretch());
    made->SetAttribute(L"stretch", L"yes");
    EXPECT_FALSE(static_cast<CIconUI*>(made)->IsStretch());
    made->SetAttribute(L"bkcolor", L"#FF010203");
    EXPECT_EQ(0xFF010203u, made->GetBkColor()) << "other names go to the base control";
    // The caller owns the control returned by CreateControl.
    delete made;
}
