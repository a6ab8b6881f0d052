// The registration of the add-in's classes, one table per class under the number of its registry
// script. Every class gets the ProgIDs "OVOutlookPlugin." + its name (and + ".1"), and its class
// key with the class identifier spelled as its script spells it. Script 101, the application
// identifier's, is written by the module itself (CMernowModule).
#pragma once

#include <windows.h>

#include "platform/atl/Registrar.h"

enum EMernowScript : UINT
{
    ScriptAppId = 101,
    ScriptOutlookConnector = 102,
    ScriptExpEventsMan = 103,
    ScriptAppService = 104,
    ScriptExplorerService = 105,
    ScriptMyMailEvents = 106,
    ScriptExpEvents = 107,
    ScriptKivoApp = 111,
    ScriptMyApptEvents = 114,
    ScriptKivoAppt = 116,
    ScriptKivoExp = 117,
    ScriptAppointmentService = 118,
    ScriptKivoSchedulerProxy = 119,
    ScriptKivoUserProfileProxy = 120,
};

inline constexpr wchar_t kMernowAppId[] = L"{BC72F744-EAAE-4707-8E77-7237F9802AD0}";
inline constexpr wchar_t kMernowAppName[] = L"OVOutlookPlugin";

// The table of a class script; empty for a number that is no class script.
CRegistrarTable MernowScriptTable(EMernowScript script);

// For DECLARE_REGISTRY_TABLE.
template <EMernowScript script> CRegistrarTable MernowScriptTableOf()
{
    return MernowScriptTable(script);
}
