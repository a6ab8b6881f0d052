/*
 * Routes every capability query through one replaceable function pointer. A test installs its own
 * with SetClientCapabilitiesFunction, and a null pointer falls back to PluginGetCapabilities.
 */
#include "scheduler/ClientCapabilities.h"

#include "support/MeetingClient.h"

namespace
{

ClientCapabilitiesFunction g_capabilitiesFunction = nullptr;

} // namespace

int GetClientCapabilities(int* flags)
{
    return g_capabilitiesFunction ? g_capabilitiesFunction(flags) : PluginGetCapabilities(flags);
}

bool HasClientCapability(int flag)
{
    int flags = 0;
    // A failing call counts as no flags, whatever it left in flags.
    return GetClientCapabilities(&flags) == PluginResultOk && (flags & flag) != 0;
}

ClientCapabilitiesFunction SetClientCapabilitiesFunction(ClientCapabilitiesFunction function)
{
    ClientCapabilitiesFunction previous = g_capabilitiesFunction;
    g_capabilitiesFunction = function;
    return previous;
}
