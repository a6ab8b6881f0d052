// The add-in's global state and its library handle: the resource library is loaded when first
// asked for and becomes the module's resource instance; the scheduling component is loaded once
// from the add-in's folder and kept over a repeated initialisation; a library handle borrows or
// owns its module as asked.
#include "addin/tests/AddinTestSupport.h"

#include "addin/core/DLLHandle.h"
#include "addin/core/GlobalInfo.h"
#include "testing/Scratch.h"

namespace
{
using namespace addin_tests;
using testing_support::CScratchFolder;

// Gives the full file path of a loaded module, so a test can tell which copy of a library a handle
// refers to.
std::wstring ModulePath(HMODULE module)
{
    std::wstring path;
    AtlGetModulePath(module, path);
    return path;
}

// GetModuleHandleW takes no reference, so asking whether a path is loaded does not change the
// reference counts the tests measure.
bool IsLoaded(const std::wstring& path)
{
    return ::GetModuleHandleW(path.c_str()) != nullptr;
}

// A folder holding copies of the resource library under other names: a module that plays the
// add-in (the locator) and the scheduling component beside it.
class LibraryFolderTest : public testing::Test
{
protected:
    // Both copies are made from the resource library so they load as real modules. Only the
    // locator is loaded here, so its handle can tell the code under test which folder to search,
    // while the scheduler copy stays unloaded until that code loads it. FALSE lets a copy left by
    // an earlier run be overwritten.
    void SetUp() override
    {
        const std::wstring source = ProgramFolder() + L"\\Quarn.dll";
        ASSERT_TRUE(::CopyFileW(source.c_str(), m_folder.Path(L"Locator.dll").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(source.c_str(), m_folder.Path(L"Ostrel.dll").c_str(), FALSE));
        m_locator.Reset(::LoadLibraryW(m_folder.Path(L"Locator.dll").c_str()));
        ASSERT_TRUE(m_locator);
    }
    // Frees the locator's reference before the scratch folder goes.
    void TearDown() override { m_locator.Reset(); }

    std::wstring SchedulerPath() const { return m_folder.Path(L"Ostrel.dll"); }

    CScratchFolder m_folder{L"addin_libraries"};
    CLibraryHandle m_locator;
};

TEST(GlobalInfo, LoadsTheResourceLibraryWhenFirstAskedAndMakesItTheResourceInstance)
{
    // The ATL module is created before the global state and outlives it, because the global state
    // changes the module's resource instance and the checks after the inner block read it again.
    CAtlModule module;
    const std::wstring library = ProgramFolder() + L"\\Quarn.dll";
    {
        CGlobalInfo info;
        EXPECT_EQ(&info, CGlobalInfo::Instance());
        EXPECT_FALSE(IsLoaded(library)) << "nothing is loaded before it is needed";
        EXPECT_EQ(module.GetModuleInstance(), module.GetResourceInstance());

        const HMODULE resources = info.GetResourceLibrary();
        ASSERT_NE(nullptr, resources);
        EXPECT_EQ(library, ModulePath(resources));
        EXPECT_EQ(resources, module.GetResourceInstance());
        // A second request returns the same handle instead of loading the library again.
        EXPECT_EQ(resources, info.GetResourceLibrary());
        EXPECT_EQ(L"Orvantel Meetings", std::wstring(info.Resources().LoadString(101).GetString()));
    }
    // Leaving the block destroyed the global state: Instance is cleared again, the module's own
    // instance is its resource instance again, and the library is unloaded.
    EXPECT_EQ(nullptr, CGlobalInfo::Instance());
    EXPECT_EQ(module.GetModuleInstance(), module.GetResourceInstance())
        << "no resource instance left dangling";
    EXPECT_FALSE(IsLoaded(library)) << "freed with the global state";
}

TEST_F(LibraryFolderTest, TheSchedulingComponentIsLoadedOnceFromTheAddinsFolder)
{
    {
        CGlobalInfo info;
        // The scheduler is searched for beside the module whose handle Init is given, here the
        // locator in the scratch folder, not beside the test program.
        info.Init(m_locator.Get());
        const HMODULE scheduler = info.GetSchedulerModule();
        ASSERT_NE(nullptr, scheduler);
        EXPECT_EQ(SchedulerPath(), ModulePath(scheduler));

        // A second Init takes no new reference: after the block a single release leaves the module
        // unloaded.
        info.Init(m_locator.Get());
        EXPECT_EQ(scheduler, info.GetSchedulerModule());
        EXPECT_TRUE(IsLoaded(SchedulerPath()));
    }
    EXPECT_FALSE(IsLoaded(SchedulerPath())) << "one reference, given back with the global state";
}

TEST_F(LibraryFolderTest, AHandleBorrowsALoadedModuleUnlessForcedAndFreesOnlyWhatItOwns)
{
    // The test holds its own reference, so a handle that borrows can be told apart from one that
    // owns.
    CLibraryHandle loaded(::LoadLibraryW(SchedulerPath().c_str()));
    ASSERT_TRUE(loaded);
    {
        CDLLHandle borrowed;
        // With false, a module that is already loaded is borrowed: the handle takes no reference,
        // and destroying it leaves the module loaded.
        borrowed.Load(L"Ostrel.dll", m_locator.Get(), false);
        EXPECT_EQ(loaded.Get(), borrowed.Get());
        EXPECT_FALSE(borrowed.IsOwned());
    }
    EXPECT_TRUE(IsLoaded(SchedulerPath()));
    {
        CDLLHandle forced;
        // With true, the handle takes its own reference although the module is loaded. Once it and
        // the test's reference are both released the module is gone, so it gave back exactly the
        // one it took.
        forced.Load(L"Ostrel.dll", m_locator.Get(), true);
        EXPECT_EQ(loaded.Get(), forced.Get());
        EXPECT_TRUE(forced.IsOwned());
    }
    loaded.Reset();
    EXPECT_FALSE(IsLoaded(SchedulerPath())) << "the forced load's reference was given back";

    CDLLHandle handle;
    handle.Load(L"Ostrel.dll", m_locator.Get(), true);
    EXPECT_TRUE(handle.IsOwned());
    // Loading a name that is not found frees the module owned before and leaves the handle empty;
    // a null name leaves it empty as well.
    handle.Load(L"Missing.dll", m_locator.Get(), true);
    EXPECT_EQ(nullptr, handle.Get());
    EXPECT_FALSE(IsLoaded(SchedulerPath())) << "a new load frees the module held before";
    handle.Load(nullptr, m_locator.Get(), true);
    EXPECT_EQ(nullptr, handle.Get());
}
} // namespace
