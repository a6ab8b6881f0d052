// The update-check jobs: at most one check of each product at a time and only for a user who may
// install; a newer version in the update folder is offered in the update dialog, and the user's
// answer runs the installer with the system's msiexec, or cancels.
//
// Exit codes: 0 when nothing was offered, the dialog was closed or the installer was refused; 1
// after the installer started; 2 after Cancel.
#pragma once

#include "launcher/CheckVersion.h"
#include "launcher/UpdateConfirm.h"

#include <string>

class CUpdateCheck
{
public:
    enum ExitCode : int
    {
        ExitNothing = 0,
        ExitInstallerStarted = 1,
        ExitCancelled = 2,
    };

    CUpdateCheck(UpdateMode mode, CCheckVersion& check, IUpdateConfirm& confirm);

    // The whole job: the user and single-instance tests, then the offer.
    int Run(bool promptUpToDate);
    // The offer alone: the dialog when a newer version waits, else the up-to-date box when asked.
    int Offer(bool promptUpToDate);

    // The named event that keeps one check of the mode running.
    static const wchar_t* InstanceEventName(UpdateMode mode);

private:
    // Starts the accepted installer; false when it was refused or could not be started.
    bool StartInstaller(bool& refused);
    void StoreChoice(const UpdateChoice& choice);

    UpdateMode m_mode;
    CCheckVersion& m_check;
    IUpdateConfirm& m_confirm;
};

// The jobs of "/CheckForUpdate" and "/LyncPluginCheckForUpdate".
int RunOutlookPluginUpdateCheck(bool promptUpToDate);
int RunLyncPluginUpdateCheck();
