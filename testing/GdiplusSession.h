#pragma once

// Starts GDI+ for a test and shuts it down again (the user-profile object does this in production).

#include "platform/GdiplusSession.h"

namespace testing_support
{
using ::CGdiplusSession;
} // namespace testing_support
