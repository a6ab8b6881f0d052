#include "installer/LyncRegistration.h"

#include "installer/InstallerRegistry.h"
#include "support/Log.h"
#include "support/Paths.h"
#include "support/Registry.h"
#include "support/SipHandler.h"

namespace
{

constexpr DWORD ConversationSession = 0;

CMyString ApplicationKey(const wchar_t* parent)
{
    CMyString key(parent);
    key += LyncApplicationId;
    return key;
}

void WriteString(const CMyString& key, const wchar_t* name, const CMyString& text)
{
    for (REGSAM view : LyncApplicationViews)
        RegSetMyString(HKEY_LOCAL_MACHINE, key.GetString(), name, text, view);
}

void WriteApplicationKey(const CMyString& key, const CMyString& launcherPath, const CMyString& name,
                         const CMyString& iconPath)
{
    for (REGSAM view : LyncApplicationViews)
        RegSetDWORD(HKEY_LOCAL_MACHINE, key.GetString(), L"SessionType", ConversationSession, view);
    WriteString(key, L"ApplicationInstallPath", launcherPath);
    WriteString(key, L"Path", LyncApplicationCommand(launcherPath));
    WriteString(key, L"Name", name);
    WriteString(key, L"SmallIcon", iconPath);
}

} // namespace

CMyString LyncApplicationCommand(const CMyString& launcherPath)
{
    CMyString command;
    command.Format(L"\"%s\" /Invite \"Host=<%%user-id%%>\" \"Contacts=%%contact-id%%\"", launcherPath.GetString());
    return command;
}

void RegisterLyncApplication(const CMyString& installFolder, const CInstallFolderResources& resources)
{
    CAutoFunTrace trace(L"RegisterLyncApplication");
    CMyString launcherPath(installFolder);
    AppendPath(launcherPath, L"brevik.exe");
    CMyString iconPath(installFolder);
    AppendPath(iconPath, L"logo.ico");
    const CMyString name = resources.LoadString(LyncApplicationNameString);
    for (const wchar_t* parent : LyncApplicationParents)
        WriteApplicationKey(ApplicationKey(parent), launcherPath, name, iconPath);
    if (IsLyncDefaultSipHandler())
        RegisterSipHandler(launcherPath.GetString());
}

void RemoveLyncApplication()
{
    CAutoFunTrace trace(L"RemoveLyncApplication");
    for (const wchar_t* parent : LyncApplicationParents)
    {
        const CMyString key = ApplicationKey(parent);
        for (REGSAM view : LyncApplicationViews)
            RegDeleteKeyTree(HKEY_LOCAL_MACHINE, key.GetString(), view);
    }
    UnregisterSipHandler();
}
