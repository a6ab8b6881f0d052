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
        const wchar_t* child;
        int exitCode;
        bool wentOn;
    } cases[] = {
        {L"DISABLED_RevertFailsAtEnd", ended, false},
        {L"DISABLED_RevertFailsAtScopeExit", ended, false},
        {L"DISABLED_RevertFailsAtNextBegin", ended, false},
        {L"DISABLED_RevertWorks", 0, true},
        {L"DISABLED_NothingToRevertWithoutAToken", 0, true},
    };
    for (const auto& c : cases)
    {
        std::string output;
        const int exitCode =
            testing_support::RunThisProgramTest(std::wstring(L"ImpersonationChild.") + c.child, &output);
        EXPECT_EQ(c.exitCode, exitCode) << c.child << "\n" << output;
        EXPECT_EQ(c.wentOn, output.find(kWentOn) != std::string::npos) << c.child << "\n" << output;
    }
}
