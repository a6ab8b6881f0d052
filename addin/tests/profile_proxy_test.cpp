// The user-profile proxy: the host description it passes, the silent fetch it asks for, the
// configuration it reads, advising and un-advising around the component's object, what it does
// without that object, and the global state with the proxy on the real scheduling component
// (which keeps the per-user settings file, so the tests run one at a time).
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "addin/tests/SchedulerProxyTestSupport.h"

#include "addin/core/AddinState.h"
#include "addin/core/KivoUserProfileProxy.h"
#include "testing/OstrelLibrary.h"
#include "testing/meeting_client/harness/ClientProcess.h"

namespace
{
using namespace addin_tests;

// EXPECT is used rather than ASSERT because the helper returns a value. On failure the caller gets
// a null proxy.
CComPtr<IUserProfileProxy> MakeProxy()
{
    CComPtr<IUserProfileProxy> proxy;
    EXPECT_EQ(S_OK, CreateUserProfileProxy(&proxy));
    return proxy;
}

TEST(ProfileProxy, TheHostDescriptionNamesTheHostAndItsVersion)
{
    // The version is read from the live CAddinState. It is empty while no state exists or none was
    // set, and otherwise the set text verbatim, é included.
    EXPECT_EQ(std::wstring(L"{\"customer\":\"outlook\",\"version\":\"\"}\n"),
              CKivoUserProfileProxy::BuildCustomInfo().GetString())
        << "no global state";
    CAddinState info;
    EXPECT_EQ(std::wstring(L"{\"customer\":\"outlook\",\"version\":\"\"}\n"),
              CKivoUserProfileProxy::BuildCustomInfo().GetString());
    info.SetOutlookVersion(L"16.0.0.4266 \u00e9");
    EXPECT_EQ(std::wstring(L"{\"customer\":\"outlook\",\"version\":\"16.0.0.4266 \u00e9\"}\n"),
              CKivoUserProfileProxy::BuildCustomInfo().GetString());
}

TEST(ProfileProxy, InitAdvisesAndDescribesTheHostUninitUnadvisesAndLetsTheObjectGo)
{
    // While the seam lives, the proxy finds the recording object and its calls land in
    // g_profileObjectRecord.
    CSchedulerObjectSeam seam;
    CAddinState info;
    info.SetOutlookVersion(L"16.0");
    g_profileObjectRecord.config = L"{\"pac\":\"\",\"profile\":\"\"}\n";
    CComPtr<IUserProfileProxy> proxy = MakeProxy();
    proxy->Init();
    proxy->Init();
    // Two Init calls still record one Advise and one Init, with the host description as its
    // argument.
    EXPECT_EQ(1, g_profileObjectRecord.alive) << "a second Init keeps the object";
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Advise", L"Init {\"customer\":\"outlook\",\"version\":\"16.0\"}\n"}),
        g_profileObjectRecord.calls);

    EXPECT_EQ(L"{\"pac\":\"\",\"profile\":\"\"}\n", std::wstring(proxy->GetUserConfig().GetString()));
    EXPECT_TRUE(proxy->StartGet(false));
    // StartGet(false) is recorded as -1 and StartGet(true) as 0.
    EXPECT_TRUE(proxy->StartGet(true));
    g_profileObjectRecord.startGetResult = S_FALSE;
    EXPECT_FALSE(proxy->StartGet(false)) << "only S_OK counts";
    EXPECT_EQ(
        (std::vector<std::wstring>{L"GetUserConfig", L"StartGet -1", L"StartGet 0", L"StartGet -1"}),
        std::vector<std::wstring>(g_profileObjectRecord.calls.begin() + 2, g_profileObjectRecord.calls.end()))
        << "a silent fetch is bSilent VARIANT_TRUE";

    proxy->Uninit();
    // Uninit un-advises and releases the object, so the live count drops to 0.
    EXPECT_EQ(L"UnAdvise", g_profileObjectRecord.calls.back());
    EXPECT_EQ(0, g_profileObjectRecord.alive);
    // A second Uninit has no object left to call. GetUserConfig then answers empty without calling
    // anything.
    proxy->Uninit();
    EXPECT_TRUE(proxy->GetUserConfig().IsEmpty());
    // Detach hands over the last reference. Release returning 0 shows no reference taken for
    // advising is still held.
    EXPECT_EQ(0u, proxy.Detach()->Release()) << "the sink reference was given back";
}

TEST(ProfileProxy, WithoutTheComponentsObjectNothingIsCalledAndNothingFails)
{
    // The seam is built with false, so no object is available. Every call then returns false or
    // empty, and nothing is recorded.
    CSchedulerObjectSeam seam(false);
    CComPtr<IUserProfileProxy> proxy = MakeProxy();
    proxy->Init();
    EXPECT_FALSE(proxy->StartGet(false));
    EXPECT_TRUE(proxy->GetUserConfig().IsEmpty());
    proxy->Uninit();
    EXPECT_TRUE(g_profileObjectRecord.calls.empty());
}

TEST(ProfileProxy, TheSinkTakesNotificationsWithoutActing)
{
    CComObject<CKivoUserProfileProxy>* made = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKivoUserProfileProxy>::CreateInstance(&made));
    // CreateInstance leaves the reference count at 0. owner takes the first reference, so the
    // object is freed when owner goes out of scope.
    CComPtr<IUnknown> owner(made->GetUnknown());
    CComQIPtr<IKivoSchedulerSink> sink(owner);
    ASSERT_TRUE(sink);
    // The completion notification with a null argument is simply acknowledged with S_OK.
    EXPECT_EQ(S_OK, sink->Notify(GET_USER_PROFILE_DONE, nullptr));
    EXPECT_TRUE(CComQIPtr<IKivoUserProfileProxy>(owner));
}

// The global state of a test program that lies beside the real scheduling component.
class RealComponentTest : public testing::Test
{
protected:
    // Each test starts only once every meeting client is closed, and stops if closing fails.
    void SetUp() override { ASSERT_TRUE(meeting_client_testing::CloseAllClients()); }

    static HRESULT CanUnloadNow(HMODULE module)
    {
        using Function = HRESULT(STDAPICALLTYPE*)();
        // The export is looked up by name and cast through void* to the function type. A module
        // without it answers E_NOTIMPL.
        const auto function =
            reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, "DllCanUnloadNow")));
        return function ? function() : E_NOTIMPL;
    }

    CComInitialize m_com;
    ostrel_testing::CUserSettingFileGuard m_settings;
};

TEST_F(RealComponentTest, TheGlobalStateHoldsTheComponentsProfileObjectUntilUninit)
{
    CAddinState info;
    info.SetOutlookVersion(L"16.0.1");
    // Init with no module argument loads the real scheduling component, whose path must equal
    // OstrelPath.
    info.Init();
    const HMODULE scheduler = info.GetSchedulerModule();
    ASSERT_NE(nullptr, scheduler);
    EXPECT_EQ(ostrel_testing::OstrelPath(), [&] {
        std::wstring path;
        AtlGetModulePath(scheduler, path);
        return path;
    }());
    ASSERT_TRUE(info.HasUserProfileProxy());
    EXPECT_EQ(S_FALSE, CanUnloadNow(scheduler)) << "the component's profile object is alive";

    // The real component's configuration must parse as JSON and carry both "profile" and "pac".
    const CMyString config = info.EnsureUserProfileProxy()->GetUserConfig();
    Json::Value root;
    ASSERT_TRUE(ParseJson(config, root)) << config.ToUtf8();
    EXPECT_TRUE(root.isMember("profile"));
    EXPECT_TRUE(root.isMember("pac"));

    info.Uninit();
    EXPECT_FALSE(info.HasUserProfileProxy());
    EXPECT_EQ(S_OK, CanUnloadNow(scheduler)) << "Uninit let the component's object go";
}
} // namespace
