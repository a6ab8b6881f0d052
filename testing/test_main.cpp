#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// The test runner's note that the program began (see scripts/wine-run.sh): a failure without it is
// a process Wine did not start, not a test that failed.
void NoteStarted()
{
    const char* path = std::getenv("OV_TEST_STARTED");
    if (path == nullptr || *path == '\0')
        return;
    if (FILE* file = std::fopen(path, "w"))
        std::fclose(file);
}
} // namespace

int main(int argc, char** argv)
{
    // A crashing or failing test must end the run, never wait at an error box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    NoteStarted();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
