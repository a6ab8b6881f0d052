// The sample sheet of every image mode, markup tag and shape, painted into a bitmap: each sample draws
// inside its own cell, and a few samples show what makes them what they are.

#include "uitoolkit/core/tests/RenderTestSupport.h"

#include "testing/gallery/RenderGallery.h"

#include <gtest/gtest.h>

using namespace UiKit;
using render_test::CRenderTest;
using testing_support::CDibCanvas;
using testing_support::ColorNear;

namespace
{

class GalleryTest : public CRenderTest
{
protected:
    RECT CellOf(const wchar_t* label) const
    {
        for (const gallery::TGallerySample& sample : gallery::RenderGallerySamples())
            if (wcscmp(sample.label, label) == 0)
                return sample.cell;
        ADD_FAILURE() << "no sample " << testing::PrintToString(std::wstring(label));
        return RECT{};
    }
    DWORD At(const wchar_t* label, int dx, int dy) const
    {
        const RECT cell = CellOf(label);
        return m_canvas.Pixel(cell.left + dx, cell.top + dy);
    }
    int Drawn(const wchar_t* label) const
    {
        // Pixels of the cell that are not the cell's own grey.
        return m_canvas.CountDifferent(CellOf(label), 0xF2F2F2, 6);
    }

    CDibCanvas m_canvas{gallery::SheetWidth, gallery::SheetHeight, 0xFF000000};
};

TEST_F(GalleryTest, EverySampleDrawsInsideItsCell)
{
    gallery::PaintRenderGallery(m_canvas.DC(), Manager());
    for (const gallery::TGallerySample& sample : gallery::RenderGallerySamples())
    {
        SCOPED_TRACE(testing::PrintToString(std::wstring(sample.label)));
        EXPECT_GT(Drawn(sample.label), 40);
        // Its label is drawn above it.
        const RECT label = {sample.cell.left, sample.cell.top - 18, sample.cell.right, sample.cell.top - 2};
        EXPECT_GT(m_canvas.CountDifferent(label, 0xFFFFFF, 60), 5);
    }
    // Nothing reaches the gaps between cells.
    const RECT first = gallery::RenderGallerySamples()[0].cell;
    EXPECT_EQ(0, m_canvas.CountDifferent(RECT{first.right, first.top, first.right + 8, first.bottom}, 0xFFFFFF));
}

TEST_F(GalleryTest, SamplesShowTheirMode)
{
    gallery::PaintRenderGallery(m_canvas.DC(), Manager());
    EXPECT_TRUE(ColorNear(At(L"nine-slice", 5, 5), 0xFF0000, 2));
    EXPECT_TRUE(ColorNear(At(L"nine-slice", 55, 40), 0xFFFFFF, 2));
    EXPECT_TRUE(ColorNear(At(L"hole", 55, 40), 0xF2F2F2, 2));
    EXPECT_TRUE(ColorNear(At(L"x-tiled", 35, 40), 0xFF0000, 2));
    EXPECT_TRUE(ColorNear(At(L"mask (yellow)", 100, 40), 0xF2F2F2, 2));
    EXPECT_TRUE(ColorNear(At(L"mask (yellow)", 10, 40), 0x0000FF, 2));
    EXPECT_TRUE(ColorNear(At(L"centercrop", 55, 40), 0x00FF00, 2));
    EXPECT_TRUE(ColorNear(At(L"round clip", 1, 1), 0xF2F2F2, 2));
    EXPECT_TRUE(ColorNear(At(L"round clip", 55, 40), 0xFFFFFF, 2));
    const RECT links = CellOf(L"a, s");
    const int area = (links.right - links.left) * (links.bottom - links.top);
    EXPECT_GT(area - m_canvas.CountDifferent(links, 0x0000FF, 12), 3); // the link colour
    EXPECT_GT(area - m_canvas.CountDifferent(links, 0xBAE4FF, 8), 50); // the selection's background
}

} // namespace
