/*
 * SetUpTestSuite prepares state shared by the whole suite once: it starts GDI+, loads Quarn.dll
 * and copies each SkinFiles entry from the library into the scratch folder. For every test, SetUp
 * points the paint manager's static resource module and path at these. It then creates a popup
 * STATIC window and binds a fresh CPaintManagerUI to it. TearDown and TearDownTestSuite release
 * things in reverse order. Tests reach images either by resource name or by file through SkinPath.
 */
#pragma once

// What the render-engine tests share: GDI+ running, the test resource library as the resource module,
// its skin images also written as files into a scratch resource folder, a paint manager bound to a
// hidden window, and a canvas to draw on.

#include "testing/DibCanvas.h"
#include "testing/GdiplusSession.h"
#include "testing/Scratch.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/RenderEngine.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace render_test
{

// The skin images of the test resource library and the file names they get in the resource folder.
struct TSkinFile
{
    const wchar_t* resource;
    const wchar_t* file;
};
// SetUpTestSuite writes every entry. A resource that cannot be read becomes an empty file, since
// ResourceBytes then answers an empty string.
constexpr TSkinFile SkinFiles[] = {
    {L"RENDER_NINE.PNG", L"nine.png"},       {L"RENDER_HALF.PNG", L"half.png"},
    {L"RENDER_STRIP.PNG", L"strip.png"},     {L"RENDER_ONE.PNG", L"one.png"},
    {L"RENDER_LARGE.PNG", L"large.png"},     {L"RENDER_PHOTO.JPG", L"photo.jpg"},
    {L"RENDER_PLAIN.BMP", L"plain.bmp"},     {L"RENDER_CORRUPT.PNG", L"corrupt.png"},
};

inline std::string ResourceBytes(HMODULE module, const wchar_t* name)
{
    // Resources are looked up under the custom type "QXIMGRES". A failure at any step gives an
    // empty string rather than an error.
    HRSRC found = FindResourceW(module, name, L"QXIMGRES");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    // The resource data has no terminator, so its length comes from SizeofResource.
    return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

inline void WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    // Binary mode writes the bytes unchanged; failures to open or write are not reported.
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Pixel (x, y) of the canvas has the colour rgb, each channel within the tolerance.
inline ::testing::AssertionResult PixelIs(const testing_support::CDibCanvas& canvas, int x, int y, DWORD rgb,
                                          int tolerance = 2)
{
    const DWORD actual = canvas.Pixel(x, y);
    if (testing_support::ColorNear(actual, rgb, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << actual
                                         << ", expected " << rgb;
}

class CRenderTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_gdiplus = std::make_unique<testing_support::CGdiplusSession>();
        // A missing library leaves this null. SetUp asserts on it in each test, so every test
        // fails with a message.
        s_quarn = LoadLibraryW(L"Quarn.dll");
        s_skins = std::make_unique<testing_support::CScratchFolder>(L"skins");
        for (const TSkinFile& skin : SkinFiles)
            WriteFileBytes(s_skins->Path(skin.file), ResourceBytes(s_quarn, skin.resource));
    }
    static void TearDownTestSuite()
    {
        // The static settings are cleared before FreeLibrary, so the paint manager keeps no handle
        // to the unloaded module.
        UiKit::CPaintManagerUI::SetResourceDll(nullptr);
        UiKit::CPaintManagerUI::SetResourcePath(L"");
        s_skins.reset();
        if (s_quarn)
            FreeLibrary(s_quarn);
        s_quarn = nullptr;
        s_gdiplus.reset();
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_quarn) << "Quarn.dll beside the test program";
        ASSERT_TRUE(s_gdiplus->Started());
        // The scale is set to 100 here and again in TearDown, so a test that changes it does not
        // affect the next one.
        UiKit::CHighDpi::SetScale(100);
        UiKit::CPaintManagerUI::SetResourceDll(s_quarn);
        UiKit::CPaintManagerUI::SetResourcePath(s_skins->Path().c_str());
        // STATIC is a system class and needs no registration. WS_POPUP without WS_VISIBLE keeps
        // the window hidden.
        m_window = CreateWindowExW(0, L"STATIC", L"render", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(m_window);
        m_manager = std::make_unique<UiKit::CPaintManagerUI>();
        m_manager->Init(m_window);
    }
    void TearDown() override
    {
        // The manager was initialised on m_window, so it is released while that window still
        // exists.
        m_manager.reset();
        if (m_window)
            DestroyWindow(m_window);
        UiKit::CHighDpi::SetScale(100);
    }

    static std::wstring SkinPath(const wchar_t* file) { return s_skins->Path(file); }

    UiKit::CPaintManagerUI* Manager() const { return m_manager.get(); }

    // Static inline members give one instance per test program, shared by all tests of the suite.
    static inline std::unique_ptr<testing_support::CGdiplusSession> s_gdiplus;
    static inline HMODULE s_quarn = nullptr;
    static inline std::unique_ptr<testing_support::CScratchFolder> s_skins;
    HWND m_window = nullptr;
    std::unique_ptr<UiKit::CPaintManagerUI> m_manager;
};

} // namespace render_test
