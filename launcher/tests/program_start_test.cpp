// A program the launcher starts with handles to hold: they are in it before it runs and go when it
// ends, not when the launcher lets go of its own. The recording stand-in of the launcher serves as
// the program: it waits for its log while this test holds the log, so the test can look while it
// runs.
#include "launcher/ProgramStart.h"
#include "platform/Handles.h"
#include "testing/MessagePump.h"
#include "testing/Scratch.h"
#include "testing/launcher/LauncherRecorder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

bool CanWrite(const std::wstring& path)
{
    CKernelHandle writer(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    return writer.IsValid();
}

TEST(ProgramStartTest, AStartedProgramHoldsTheHandlesItWasGivenUntilItEnds)
{
    testing_support::CScratchFolder scratch(L"held");
    const std::wstring path = scratch.Path(L"held.bin");
    std::ofstream(std::filesystem::path(path)) << "checked";
    testing_support::CLauncherRecorder recorder;
    CKernelHandle log(::CreateFileW(recorder.LogPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(log);
    CKernelHandle held(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);

    ASSERT_TRUE(StartProgram({testing_support::CLauncherRecorder::StandInProgram(), L"/hold", scratch.Path(),
                              {held.Get()}}));
    held.Reset();
    EXPECT_FALSE(CanWrite(path)) << "the program holds the file";

    log.Reset();
    ASSERT_TRUE(recorder.WaitForStarts(1));
    EXPECT_EQ(L"/hold", recorder.Starts()[0].arguments);
    EXPECT_TRUE(testing_support::PumpUntil([&] { return CanWrite(path); }, 20000)) << "and lets go when it ends";
}

TEST(ProgramStartTest, AHandleThatCannotBeGivenIsNoStart)
{
    testing_support::CScratchFolder scratch(L"held");
    testing_support::CLauncherRecorder recorder;
    // No handle of this process has this value.
    const HANDLE none = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x3FFFFFF0));
    EXPECT_FALSE(StartProgram({testing_support::CLauncherRecorder::StandInProgram(), L"/hold", scratch.Path(),
                               {none}}));
    EXPECT_TRUE(recorder.Starts().empty());
}

} // namespace
