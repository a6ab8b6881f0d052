/*
 * Registers the scheduler and user-profile classes with the component's DLL module, and gives out
 * that module through the lazily made holder of process-wide objects.
 */
#include "scheduler/OstrelModule.h"

#include "scheduler/KivoScheduler.h"
#include "scheduler/KivoUserProfile.h"
#include "support/MeetingClient.h"
#include "support/ProcessUser.h"

namespace
{

BEGIN_OBJECT_MAP(g_ostrelObjects)
OBJECT_ENTRY(CLSID_KivoScheduler, CKivoScheduler)
OBJECT_ENTRY(CLSID_KivoUserProfile, CKivoUserProfile)
END_OBJECT_MAP()

} // namespace

COstrelModule::COstrelModule()
{
    SetObjectMap(g_ostrelObjects);
    SetAppId(kOstrelAppId, kOstrelAppName);
}

COstrelStatics::CSupportStatics::CSupportStatics()
{
    // These calls make their function-local statics before the module and state members are built,
    // so those statics are destroyed after them.
    CPluginImpHelper::Instance();
    GetHostVersion();
}

COstrelStatics& GetOstrelStatics()
{
    static COstrelStatics statics;
    return statics;
}

COstrelModule& GetOstrelModule()
{
    return GetOstrelStatics().Module();
}
