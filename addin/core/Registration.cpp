// The class scripts of the add-in.
#include "addin/core/Registration.h"

#include "MernowLib.h"

#include <string>

namespace
{
// What one class script writes.
struct MernowClassScript
{
    // The key MernowScriptTable matches the requested script against.
    EMernowScript script;
    const wchar_t* name; // the coclass name
    const CLSID* clsid;
    const wchar_t* clsidText;      // as the script writes it
    const wchar_t* threadingModel; // null: the script writes no ThreadingModel value
    // False for the two proxy classes and true for every other entry.
    bool programmable;
};

// One entry per script; MernowScriptTable uses the first entry whose script matches.
const MernowClassScript kScripts[] = {
    {ScriptOutlookConnector, L"OutlookConnector", &CLSID_OutlookConnector,
     L"{46626C8C-21D9-403C-B483-59105F72579A}", L"Apartment", true},
    {ScriptExpEventsMan, L"ExpEventsMan", &CLSID_ExpEventsMan, L"{4BCFEC08-51E5-4592-ADA9-31BE1D53FD0E}",
     L"Apartment", true},
    {ScriptAppService, L"AppService", &CLSID_AppService, L"{F0B68C61-6702-40B7-BDFD-09A43A037CE4}", nullptr,
     true},
    {ScriptExplorerService, L"ExplorerService", &CLSID_ExplorerService,
     L"{F43E323C-7579-4ACB-B4ED-1E7AA33B34B1}", L"Apartment", true},
    {ScriptMyMailEvents, L"MyMailEvents", &CLSID_MyMailEvents, L"{2124FA62-C4BB-4AE4-A12B-1BBD29FEB276}",
     L"Apartment", true},
    {ScriptExpEvents, L"ExpEvents", &CLSID_ExpEvents, L"{197B34A1-5E98-4A69-9B52-67D3A4FAE5FB}", L"Apartment",
     true},
    {ScriptKivoApp, L"KivoApp", &CLSID_KivoApp, L"{CC79F637-137E-40AF-9040-AC6A04793428}", L"Apartment",
     true},
    {ScriptMyApptEvents, L"MyApptEvents", &CLSID_MyApptEvents, L"{41377378-451A-4F3C-85E5-38DF05560FDA}",
     L"Apartment", true},
    {ScriptKivoAppt, L"KivoAppt", &CLSID_KivoAppt, L"{8F303B3A-E297-4491-9793-092900B1D944}", L"Apartment",
     true},
    {ScriptKivoExp, L"KivoExp", &CLSID_KivoExp, L"{F37C3B17-0326-44FF-986D-0CC11B94159E}", L"Apartment",
     true},
    {ScriptAppointmentService, L"AppointmentService", &CLSID_AppointmentService,
     L"{1B495C64-E719-4687-9660-CB98772541B4}", L"Apartment", true},
    {ScriptKivoSchedulerProxy, L"KivoSchedulerProxy", &CLSID_KivoSchedulerProxy,
     L"{D53FDC94-422F-40f5-BE32-E40500298592}", L"Apartment", false},
    {ScriptKivoUserProfileProxy, L"KivoUserProfileProxy", &CLSID_KivoUserProfileProxy,
     L"{D2F79126-232F-44af-BAB8-356983CBB19F}", L"Apartment", false},
};
} // namespace

// Builds the registrar table of one class from its entry. Example: KivoApp gives the ProgID
// "OVOutlookPlugin.KivoApp", the versioned ProgID "OVOutlookPlugin.KivoApp.1" and the description
// "KivoApp Class".
CRegistrarTable MernowScriptTable(EMernowScript script)
{
    for (const MernowClassScript& entry : kScripts)
    {
        if (entry.script != script)
            continue;
        const std::wstring progId = std::wstring(L"OVOutlookPlugin.") + entry.name;
        const std::wstring versionedProgId = progId + L".1";
        const std::wstring description = std::wstring(entry.name) + L" Class";
        // info holds c_str pointers into these local strings, which end with this iteration, so it
        // is handed to ForClass right here.
        CClassRegistration info{entry.clsid,         progId.c_str(),       versionedProgId.c_str(),
                                description.c_str(), entry.threadingModel, &LIBID_MernowLib,
                                entry.programmable};
        info.clsidText = entry.clsidText;
        return CRegistrarTable::ForClass(info);
    }
    // A script with no entry gives a default-constructed table.
    return CRegistrarTable();
}
