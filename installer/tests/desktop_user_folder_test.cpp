// The user's folder as an installer action running as System works in it: looked up and worked in
// while impersonating the desktop user, never as System, and nothing done when that user cannot be
// impersonated. Tests run as one user, so a token of that user stands in for the desktop shell's, and
// recording stand-ins of the look-up and the work tell whether the thread impersonated at the time.

#include "installer/DesktopUserFolder.h"
#include "support/Log.h"
#include "support/ProcessUser.h"
#include "testing/UserToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using testing_support::IsImpersonating;
using testing_support::OwnImpersonationToken;

struct LookUp
{
    bool impersonating = false;
    bool hadToken = false;
};
std::vector<LookUp> g_lookUps;
std::vector<std::wstring> g_log;

bool RecordLookUp(HANDLE user, CMyString& folder)
{
    g_lookUps.push_back({IsImpersonating(), user != nullptr});
    folder = L"C:\\Users\\desk\\AppData\\Roaming";
    return true;
}

bool FailLookUp(HANDLE, CMyString&)
{
    return false;
}

CKernelHandle NoToken()
{
    return CKernelHandle();
}

// A primary token that may only be queried: impersonating it fails.
CKernelHandle QueryOnlyToken()
{
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    return CKernelHandle(token);
}

class DesktopUserFolderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_lookUps.clear();
        g_log.clear();
        m_previousLog = SetLogSink([](const std::wstring& entry) { g_log.push_back(entry); });
    }
    void TearDown() override
    {
        SetDesktopUserSeams(m_previousSeams);
        SetProcessUserClassSource(m_previousClass);
        SetLogSink(m_previousLog);
    }

    void RunAs(int userClass, CKernelHandle (*token)(), bool (*lookUp)(HANDLE, CMyString&) = &RecordLookUp)
    {
        m_userClass = userClass;
        SetProcessUserClassSource([] { return m_userClass; });
        DesktopUserSeams seams;
        seams.userToken = token;
        seams.appDataFolder = lookUp;
        SetDesktopUserSeams(seams);
    }
    // Runs the work, recording whether it ran impersonating and the folder it got.
    bool Work()
    {
        return WorkInUserDataFolder([this](const CMyString& folder) {
            m_workImpersonating.push_back(IsImpersonating());
            m_folder = folder.GetString();
        });
    }
    static bool Logged(const wchar_t* part)
    {
        for (const std::wstring& entry : g_log)
            if (entry.find(L"WARNING") != std::wstring::npos && entry.find(part) != std::wstring::npos)
                return true;
        return false;
    }

    static int m_userClass;
    std::vector<bool> m_workImpersonating;
    std::wstring m_folder;
    DesktopUserSeams m_previousSeams = SetDesktopUserSeams(DesktopUserSeams());
    ProcessUserClassSource m_previousClass = SetProcessUserClassSource(nullptr);
    LogSink m_previousLog = nullptr;
};

int DesktopUserFolderTest::m_userClass = UserClassUnknown;

TEST_F(DesktopUserFolderTest, AsSystemTheFolderIsFoundAndWorkedInAsTheDesktopUser)
{
    RunAs(UserClassSystem, &OwnImpersonationToken);
    EXPECT_TRUE(Work());
    ASSERT_EQ(1u, g_lookUps.size());
    EXPECT_TRUE(g_lookUps[0].impersonating) << "the folder is looked up as the user, not read as System";
    EXPECT_TRUE(g_lookUps[0].hadToken);
    EXPECT_EQ(std::vector<bool>{true}, m_workImpersonating);
    EXPECT_EQ(L"C:\\Users\\desk\\AppData\\Roaming\\Orvantel Outlook Plugin", m_folder);
    EXPECT_FALSE(IsImpersonating()) << "the impersonation ends with the work";
}

TEST_F(DesktopUserFolderTest, AsSystemWithoutTheDesktopUserNothingIsDoneAndItIsLogged)
{
    const struct
    {
        const char* name;
        CKernelHandle (*token)();
        const wchar_t* logged;
    } cases[] = {
        {"no desktop user", &NoToken, L"no desktop user"},
        {"a token that cannot be impersonated", &QueryOnlyToken, L"could not be impersonated"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_lookUps.clear();
        g_log.clear();
        RunAs(UserClassSystem, c.token);
        EXPECT_FALSE(Work());
        EXPECT_TRUE(g_lookUps.empty());
        EXPECT_TRUE(m_workImpersonating.empty());
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_FALSE(IsImpersonating());
    }
}

TEST_F(DesktopUserFolderTest, AnyOtherProcessWorksAsItselfInItsOwnFolder)
{
    for (int userClass : {int(UserClassAdministrator), int(UserClassElevatable), int(UserClassStandard)})
    {
        SCOPED_TRACE(userClass);
        g_lookUps.clear();
        m_workImpersonating.clear();
        RunAs(userClass, &NoToken);
        EXPECT_TRUE(Work());
        ASSERT_EQ(1u, g_lookUps.size());
        EXPECT_FALSE(g_lookUps[0].impersonating);
        EXPECT_FALSE(g_lookUps[0].hadToken) << "the process's own user";
        EXPECT_EQ(std::vector<bool>{false}, m_workImpersonating);
    }
    RunAs(UserClassSystem, &OwnImpersonationToken, &FailLookUp);
    m_workImpersonating.clear();
    EXPECT_FALSE(Work()) << "an unknown folder is no folder to work in";
    EXPECT_TRUE(m_workImpersonating.empty());
    EXPECT_TRUE(Logged(L"folder is unknown"));
    EXPECT_FALSE(IsImpersonating());
}

} // namespace
