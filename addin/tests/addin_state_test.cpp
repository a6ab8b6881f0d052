// The add-in's global state and its library handle: the resource library is loaded when first
// asked for and becomes the module's resource instance; the scheduling component is loaded once
// from the add-in's folder and kept over a repeated initialisation; a library handle borrows or
// owns its module as asked. The user's configuration read through the user-profile proxy: profile,
// user options and personal audio conferences, texts that are no JSON object, the proxy let go by
// Uninit and made again when next needed. A reference to the state answers null once it is gone.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/core/AddinState.h"
#include "addin/core/DLLHandle.h"
#include "testing/Scratch.h"

#include <new>

namespace
{
using namespace addin_tests;
using testing_support::CScratchFolder;

// Fills a path through AtlGetModulePath so a test can compare a module handle with the file it
// expects that handle to come from.
std::wstring ModulePath(HMODULE module)
{
    std::wstring path;
    AtlGetModulePath(module, path);
    return path;
}

// GetModuleHandleW finds only a module already mapped in this process and adds no reference, so
// checking never keeps a library loaded or loads one.
bool IsLoaded(const std::wstring& path)
{
    return ::GetModuleHandleW(path.c_str()) != nullptr;
}

// A folder holding copies of the resource library under other names: a module that plays the
// add-in (the locator) and the scheduling component beside it.
class LibraryFolderTest : public testing::Test
{
protected:
    // Both copies come from one library under two names; only the locator is loaded here, so its
    // folder is where the state looks, and the scheduler copy stays unloaded until code under test
    // loads it.
    void SetUp() override
    {
        const std::wstring source = ProgramFolder() + L"\\Quarn.dll";
        // FALSE as the last argument lets a copy replace a file left by an earlier run instead of
        // failing.
        ASSERT_TRUE(::CopyFileW(source.c_str(), m_folder.Path(L"Locator.dll").c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(source.c_str(), m_folder.Path(L"Ostrel.dll").c_str(), FALSE));
        m_locator.Reset(::LoadLibraryW(m_folder.Path(L"Locator.dll").c_str()));
        // A fatal assertion in SetUp stops the test body from running, so no test proceeds without
        // a loaded locator.
        ASSERT_TRUE(m_locator);
    }
    void TearDown() override { m_locator.Reset(); }

    std::wstring SchedulerPath() const { return m_folder.Path(L"Ostrel.dll"); }

    CScratchFolder m_folder{L"addin_libraries"};
    // Declared after the folder, so the locator's reference is given back before the folder member
    // is destroyed.
    CLibraryHandle m_locator;
};

TEST(AddinState, LoadsTheResourceLibraryWhenFirstAskedAndMakesItTheResourceInstance)
{
    // Before any load, the module's resource instance equals its module instance; the test checks
    // that this equality returns once the state is gone.
    CAtlModule module;
    const std::wstring library = ProgramFolder() + L"\\Quarn.dll";
    {
        CAddinState info;
        // A live state is the one Instance() answers; after the block closes, Instance() answers
        // null again.
        EXPECT_EQ(&info, CAddinState::Instance());
        EXPECT_FALSE(IsLoaded(library)) << "nothing is loaded before it is needed";
        EXPECT_EQ(module.GetModuleInstance(), module.GetResourceInstance());

        const HMODULE resources = info.GetResourceLibrary();
        ASSERT_NE(nullptr, resources);
        EXPECT_EQ(library, ModulePath(resources));
        EXPECT_EQ(resources, module.GetResourceInstance());
        // A second request returns the same handle, so the library is loaded once and kept.
        EXPECT_EQ(resources, info.GetResourceLibrary());
        // Loading a string resource through Resources() shows the handle reaches the library's
        // real resources.
        EXPECT_EQ(L"Orvantel Meetings", std::wstring(info.Resources().LoadString(101).GetString()));
    }
    EXPECT_EQ(nullptr, CAddinState::Instance());
    EXPECT_EQ(module.GetModuleInstance(), module.GetResourceInstance())
        << "no resource instance left dangling";
    EXPECT_FALSE(IsLoaded(library)) << "freed with the global state";
}

// What the appointment side holds: the state while it lives, then null, also when a later state
// takes the same place in memory.
TEST(AddinStateRef, AnswersItsStateWhileItLivesAndNullAfter)
{
    // Both a default reference and one built from null answer null.
    EXPECT_EQ(nullptr, CAddinStateRef().Get());
    EXPECT_EQ(nullptr, CAddinStateRef(nullptr).Get());

    // The state is built with placement new in a fixed buffer, so a second state can take exactly
    // the same address and show the reference does not just compare pointers.
    alignas(CAddinState) unsigned char place[sizeof(CAddinState)];
    CAddinState* state = new (place) CAddinState();
    const CAddinStateRef held(state);
    const CAddinStateRef copy = held;
    EXPECT_EQ(state, held.Get());
    EXPECT_EQ(state, copy.Get());
    // Placement new needs an explicit destructor call; the buffer itself is stack storage and is
    // not freed.
    state->~CAddinState();
    EXPECT_EQ(nullptr, held.Get());
    EXPECT_EQ(nullptr, copy.Get());

    CAddinState* later = new (place) CAddinState();
    // The check on the old reference only means something if the new state really sits at the old
    // address.
    ASSERT_EQ(static_cast<void*>(state), static_cast<void*>(later));
    EXPECT_EQ(nullptr, held.Get()) << "a reference follows the state it was given, not its address";
    EXPECT_EQ(later, CAddinStateRef(later).Get());
    later->~CAddinState();
}

TEST_F(LibraryFolderTest, TheSchedulingComponentIsLoadedOnceFromTheAddinsFolder)
{
    {
        CAddinState info;
        // The scheduling component is looked up beside the module handle passed here, which is the
        // locator.
        info.Init(m_locator.Get());
        const HMODULE scheduler = info.GetSchedulerModule();
        ASSERT_NE(nullptr, scheduler);
        EXPECT_EQ(SchedulerPath(), ModulePath(scheduler));

        // A second Init keeps the first handle, and the unload after the block shows that only one
        // load reference was ever taken.
        info.Init(m_locator.Get());
        EXPECT_EQ(scheduler, info.GetSchedulerModule());
        EXPECT_TRUE(IsLoaded(SchedulerPath()));
    }
    EXPECT_FALSE(IsLoaded(SchedulerPath())) << "one reference, given back with the global state";
}

TEST_F(LibraryFolderTest, AHandleBorrowsALoadedModuleUnlessForcedAndFreesOnlyWhatItOwns)
{
    CLibraryHandle loaded(::LoadLibraryW(SchedulerPath().c_str()));
    ASSERT_TRUE(loaded);
    {
        CDLLHandle borrowed;
        // With false and the module already loaded, the handle borrows it without a reference, so
        // destroying the handle leaves the module loaded.
        borrowed.Load(L"Ostrel.dll", m_locator.Get(), false);
        EXPECT_EQ(loaded.Get(), borrowed.Get());
        EXPECT_FALSE(borrowed.IsOwned());
    }
    EXPECT_TRUE(IsLoaded(SchedulerPath()));
    {
        CDLLHandle forced;
        // With true, the handle takes its own reference; once `loaded` is reset, the module
        // unloads, which proves the forced handle gave its reference back.
        forced.Load(L"Ostrel.dll", m_locator.Get(), true);
        EXPECT_EQ(loaded.Get(), forced.Get());
        EXPECT_TRUE(forced.IsOwned());
    }
    loaded.Reset();
    EXPECT_FALSE(IsLoaded(SchedulerPath())) << "the forced load's reference was given back";

    CDLLHandle handle;
    handle.Load(L"Ostrel.dll", m_locator.Get(), true);
    EXPECT_TRUE(handle.IsOwned());
    // Loading a name that cannot be found first frees the owned module, then leaves the handle
    // null.
    handle.Load(L"Missing.dll", m_locator.Get(), true);
    EXPECT_EQ(nullptr, handle.Get());
    EXPECT_FALSE(IsLoaded(SchedulerPath())) << "a new load frees the module held before";
    // A null name also leaves the handle null.
    handle.Load(nullptr, m_locator.Get(), true);
    EXPECT_EQ(nullptr, handle.Get());
}

// The global state initialised with the recording proxy, in a folder without a scheduling
// component.
class ProfileTest : public LibraryFolderTest
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first so the copies exist; the scheduler copy is then removed,
        // so Init finds no scheduling component.
        LibraryFolderTest::SetUp();
        ::DeleteFileW(SchedulerPath().c_str());
    }
    void Init() { m_info.Init(m_locator.Get()); }

    // Members are built in declaration order, so the seam exists before the state and is destroyed
    // after it.
    CProxySeam m_proxySeam;
    CAddinState m_info;
};

TEST_F(ProfileTest, ARepeatedInitKeepsTheProxyAndTheModule)
{
    // Asking for the proxy before Init answers null and creates nothing, as the empty record
    // shows.
    EXPECT_EQ(nullptr, m_info.EnsureUserProfileProxy()) << "no proxy before the first Init";
    EXPECT_TRUE(g_proxyRecord.calls.empty());
    Init();
    Init();
    EXPECT_EQ(1u, g_proxyRecord.Count(L"Create"));
    EXPECT_EQ(1u, g_proxyRecord.Count(L"Init"));
    EXPECT_EQ(2u, g_proxyRecord.Count(L"GetUserConfig")) << "each Init reads the configuration";
    EXPECT_EQ(m_locator.Get(), m_info.GetAddinModule());
    // A null locator on a later Init does not replace the first one.
    m_info.Init(nullptr);
    EXPECT_EQ(m_locator.Get(), m_info.GetAddinModule()) << "the first locator stays";
}

TEST_F(ProfileTest, TheConfigurationFeedsOptionsProfileAndConferences)
{
    g_proxyRecord.config = UserConfigText(ProfileJson("user-1", "81234567890"), PacText({"First", "Second"}));
    Init();
    EXPECT_STREQ(L"81234567890", m_info.GetUserOptions().GetPersonalMeetingId().GetString());
    EXPECT_STREQ(L"user-1", m_info.GetUserProfile().GetUserId().GetString());
    ASSERT_NE(nullptr, m_info.GetPACList());
    EXPECT_STREQ(L"Second", m_info.GetPACList()->GetName(1).GetString());

    // Each case gives a number of conference names and whether entries 0 and 1 exist; for example,
    // one name means entry 0 exists and entry 1 does not.
    const struct
    {
        std::vector<std::string> names;
        bool first;
        bool second;
    } cases[] = {{{}, false, false}, {{"Only"}, true, false}, {{"One", "Two"}, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names.size());
        // No ReadUserProfile call comes between cases, so HasPACEntry itself must see the newly
        // set text.
        g_proxyRecord.config = UserConfigText(ProfileJson("user-1"), PacText(c.names));
        EXPECT_EQ(c.first, m_info.HasPACEntry(0));
        EXPECT_EQ(c.second, m_info.HasPACEntry(1));
    }
}

TEST_F(ProfileTest, TheConferenceListIsRebuiltOnlyWhenItsTextChanges)
{
    g_proxyRecord.config = UserConfigText(ProfileJson("u"), PacText({"A"}));
    Init();
    PacMeetingList* list = m_info.GetPACList();
    ASSERT_NE(nullptr, list);
    m_info.ReadUserProfile();
    // Pointer identity shows the list was not rebuilt from an unchanged text.
    EXPECT_EQ(list, m_info.GetPACList()) << "the same text keeps the same list";

    g_proxyRecord.config = UserConfigText(ProfileJson("u"), PacText({"A", "B"}));
    m_info.ReadUserProfile();
    ASSERT_NE(nullptr, m_info.GetPACList());
    EXPECT_EQ(2, m_info.GetPACList()->GetCount());

    // A conference text that does not parse drops the list and leaves null rather than keeping the
    // old list.
    g_proxyRecord.config = UserConfigText(ProfileJson("u"), CMyString(L"not base64 at all"));
    m_info.ReadUserProfile();
    EXPECT_EQ(nullptr, m_info.GetPACList()) << "a text that does not parse leaves no conferences";
}

TEST_F(ProfileTest, TextsThatAreNoConfigurationObjectChangeNothing)
{
    g_proxyRecord.config = UserConfigText(ProfileJson("kept", "81234567890"), PacText({"A"}));
    Init();
    // A snapshot of the profile text taken after a valid read; each bad text below must leave it,
    // the options, the user id and entry 0 unchanged.
    const CMyString profile = m_info.GetProfileText();
    const wchar_t* texts[] = {L"",
                              L"not json",
                              L"[1, 2]",
                              L"\"text\"",
                              L"42",
                              L"null",
                              L"{\"profile\": 5, \"pac\": [1]}",
                              L"{\"profile\": {\"proto\": 1}}"};
    for (const wchar_t* text : texts)
    {
        SCOPED_TRACE(text);
        g_proxyRecord.config = text;
        m_info.ReadUserProfile();
        EXPECT_STREQ(profile.GetString(), m_info.GetProfileText().GetString());
        EXPECT_STREQ(L"81234567890", m_info.GetUserOptions().GetPersonalMeetingId().GetString());
        EXPECT_STREQ(L"kept", m_info.GetUserProfile().GetUserId().GetString());
        EXPECT_TRUE(m_info.HasPACEntry(0));
    }
    // A profile whose own text is no object keeps the user profile as it was.
    g_proxyRecord.config = UserConfigText("[\"proto\"]", PacText({"A"}));
    // Only the profile part is an array here, and the user id read earlier survives.
    m_info.ReadUserProfile();
    EXPECT_STREQ(L"kept", m_info.GetUserProfile().GetUserId().GetString());
}

TEST_F(ProfileTest, UninitLetsTheProxyGoAndTheNextNeedMakesANewOne)
{
    g_proxyRecord.config = UserConfigText(ProfileJson("u"), PacText({"A"}));
    Init();
    ASSERT_TRUE(m_info.HasUserProfileProxy());
    // Cleared so the next comparison sees only what Uninit and the later request do.
    g_proxyRecord.calls.clear();

    m_info.Uninit();
    EXPECT_EQ((std::vector<std::wstring>{L"Uninit", L"Release"}), g_proxyRecord.calls);
    EXPECT_FALSE(m_info.HasUserProfileProxy());
    EXPECT_EQ(nullptr, m_info.GetPACList());
    // Uninit drops the proxy and the list but keeps the profile already read.
    EXPECT_STREQ(L"u", m_info.GetUserProfile().GetUserId().GetString()) << "what was read stays";
    m_info.Uninit();
    EXPECT_EQ(2u, g_proxyRecord.calls.size()) << "a second Uninit does nothing";

    // An appointment window still open asks for the conferences: the link comes back.
    EXPECT_TRUE(m_info.HasPACEntry(0));
    // A later need recreates the proxy in the order Create, Init, then a configuration read.
    EXPECT_EQ((std::vector<std::wstring>{L"Uninit", L"Release", L"Create", L"Init", L"GetUserConfig"}),
              g_proxyRecord.calls);
    // Exactly one proxy is alive after this, the new one.
    EXPECT_EQ(1, g_proxyRecord.alive);
}

TEST_F(ProfileTest, RefreshAsksForASilentFetchAndReadsOnlyWhenItWasTaken)
{
    Init();
    g_proxyRecord.calls.clear();
    g_proxyRecord.config = UserConfigText(ProfileJson("fresh"), PacText({}));
    // A refresh first asks for a silent fetch and reads the configuration only when that request
    // is accepted.
    EXPECT_TRUE(m_info.RefreshUserProfile());
    EXPECT_EQ((std::vector<std::wstring>{L"StartGet silent", L"GetUserConfig"}), g_proxyRecord.calls);
    EXPECT_STREQ(L"fresh", m_info.GetUserProfile().GetUserId().GetString());

    g_proxyRecord.calls.clear();
    // When the fetch request is refused, the refresh returns false and performs no read.
    g_proxyRecord.startGetAnswer = false;
    EXPECT_FALSE(m_info.RefreshUserProfile());
    EXPECT_EQ(std::vector<std::wstring>{L"StartGet silent"}, g_proxyRecord.calls);
}

TEST_F(LibraryFolderTest, WithoutTheComponentsProfileObjectNothingIsReadAndNothingFails)
{
    CAddinState info;
    info.Init(m_locator.Get());
    ASSERT_TRUE(info.HasUserProfileProxy()) << "the add-in's own proxy";
    // An empty configuration from the proxy leaves every read-dependent answer empty or false, and
    // no call fails.
    EXPECT_TRUE(info.EnsureUserProfileProxy()->GetUserConfig().IsEmpty())
        << "a module without class objects gives the proxy no profile object";
    EXPECT_FALSE(info.RefreshUserProfile());
    EXPECT_FALSE(info.HasPACEntry(0));
    EXPECT_TRUE(info.GetProfileText().IsEmpty());
    // Uninit is called before the state goes out of scope, as the add-in does at shutdown.
    info.Uninit();
}
} // namespace
