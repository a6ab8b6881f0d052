/*
 * Builds and runs a minimal check that the test binary starts.
 */
#include <windows.h>
#include <gtest/gtest.h>
TEST(Smoke, Runs) { EXPECT_NE(GetCurrentProcessId(), 0u); }
