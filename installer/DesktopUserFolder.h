#pragma once

// The add-in's data folder of the user an installer action works for, and the work done in it.
// Windows Installer may run an action as System, while the folder, and the registry value that names
// it, are the user's to change: the name could lead to a share on a host of the user's choosing
// (which System would sign in to as the computer) or into another user's profile. A process running
// as System therefore does all of it as the desktop user, impersonating the token of that user's
// shell for the look-up and the work alike, so that it reaches and changes only what that user could
// (a folder that policy redirects to a share is reached with the user's own sign-in); when it cannot
// impersonate that user it does nothing there. Any other process is the user it works for and works
// as itself.
//
//     WorkInUserDataFolder([](const CMyString& folder) {
//         RemoveUserFolderFiles(folder, L"defaultSetting*.json");
//     });

#include "platform/Handles.h"
#include "support/MyString.h"

#include <windows.h>

#include <functional>

// Runs work with the add-in's folder inside the user's application-data folder (not created). False,
// and logged, when work did not run: no desktop user to impersonate, the impersonation failed, or the
// user's application-data folder is unknown.
bool WorkInUserDataFolder(const std::function<void(const CMyString& folder)>& work);

// Seams for tests: where a process running as System takes the desktop user's token from, and how a
// user's application-data folder is found (given the user's token, null for the process's own user).
// A null member means the system (DuplicateExplorerToken, GetUserAppDataFolder). Returns the previous
// seams.
struct DesktopUserSeams
{
    CKernelHandle (*userToken)() = nullptr;
    bool (*appDataFolder)(HANDLE user, CMyString& folder) = nullptr;
};
DesktopUserSeams SetDesktopUserSeams(const DesktopUserSeams& seams);
