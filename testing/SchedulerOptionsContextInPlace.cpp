// Linked into a test or demo program that shows the meeting options windows over the scheduler's
// state, as Ostrel.dll does: puts the scheduler's context in place before main runs, so that every
// window the program makes reads the profile, resources and data folder the program set up.
#include "ostrel/SchedulerOptionsContext.h"

namespace
{

const bool g_contextInPlace = (UseSchedulerOptionsContext(), true);

} // namespace
