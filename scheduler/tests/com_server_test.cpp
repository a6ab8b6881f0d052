// The library reached the way the add-in reaches it: loaded by path, class objects from its exported
// DllGetClassObject, objects from their factories, called through their interfaces.
#include "testing/OstrelLibrary.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using ostrel_testing::COstrelLibrary;

// Each test starts with COM initialised for the thread, the user setting file under its guard, and
// the library loaded with nothing yet holding it, so every later CanUnloadNow answer counts only
// the test's own objects, factories and locks.
class OstrelServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Checked first, because every later step makes COM calls on this thread.
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_TRUE(m_library.Load());
        // The baseline: S_OK here means any later S_FALSE comes from a reference the test itself
        // took.
        ASSERT_EQ(S_OK, m_library.CanUnloadNow());
    }

    // Members are built in declaration order and destroyed in reverse, so COM is initialised
    // before the library loads and uninitialised only after the library member is gone.
    CComInitialize m_com;
    ostrel_testing::CUserSettingFileGuard m_settings;
    COstrelLibrary m_library;
};

// A live object of either class holds the library, so CanUnloadNow stays S_FALSE until the last
// pointer to the last object is released.
TEST_F(OstrelServerTest, BothClassesComeFromTheirFactories)
{
    CComPtr<IKivoScheduler> scheduler;
    ASSERT_EQ(S_OK, m_library.Create(CLSID_KivoScheduler, &scheduler));
    CComPtr<IKivoUserProfile> profile;
    ASSERT_EQ(S_OK, m_library.Create(CLSID_KivoUserProfile, &profile));
    EXPECT_EQ(S_FALSE, m_library.CanUnloadNow());

    // Only the class's own interface: no IDispatch, no other class's interface.
    CComPtr<IDispatch> dispatch;
    // A refused query must leave the CComPtr empty, since the same dispatch holder is used again
    // for the second query.
    EXPECT_EQ(E_NOINTERFACE, scheduler->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    EXPECT_EQ(E_NOINTERFACE, profile->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    CComPtr<IKivoUserProfile> wrong;
    EXPECT_EQ(E_NOINTERFACE,
              scheduler->QueryInterface(IID_IKivoUserProfile, reinterpret_cast<void**>(&wrong)));
    CComPtr<IKivoSchedulerSink> sink;
    EXPECT_EQ(E_NOINTERFACE,
              profile->QueryInterface(IID_IKivoSchedulerSink, reinterpret_cast<void**>(&sink)));
    CComPtr<IUnknown> unknown;
    // COM identity: going through IUnknown and back must give the very pointer the factory handed
    // out, which is compared below.
    ASSERT_EQ(S_OK, profile->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)));
    CComPtr<IKivoUserProfile> again;
    ASSERT_EQ(S_OK, unknown->QueryInterface(IID_IKivoUserProfile, reinterpret_cast<void**>(&again)));
    EXPECT_EQ(profile.p, again.p);

    // A few calls through the virtual tables, as the add-in makes them.
    CComBSTR kivoInfo(LR"({"meetingKey":""})");
    CComBSTR apptInfo(LR"({"subject":"Review","duration":"30"})");
    EXPECT_EQ(S_OK, scheduler->SetMeetingInfo(kivoInfo, apptInfo));
    // Seeded with text so that the zero length below proves the call writes the out value rather
    // than leaving it as it was.
    CComBSTR error(L"previous");
    EXPECT_EQ(S_OK, scheduler->GetActionError(&error));
    EXPECT_EQ(0u, error.Length());
    EXPECT_EQ(S_OK, scheduler->Delete(0));
    CComBSTR config;
    EXPECT_EQ(S_OK, profile->GetUserConfig(&config));
    // Only the first seven characters are compared, the opening {"pac": of the settings text; the
    // message prints the whole text on failure.
    EXPECT_EQ(0, wcsncmp(config.m_str, L"{\"pac\":", 7)) << config.m_str;
    CComBSTR customInfo(LR"({"customer":"outlook","version":"16.0.1"})");
    EXPECT_EQ(S_OK, profile->Init(customInfo));

    scheduler.Release();
    // The profile object is still held through profile, unknown and again, so the library stays
    // held after the scheduler goes.
    EXPECT_EQ(S_FALSE, m_library.CanUnloadNow());
    // The refused queries never set dispatch, and releasing an empty CComPtr does nothing.
    dispatch.Release();
    unknown.Release();
    again.Release();
    profile.Release();
    // S_OK comes back only once all three pointers to the one profile object are released.
    EXPECT_EQ(S_OK, m_library.CanUnloadNow());
}

// A class object in hand counts as a reference, and LockServer keeps the library held when no
// object or factory is left; one lock count is shared by both classes' factories.
TEST_F(OstrelServerTest, FactoriesAndLocksHoldTheLibrary)
{
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, m_library.GetClassObject(CLSID_KivoUserProfile, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)));
    EXPECT_EQ(S_FALSE, m_library.CanUnloadNow());
    CComPtr<IKivoUserProfile> first;
    CComPtr<IKivoUserProfile> second;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IKivoUserProfile, reinterpret_cast<void**>(&first)));
    ASSERT_EQ(S_OK,
              factory->CreateInstance(nullptr, IID_IKivoUserProfile, reinterpret_cast<void**>(&second)));
    // The factory makes a new object for each request, not one shared instance.
    EXPECT_NE(first.p, second.p);
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    factory.Release();
    first.Release();
    second.Release();
    // Only the lock is left here, and it alone keeps the answer at S_FALSE.
    EXPECT_EQ(S_FALSE, m_library.CanUnloadNow()) << "locked";

    ASSERT_EQ(S_OK, m_library.GetClassObject(CLSID_KivoScheduler, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)));
    // Unlocking through the scheduler's factory undoes the lock taken through the profile's,
    // because the library keeps a single count.
    ASSERT_EQ(S_OK, factory->LockServer(FALSE));
    factory.Release();
    EXPECT_EQ(S_OK, m_library.CanUnloadNow());
}

TEST_F(OstrelServerTest, RequestsItCannotServeFail)
{
    // A null out pointer is refused before the class is looked at.
    EXPECT_EQ(E_POINTER, m_library.GetClassObject(CLSID_KivoScheduler, IID_IClassFactory, nullptr));
    // The sink class only describes the add-in's object.
    for (const CLSID* clsid : {&CLSID_KivoSchedulerSink, &IID_IKivoScheduler, &LIBID_KivoSchedulerLib})
    {
        // Seeded with a non-null value so the next check proves the export clears the out pointer
        // on failure; the three ids are a sink class, an interface and a type library, none of
        // them a class the library serves.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, m_library.GetClassObject(*clsid, IID_IClassFactory, &out));
        EXPECT_EQ(nullptr, out);
    }
    void* out = reinterpret_cast<void*>(1);
    // A served class asked for anything but IClassFactory is refused, and out is cleared again.
    EXPECT_EQ(E_NOINTERFACE, m_library.GetClassObject(CLSID_KivoScheduler, IID_IDispatch, &out));
    EXPECT_EQ(nullptr, out);

    CComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, m_library.GetClassObject(CLSID_KivoScheduler, IID_IClassFactory,
                                             reinterpret_cast<void**>(&factory)));
    CComPtr<IDispatch> dispatch;
    EXPECT_EQ(E_NOINTERFACE,
              factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    CComPtr<IUnknown> outer;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&outer)));
    CComPtr<IUnknown> inner;
    // With a non-null outer unknown the factory refuses aggregation, even when IID_IUnknown is
    // asked for.
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&inner)));
    outer.Release();
    factory.Release();
    // The refused requests left no reference behind: once the one object and the factory are
    // released the answer is S_OK again.
    EXPECT_EQ(S_OK, m_library.CanUnloadNow());
}

TEST_F(OstrelServerTest, TheLibraryNamesItself)
{
    wchar_t name[32] = {};
    // LoadStringW returns the number of characters copied and zero when the string is missing; 32
    // is the buffer's size in characters.
    ASSERT_GT(LoadStringW(m_library.Module(), 100, name, 32), 0);
    EXPECT_EQ(std::wstring(L"Ostrel"), name);
}

// The resource library is mapped on first use, not while the library loads: until then its file
// can be deleted (a mapped file cannot).
TEST(OstrelLoadTest, ResourceLibraryIsMappedOnFirstUse)
{
    CComInitialize com;
    ostrel_testing::CUserSettingFileGuard settings;
    // Both libraries are copied into a scratch folder, so deleting Quarn.dll there leaves the
    // built copy alone.
    testing_support::CScratchFolder folder;
    const std::wstring ostrel = folder.Path(L"Ostrel.dll");
    const std::wstring quarn = folder.Path(L"Quarn.dll");
    const std::wstring quarnBuilt = ostrel_testing::ProgramFolder() + L"\\Quarn.dll";
    // FALSE lets CopyFileW replace a file of that name.
    ASSERT_TRUE(CopyFileW(ostrel_testing::OstrelPath().c_str(), ostrel.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(quarnBuilt.c_str(), quarn.c_str(), FALSE));
    {
        // Loaded from the copy, so the Quarn.dll beside it is the file deleted and checked below.
        CLibraryHandle library(LoadLibraryW(ostrel.c_str()));
        ASSERT_TRUE(library.IsValid());
        // Deleting succeeds while nothing has mapped the file; it is then copied back so that the
        // first use below finds it.
        EXPECT_TRUE(DeleteFileW(quarn.c_str())) << "not mapped by loading the library";
        ASSERT_TRUE(CopyFileW(quarnBuilt.c_str(), quarn.c_str(), FALSE));

        // GetProcAddress returns a FARPROC, and the cast through void* turns it into the export's
        // own signature.
        auto getClassObject = reinterpret_cast<ostrel_testing::DllGetClassObjectFunction>(
            reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllGetClassObject")));
        ASSERT_NE(nullptr, getClassObject);
        CComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK,
                  getClassObject(CLSID_KivoScheduler, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        // factory is declared after library, so it is released at the closing brace before the
        // library handle.
        EXPECT_FALSE(DeleteFileW(quarn.c_str())) << "mapped once a class object was asked for";
    }
}

} // namespace
