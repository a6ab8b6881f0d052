#pragma once

// A use-after-free detector for test programs: linked into a program (testing/QuarantineHeap.cpp, see
// ov_quarantine_heap in testing/CMakeLists.txt), it replaces the global operator new and delete. A
// freed block is filled with kFreedByte and kept out of use until the test that freed it has ended, so
// that code still using it reads the pattern (a virtual call through it faults at once) instead of a
// live object of someone else. When each test ends the kept blocks are checked and given back: a block
// whose pattern changed was written after it was freed, and the test fails naming it.

#include <cstddef>

namespace testing_support
{

constexpr unsigned char kFreedByte = 0xDD;

// True in a program the detector is linked into.
bool QuarantineHeapActive();
// Checks the blocks freed so far and gives them back; answers how many were written after they were
// freed. Runs by itself when each test ends.
std::size_t ReleaseQuarantine();
// Bytes freed and not yet given back.
std::size_t QuarantinedBytes();

} // namespace testing_support
