// The add-in's process-wide state: life cycle, libraries and the user's profile.
#include "addin/core/AddinState.h"

#include <json/value.h>

#include "platform/atl/AtlModule.h"
#include "records/JsonText.h"
#include "support/Log.h"
#include "support/Paths.h"

namespace
{
// Holds the add-in's single process-wide state, which its constructor registers in g_instance and
// its destructor clears. Init records the add-in module, loads the scheduler library once, creates
// the user profile proxy and reads the profile. The profile's JSON gives the profile text, which
// is parsed into user options and a base64 proto profile, and it gives the PAC meeting list. The
// resource library is loaded on first use and made the ATL module's resource instance. Uninit
// drops the PAC list and the parsed-text cache, so the next read parses again.
CAddinState* g_instance = nullptr;

// Identifier of the resource library's word "and" for the dial-in lines of the conferences.
constexpr UINT kAndWordText = kPacAndWordStringId;

// The string member of a JSON object text; empty when the text is no object or lacks it.
CMyString StringMemberOf(const CMyString& jsonText, const char* name)
{
    Json::Value root;
    CMyString value;
    if (!jsonText.IsEmpty() && ParseJson(jsonText, root))
    {
        if (const Json::Value* member = FindMember(root, name))
            ReadString(*member, value);
    }
    return value;
}
} // namespace

// A null state leaves the reference empty; otherwise it copies m_self, which the destructor
// resets.
CAddinStateRef::CAddinStateRef(CAddinState* state) noexcept
{
    if (state)
        m_state = state->m_self;
}

CAddinState::CAddinState()
{
    g_instance = this;
}

CAddinState::~CAddinState()
{
    ReleaseUserProfileProxy();
    CAtlModule* module = CAtlModule::Current();
    // The module's resource instance is cleared only while it is still this state's library.
    if (module && m_resources.GetHandle() && module->GetResourceInstance() == m_resources.GetHandle())
        module->SetResourceInstance(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
    m_self.reset();
}

CAddinState* CAddinState::Instance() noexcept
{
    return g_instance;
}

void CAddinState::Init(HMODULE locator)
{
    CAutoFunTrace trace(L"CAddinState::Init");
    // Only the first Init takes the locator. m_initialised is set before the proxy is requested,
    // because EnsureUserProfileProxy creates none until then.
    if (!m_initialised && locator)
        m_locator = locator;
    // A module once loaded stays: objects made from it may be alive.
    if (!m_scheduler.Get())
        m_scheduler.Load(L"Ostrel.dll", GetAddinModule(), true);
    m_initialised = true;
    EnsureUserProfileProxy();
    ReadUserProfile();
}

// m_initialised stays true, so a later read can create the proxy again.
void CAddinState::Uninit()
{
    CAutoFunTrace trace(L"CAddinState::Uninit");
    m_pacList.reset();
    m_parsedConfig.Empty();
    ReleaseUserProfileProxy();
}

void CAddinState::SetOutlookVersion(const wchar_t* text)
{
    m_version = text;
}

CMyString CAddinState::GetOutlookVersion() const
{
    return m_version;
}

HMODULE CAddinState::GetResourceLibrary()
{
    // A failed load leaves the handle null, so the next call tries again.
    if (!m_resources.GetHandle() && m_resources.Load(L"Quarn.dll"))
    {
        if (CAtlModule* module = CAtlModule::Current())
            module->SetResourceInstance(m_resources.GetHandle());
    }
    return m_resources.GetHandle();
}

CResourceLoader& CAddinState::Resources()
{
    GetResourceLibrary();
    return m_resources;
}

HMODULE CAddinState::GetAddinModule() const
{
    return m_locator ? m_locator : GetThisModuleHandle();
}

IUserProfileProxy* CAddinState::EnsureUserProfileProxy()
{
    CAutoFunTrace trace(L"CAddinState::EnsureUserProfileProxy");
    // Gives null before Init. A failed creation is not remembered, so the next call tries again.
    if (m_proxy || !m_initialised)
        return m_proxy;
    CComPtr<IUserProfileProxy> proxy;
    if (FAILED(CreateUserProfileProxy(&proxy)) || !proxy)
    {
        LOG_WARNING << L"no user profile proxy";
        return nullptr;
    }
    proxy->Init();
    m_proxy = proxy;
    return m_proxy;
}

void CAddinState::ReleaseUserProfileProxy()
{
    CComPtr<IUserProfileProxy> proxy;
    proxy.Attach(m_proxy.Detach());
    if (proxy)
        proxy->Uninit();
}

void CAddinState::ReadUserProfile()
{
    CAutoFunTrace trace(L"CAddinState::ReadUserProfile");
    CMyString config;
    if (IUserProfileProxy* proxy = EnsureUserProfileProxy())
        config = proxy->GetUserConfig();
    // Every window opening asks: the text parsed last time gives what it gave then.
    if (!config.IsEmpty() && config.Compare(m_parsedConfig) == 0)
        return;
    m_parsedConfig = config;
    Json::Value root;
    if (!config.IsEmpty() && ParseJson(config, root))
    {
        CMyString text;
        if (const Json::Value* profile = FindMember(root, "profile"); profile && ReadString(*profile, text))
        {
            m_profileText = text;
            m_userOptions.Parse(m_profileText);
        }
        if (const Json::Value* pac = FindMember(root, "pac"); pac && ReadString(*pac, text))
            UpdatePACList(text);
    }
    // m_profileText keeps the last profile when config is empty or has no profile member, so proto
    // is then parsed from that earlier text.
    const CMyString proto = StringMemberOf(m_profileText, "proto");
    if (!proto.IsEmpty())
        m_userProfile.ParseBase64(proto);
}

bool CAddinState::RefreshUserProfile()
{
    CAutoFunTrace trace(L"CAddinState::RefreshUserProfile");
    IUserProfileProxy* proxy = EnsureUserProfileProxy();
    if (!proxy || !proxy->StartGet(false))
        return false;
    ReadUserProfile();
    return true;
}

bool CAddinState::HasPACEntry(int index)
{
    CAutoFunTrace trace(L"CAddinState::HasPACEntry");
    // Reads the profile first, which is quick when its text has not changed; HasReadPACEntry uses
    // the list as it stands.
    ReadUserProfile();
    return HasReadPACEntry(index);
}

bool CAddinState::HasReadPACEntry(int index) const
{
    return m_pacList && !m_pacList->GetName(index).IsEmpty();
}

void CAddinState::UpdatePACList(const CMyString& text)
{
    // A list is kept while its source text stays the same. A changed text that fails to parse
    // leaves no list at all.
    if (m_pacList && m_pacList->GetSourceText().Compare(text) != 0)
        m_pacList.reset();
    if (m_pacList)
        return;
    auto list = std::make_unique<PacMeetingList>();
    if (list->Parse(text, Resources().LoadString(kAndWordText)))
        m_pacList = std::move(list);
}
