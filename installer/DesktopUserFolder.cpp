/*
 * Runs a caller's work in the product folder inside the user's application-data folder, taking the
 * token of the desktop user and impersonating it when the process runs as System. The test seams
 * are shared under a mutex and copied once per call. The work runs while asUser is still in scope,
 * so the impersonation covers the look-up and the work alike.
 */
#include "installer/DesktopUserFolder.h"

#include "support/Log.h"
#include "support/Paths.h"
#include "support/ProcessUser.h"

#include <mutex>

namespace
{

std::mutex g_seamsLock;
DesktopUserSeams g_seams;

DesktopUserSeams CurrentSeams()
{
    std::lock_guard<std::mutex> hold(g_seamsLock);
    return g_seams;
}

} // namespace

bool WorkInUserDataFolder(const std::function<void(const CMyString& folder)>& work)
{
    CAutoFunTrace trace(L"WorkInUserDataFolder");
    // Copied once, so one call uses a single set of seams even if a test swaps them meanwhile.
    const DesktopUserSeams seams = CurrentSeams();
    // Declared before the impersonation, so that the token outlives it.
    CKernelHandle user;
    CImpersonation asUser;
    // For any other user class, user stays null, so the look-up finds the process's own user's
    // folder.
    if (GetProcessUserClass() == UserClassSystem)
    {
        user = seams.userToken ? seams.userToken() : DuplicateExplorerToken();
        if (!user)
        {
            LOG_WARNING << L"no desktop user to impersonate: nothing done in the user's folder";
            return false;
        }
        if (!asUser.Begin(user.Get()))
        {
            LOG_WARNING << L"the desktop user could not be impersonated, error " << ::GetLastError()
                        << L": nothing done in the user's folder";
            return false;
        }
    }
    CMyString folder;
    const bool found = seams.appDataFolder ? seams.appDataFolder(user.Get(), folder)
                                           : GetUserAppDataFolder(user.Get(), folder);
    if (!found)
    {
        LOG_WARNING << L"the user's application-data folder is unknown: nothing done in it";
        return false;
    }
    // The product folder is only named, not created; work must cope with it being absent.
    AppendPath(folder, AppDataProductFolderName);
    work(folder);
    return true;
}

DesktopUserSeams SetDesktopUserSeams(const DesktopUserSeams& seams)
{
    std::lock_guard<std::mutex> hold(g_seamsLock);
    // Handing back the old seams lets a test put them back when it ends.
    const DesktopUserSeams previous = g_seams;
    g_seams = seams;
    return previous;
}
