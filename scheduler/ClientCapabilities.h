#pragma once

// The meeting client's capability flags as the component asks for them. Every question about a
// capability goes through GetClientCapabilities, so that tests can stand in for the client's answer
// (the access functions never report some of the flags in production).
//
//     int flags = 0;
//     if (GetClientCapabilities(&flags) == PluginResultOk && (flags & kCapabilityPacList)) ...

// Flags the component tests beyond those the access functions name.
constexpr int kCapabilityPacList = 0x80;
constexpr int kCapabilityAutoRecording = 0x800;
constexpr int kCapabilityMuteOnEntry = 0x1000;
constexpr int kCapabilityAlternateHosts = 0x2000;
constexpr int kCapabilityDialinCountries = 0x4000;

// PluginGetCapabilities, or the function a test put in its place.
int GetClientCapabilities(int* flags);
// True when the client reports the flag; a failing call reports none.
bool HasClientCapability(int flag);

// Test seam: replaces the source of the flags (null: the access functions again); returns the
// previous replacement.
using ClientCapabilitiesFunction = int (*)(int* flags);
ClientCapabilitiesFunction SetClientCapabilitiesFunction(ClientCapabilitiesFunction function);
