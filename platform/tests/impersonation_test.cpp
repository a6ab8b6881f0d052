// The impersonation scope (Handles.h): every way a scope ends reverts, and a revert that fails ends
// the process before anything else runs as the user. Each case runs in a child run of this program
// (the disabled tests below), which impersonates this test's own user; a line the child prints after
// the scope ended shows that it went on.

#include "platform/Handles.h"
#include "testing/RunProgram.h"
#include "testing/UserToken.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

const char kWentOn[] = "went on after the scope ended";

BOOL WINAPI FailingRevert()
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

void SayWentOn()
{
    std::printf("%s\n", kWentOn);
    std::fflush(stdout);
}

std::wstring ThisProgram()
{
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

int RunChild(const char* test, std::string* output)
{
    const std::string name(test);
    return testing_support::RunProgram(L"\"" + ThisProgram() +
                                           L"\" --gtest_also_run_disabled_tests --gtest_filter=ImpersonationChild." +
                                           std::wstring(name.begin(), name.end()),
                                       output);
}

} // namespace

// Run only as children of the test below.
TEST(ImpersonationChild, DISABLED_RevertFailsAtEnd)
{
    const CKernelHandle token = testing_support::OwnImpersonationToken();
    CImpersonation scope(FailingRevert);
    ASSERT_TRUE(scope.Begin(token.Get()));
    scope.End();
    SayWentOn();
}

TEST(ImpersonationChild, DISABLED_RevertFailsAtScopeExit)
{
    const CKernelHandle token = testing_support::OwnImpersonationToken();
    {
        CImpersonation scope(FailingRevert);
        ASSERT_TRUE(scope.Begin(token.Get()));
    }
    SayWentOn();
}

TEST(ImpersonationChild, DISABLED_RevertFailsAtNextBegin)
{
    const CKernelHandle token = testing_support::OwnImpersonationToken();
    CImpersonation scope(FailingRevert);
    ASSERT_TRUE(scope.Begin(token.Get()));
    scope.Begin(token.Get());
    SayWentOn();
}

TEST(ImpersonationChild, DISABLED_RevertWorks)
{
    const CKernelHandle token = testing_support::OwnImpersonationToken();
    {
        CImpersonation scope;
        ASSERT_TRUE(scope.Begin(token.Get()));
        ASSERT_TRUE(testing_support::IsImpersonating());
    }
    ASSERT_FALSE(testing_support::IsImpersonating());
    SayWentOn();
}

TEST(ImpersonationChild, DISABLED_NothingToRevertWithoutAToken)
{
    CImpersonation scope(FailingRevert);
    ASSERT_FALSE(scope.Begin(nullptr));
    scope.End();
    SayWentOn();
}

TEST(Impersonation, AFailedRevertEndsTheProcessBeforeItGoesOnAsTheUser)
{
    const int ended = static_cast<int>(CImpersonation::kRevertFailedExitCode);
    const struct
    {
        const char* child;
        int exitCode;
        bool wentOn;
    } cases[] = {
        {"DISABLED_RevertFailsAtEnd", ended, false},
        {"DISABLED_RevertFailsAtScopeExit", ended, false},
        {"DISABLED_RevertFailsAtNextBegin", ended, false},
        {"DISABLED_RevertWorks", 0, true},
        {"DISABLED_NothingToRevertWithoutAToken", 0, true},
    };
    for (const auto& c : cases)
    {
        std::string output;
        EXPECT_EQ(c.exitCode, RunChild(c.child, &output)) << c.child << "\n" << output;
        EXPECT_EQ(c.wentOn, output.find(kWentOn) != std::string::npos) << c.child << "\n" << output;
    }
}
