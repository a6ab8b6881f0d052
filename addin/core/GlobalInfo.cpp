// The add-in's process-wide state.
#include "addin/core/GlobalInfo.h"

#include "platform/atl/AtlModule.h"
#include "support/Log.h"
#include "support/Paths.h"

namespace
{
CGlobalInfo* g_instance = nullptr;
} // namespace

CGlobalInfo::CGlobalInfo()
{
    // The newest instance is published; an earlier one stays alive, but Instance no longer returns
    // it.
    g_instance = this;
}

CGlobalInfo::~CGlobalInfo()
{
    CAtlModule* module = CAtlModule::Current();
    // The module's resource instance is cleared only while it is still this loader's library, so
    // it is not left pointing at a module that m_resources lets go of.
    if (module && m_resources.GetHandle() && module->GetResourceInstance() == m_resources.GetHandle())
        module->SetResourceInstance(nullptr);
    // Only the published instance unpublishes itself, so destroying an older instance leaves a
    // newer one reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

CGlobalInfo* CGlobalInfo::Instance() noexcept
{
    return g_instance;
}

void CGlobalInfo::Init(HMODULE locator)
{
    CAutoFunTrace trace(L"CGlobalInfo::Init");
    // Once a module is held, later calls do nothing, whatever locator they pass.
    if (!m_scheduler.Get())
        m_scheduler.Load(L"Ostrel.dll", locator ? locator : GetThisModuleHandle(), true);
}

void CGlobalInfo::SetOutlookVersion(const wchar_t* text)
{
    m_version = text;
}

CMyString CGlobalInfo::GetOutlookVersion() const
{
    return m_version;
}

HMODULE CGlobalInfo::GetResourceLibrary()
{
    // A failed load leaves the handle null, so the next call tries again.
    if (!m_resources.GetHandle() && m_resources.Load(L"Quarn.dll"))
    {
        if (CAtlModule* module = CAtlModule::Current())
            module->SetResourceInstance(m_resources.GetHandle());
    }
    return m_resources.GetHandle();
}

CResourceLoader& CGlobalInfo::Resources()
{
    GetResourceLibrary();
    return m_resources;
}

bool CGlobalInfo::HasPACEntry(int) const
{
    // Always false here, whatever the index.
    return false;
}
