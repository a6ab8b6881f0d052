// The calendar host's interface identifiers, event DISPIDs and constants, as the add-in sees
// them. The simulated objects answer the interface identifiers with their dispatch interface;
// README.md lists which object answers which.
#pragma once

#include "platform/host/HostObjectModel.h"

namespace simhost
{
using namespace hostmodel;
} // namespace simhost
