// The use-after-free detector the toolkit's tests run over (testing/QuarantineHeap.h), proven once: a
// deliberate use after free, in a child run of this program, crashes (a read through a freed object)
// or fails its test (a write into a freed block), where without the detector both would pass unseen.

#include "testing/QuarantineHeap.h"
#include "testing/RunProgram.h"
#include "uitoolkit/core/ControlUI.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace
{

const DWORD kFaultSeen = 0xAF;

// Kept out of the optimiser's sight, so that the freed control is really read through its table.
UiKit::CControlUI* volatile g_victim = nullptr;

LONG CALLBACK ExitOnFault(EXCEPTION_POINTERS* info)
{
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION)
        ::ExitProcess(kFaultSeen);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

// Run only as children of the tests below.
TEST(QuarantineHeapChild, DISABLED_CallThroughFreedObject)
{
    ::AddVectoredExceptionHandler(1, ExitOnFault);
    g_victim = new UiKit::CControlUI;
    delete g_victim;
    EXPECT_STREQ(L"ControlUI", g_victim->GetClass());
}

TEST(QuarantineHeapChild, DISABLED_WriteIntoFreedBlock)
{
    auto* block = new int[4]{1, 2, 3, 4};
    volatile int* written = block;
    delete[] block;
    written[2] = 5;
}

TEST(QuarantineHeap, IsActiveInTheToolkitTests)
{
    EXPECT_TRUE(testing_support::QuarantineHeapActive());
    auto* block = new unsigned char[16];
    delete[] block;
    EXPECT_GE(testing_support::QuarantinedBytes(), 16u);
}

TEST(QuarantineHeap, CatchesAUseAfterFree)
{
    std::string output;
    EXPECT_EQ(
        static_cast<int>(kFaultSeen),
        testing_support::RunThisProgramTest(L"QuarantineHeapChild.DISABLED_CallThroughFreedObject", &output))
        << output;

    output.clear();
    EXPECT_EQ(
        1, testing_support::RunThisProgramTest(L"QuarantineHeapChild.DISABLED_WriteIntoFreedBlock", &output))
        << output;
    EXPECT_NE(std::string::npos, output.find("use after free: 1 freed block(s)")) << output;
}
