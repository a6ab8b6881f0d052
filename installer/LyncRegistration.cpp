/*
 * Registers the launcher brevik.exe with Lync under every parent in kLyncApplicationParents,
 * writing each value in the three views of LyncApplicationViews. When Lync is the sip: handler, it
 * also makes the launcher the handler. Removal deletes the same keys in the same views and
 * unregisters the sip: handler without checking whether registration ever took it.
 */
#include "installer/LyncRegistration.h"

#include "installer/InstallerRegistry.h"
#include "support/Log.h"
#include "support/LyncApplication.h"
#include "support/Paths.h"
#include "support/Registry.h"
#include "support/SipHandler.h"

namespace
{

constexpr DWORD ConversationSession = 0;

// The id is appended straight to the parent's text; no separator is added here.
CMyString ApplicationKey(const wchar_t* parent)
{
    CMyString key(parent);
    key += kLyncApplicationId;
    return key;
}

void WriteString(const CMyString& key, const wchar_t* name, const CMyString& text)
{
    // Results are not checked, so a view that fails does not stop the others.
    for (REGSAM view : LyncApplicationViews)
        RegSetMyString(HKEY_LOCAL_MACHINE, key.GetString(), name, text, view);
}

void WriteApplicationKey(const CMyString& key, const CMyString& launcherPath, const CMyString& name,
                         const CMyString& iconPath)
{
    for (REGSAM view : LyncApplicationViews)
        RegSetDWORD(HKEY_LOCAL_MACHINE, key.GetString(), L"SessionType", ConversationSession, view);
    WriteString(key, L"ApplicationInstallPath", launcherPath);
    // Path holds the command built from the launcher's path, while ApplicationInstallPath holds
    // the bare path.
    WriteString(key, L"Path", CMyString(LyncApplicationCommand(launcherPath.GetString()).c_str()));
    WriteString(key, L"Name", name);
    WriteString(key, L"SmallIcon", iconPath);
}

} // namespace

void RegisterLyncApplication(const CMyString& installFolder, const CInstallFolderResources& resources)
{
    CAutoFunTrace trace(L"RegisterLyncApplication");
    CMyString launcherPath(installFolder);
    AppendPath(launcherPath, L"brevik.exe");
    CMyString iconPath(installFolder);
    AppendPath(iconPath, L"logo.ico");
    const CMyString name = resources.LoadString(LyncApplicationNameString);
    for (const wchar_t* parent : kLyncApplicationParents)
        WriteApplicationKey(ApplicationKey(parent), launcherPath, name, iconPath);
    // The handler is taken over only while Lync holds it, so any other sip: handler is left alone.
    if (IsLyncDefaultSipHandler())
        RegisterSipHandler(launcherPath.GetString());
}

void RemoveLyncApplication()
{
    CAutoFunTrace trace(L"RemoveLyncApplication");
    for (const wchar_t* parent : kLyncApplicationParents)
    {
        const CMyString key = ApplicationKey(parent);
        // Deleted in each view that WriteApplicationKey writes, including the default view.
        for (REGSAM view : LyncApplicationViews)
            RegDeleteKeyTree(HKEY_LOCAL_MACHINE, key.GetString(), view);
    }
    UnregisterSipHandler();
}
