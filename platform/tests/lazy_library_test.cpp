// Libraries loaded at the first call of one of their functions: loaded once, each function looked
// up once, and a missing library or function failing with the system's error code every time.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/DeviceInfoHandle.h"
#include "platform/LazyLibrary.h"
#include "platform/LocalMemory.h"
#include "platform/OnDemandCalls.h"
#include "testing/TestComServer.h"

namespace
{
using GetClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

// The tests' COM server: no other code of the test program loads it.
HMODULE LoadedTestCom()
{
    // GetModuleHandleW takes no reference, so checking whether the server is mapped does not
    // itself keep it loaded.
    return ::GetModuleHandleW(TestComPath().c_str());
}

// Shows that loading waits for the first Get, that two lookups of one export share a single load,
// and that the library is gone once its CLazyLibrary goes out of scope.
TEST(LazyLibraryTest, LoadsAtTheFirstLookUpOnceAndFreesWithTheObject)
{
    const std::wstring path = TestComPath();
    // Precondition: if the server were already mapped, the lazy-load checks below would pass
    // without proving anything.
    ASSERT_EQ(nullptr, LoadedTestCom());
    {
        CLazyLibrary library(path.c_str());
        // Constructing the procs, even two for the same name, must not load the library; the
        // checks just below confirm it.
        CLazyProc<GetClassObjectFunction> getClassObject(library, "DllGetClassObject");
        CLazyProc<GetClassObjectFunction> sameExport(library, "DllGetClassObject");
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_EQ(nullptr, LoadedTestCom());

        const GetClassObjectFunction first = getClassObject.Get();
        ASSERT_NE(nullptr, first);
        EXPECT_TRUE(library.IsLoaded());
        // Comparing with GetProcAddress on the now mapped module shows that Get returns the real
        // export address.
        EXPECT_EQ(reinterpret_cast<void*>(::GetProcAddress(LoadedTestCom(), "DllGetClassObject")),
                  reinterpret_cast<void*>(first));
        // Later calls, and the second proc for the same name, give the same pointer without
        // another load.
        EXPECT_EQ(first, getClassObject.Get());
        EXPECT_EQ(first, sameExport.Get());
    }
    // One reference was taken however often it was asked: the library is gone with its owner.
    EXPECT_EQ(nullptr, LoadedTestCom());
}

// Each case is called twice so that a failure is reported again on the second call and not only
// the first.
TEST(LazyLibraryTest, MissingLibraryOrFunctionFailsWithTheSystemErrorEveryTime)
{
    struct Case
    {
        const char* what;
        std::wstring file;
        const char* function;
        DWORD error;
        bool loaded;
    };
    // In the two missing-library cases nothing loads; in the missing-function case the library
    // does load but the lookup fails, so loaded is true.
    const std::vector<Case> cases = {
        {"missing library by file name", L"ov_no_such_library.dll", "DllGetClassObject", ERROR_MOD_NOT_FOUND,
         false},
        {"missing library by path", ProgramFolder() + L"\\ov_no_such_library.dll", "DllGetClassObject",
         ERROR_MOD_NOT_FOUND, false},
        {"missing function", TestComPath(), "NoSuchFunction", ERROR_PROC_NOT_FOUND, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CLazyLibrary library(c.file.c_str());
        CLazyProc<GetClassObjectFunction> proc(library, c.function);
        // The last error is cleared before each Get, so the code checked after it can only have
        // been set by that call.
        for (int call = 0; call < 2; ++call)
        {
            ::SetLastError(ERROR_SUCCESS);
            EXPECT_EQ(nullptr, proc.Get());
            EXPECT_EQ(c.error, ::GetLastError());
        }
        EXPECT_EQ(c.loaded, library.IsLoaded());
    }
    // Every case's CLazyLibrary has been destroyed by now, including the one that loaded the test
    // server for the missing function, so the server must be unmapped again.
    EXPECT_EQ(nullptr, LoadedTestCom());
}

// The system functions called through their first-use libraries give what the functions give.
TEST(OnDemandCallsTest, BlendsThroughTheImageLibraryLoadedAtTheFirstCall)
{
    // Precondition: msimg32 must not be mapped yet, or the check after the blend would prove no
    // load on demand.
    EXPECT_EQ(nullptr, ::GetModuleHandleW(L"msimg32.dll"));
    HDC screen = ::GetDC(nullptr);
    HDC target = ::CreateCompatibleDC(screen);
    HDC source = ::CreateCompatibleDC(screen);
    // 1x1 bitmaps compatible with the screen, so the pixel colours set below are kept for the
    // blend.
    HBITMAP targetBitmap = ::CreateCompatibleBitmap(screen, 1, 1);
    HBITMAP sourceBitmap = ::CreateCompatibleBitmap(screen, 1, 1);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ oldTarget = ::SelectObject(target, targetBitmap);
    HGDIOBJ oldSource = ::SelectObject(source, sourceBitmap);
    ::SetPixel(target, 0, 0, RGB(0, 0, 0));
    ::SetPixel(source, 0, 0, RGB(200, 100, 50));

    // SourceConstantAlpha 128 with no per-pixel alpha gives each channel src*128/255 +
    // dst*127/255; over black that is 200 to about 100, 100 to about 50 and 50 to about 25, hence
    // the tolerance of 2.
    const BLENDFUNCTION half = {AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(ondemand::AlphaBlend(target, 0, 0, 1, 1, source, 0, 0, 1, 1, half));
    const COLORREF blended = ::GetPixel(target, 0, 0);
    EXPECT_NEAR(100, GetRValue(blended), 2);
    EXPECT_NEAR(50, GetGValue(blended), 2);
    EXPECT_NEAR(25, GetBValue(blended), 2);
    EXPECT_NE(nullptr, ::GetModuleHandleW(L"msimg32.dll"));

    ::SelectObject(target, oldTarget);
    ::SelectObject(source, oldSource);
    ::DeleteObject(targetBitmap);
    ::DeleteObject(sourceBitmap);
    ::DeleteDC(target);
    ::DeleteDC(source);
}

TEST(OnDemandCallsTest, SealsAndOpensDataForTheCurrentUser)
{
    std::string plain = "secret words";
    // The blob points into the string's own buffer; plain is non-const so data() gives the
    // writable pointer the blob type needs.
    DATA_BLOB input = {static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
    DATA_BLOB sealed = {};
    // CRYPTPROTECT_UI_FORBIDDEN makes the call fail rather than show a prompt, so the test never
    // waits for a user.
    ASSERT_TRUE(ondemand::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr,
                                           CRYPTPROTECT_UI_FORBIDDEN, &sealed));
    // The system allocates sealed.pbData for the caller to free with LocalFree; it is handed to
    // CLocalMemory for the rest of the test.
    CLocalMemory<BYTE> sealedOwner(sealed.pbData);
    DATA_BLOB opened = {};
    ASSERT_TRUE(ondemand::CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr,
                                             CRYPTPROTECT_UI_FORBIDDEN, &opened));
    CLocalMemory<BYTE> openedOwner(opened.pbData);
    EXPECT_EQ(plain, std::string(reinterpret_cast<const char*>(opened.pbData), opened.cbData));
}

TEST(OnDemandCallsTest, DeviceSetAndAccessibilityCallsAnswerAsTheSystemDoes)
{
    static const GUID kKeyboardClass = {
        0x4d36e96b, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
    // DIGCF_PRESENT limits the set to present devices; only the validity of the returned set is
    // checked, not its contents.
    CDeviceInfoList set(ondemand::SetupDiGetClassDevsW(&kKeyboardClass, nullptr, nullptr, DIGCF_PRESENT));
    EXPECT_TRUE(set.IsValid());

    // No window: the accessibility library answers with its own failure, not a missing-library one.
    void* object = nullptr;
    // With a null window any answer is accepted except the two codes that would mean the library
    // or its export could not be found.
    const HRESULT hr = ondemand::AccessibleObjectFromWindow(nullptr, static_cast<DWORD>(OBJID_WINDOW),
                                                            IID_IDispatch, &object);
    EXPECT_NE(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), hr);
    EXPECT_NE(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), hr);
    // The object is released only on success, since that is the only case in which it was filled
    // in.
    if (SUCCEEDED(hr) && object)
        static_cast<IUnknown*>(object)->Release();

    // dwSize must hold the structure's size; ICC_WIN95_CLASSES asks for the whole basic control
    // set.
    const INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    EXPECT_TRUE(ondemand::InitCommonControlsEx(&controls));
}
} // namespace
