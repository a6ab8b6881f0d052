/*
 * Keeps the context in use as a file-level pointer that it does not own. When no context is set,
 * OptionsContext falls back to a static empty context. That context gives empty strings, no
 * module, false and no-ops, except for the location switch, which it reports as on.
 * SetOptionsContext swaps the pointer and returns the old one.
 */
#include "options/window/OptionsContext.h"

namespace
{

// The context of windows made before any was put in place.
class CEmptyOptionsContext : public IOptionsContext
{
public:
    const CUserProfile& Profile() override { return m_profile; }
    const UserConfig& Config() override { return m_config; }
    // Reports on, which matches the rule that an absent switch counts as on.
    bool IsUrlInLocationForced() override { return true; }
    void SetUrlInLocationForced(bool) override {}
    HMODULE ResourceModule() override { return nullptr; }
    CMyString ResourceString(UINT) override { return CMyString(); }
    CMyString ResourceText(UINT, const char*) override { return CMyString(); }
    CMyString DataFilePath(const wchar_t*) override { return CMyString(); }
    bool LoadAlternateHosts(std::vector<BuddyInfo>&) override { return false; }
    void SetAlternateHosts(const std::vector<BuddyInfo>&) override {}
    bool FetchMeeting(HWND, const CMyString&, CMyString&, CMyString&) override { return false; }

private:
    CUserProfile m_profile;
    UserConfig m_config;
};

// Null means the empty fallback is in use. The caller must keep a context alive for as long as it
// is set here.
IOptionsContext* g_context = nullptr;

} // namespace

IOptionsContext& OptionsContext()
{
    if (g_context)
        return *g_context;
    static CEmptyOptionsContext empty;
    return empty;
}

// Passing null puts the empty fallback back, because OptionsContext checks for null.
IOptionsContext* SetOptionsContext(IOptionsContext* context)
{
    IOptionsContext* previous = g_context;
    g_context = context;
    return previous;
}

CMyString OptionsString(UINT id)
{
    return OptionsContext().ResourceString(id);
}
