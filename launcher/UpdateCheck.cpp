/*
 * Runs one update check of a product. Run refuses users who may not install and claims a named
 * event so that only one check of the mode runs, then Offer asks the version checker for a newer
 * version and puts it to the confirmation object. The box's state is stored under HKCU before
 * acting on the answer; Update stages the installer, checks its signature and starts it with the
 * system folder's msiexec, and an installer that fails to start asks again with the dialog still
 * open. The two free functions pair each product's checker with the toolkit dialog.
 */
#include "launcher/UpdateCheck.h"

#include "launcher/InstallerStaging.h"
#include "launcher/InstallerTrust.h"
#include "launcher/LauncherResources.h"
#include "launcher/ProgramStart.h"
#include "launcher/UiUpdateConfirm.h"
#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/Log.h"
#include "support/MessageBoxSeam.h"
#include "support/ProcessUser.h"
#include "support/Registry.h"

namespace
{
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Orvantel\\OutlookPlugin";
constexpr wchar_t kAutoUpdate[] = L"autoUpdate";

std::wstring SystemProgram(const wchar_t* name)
{
    wchar_t folder[MAX_PATH] = {};
    // GetSystemDirectoryW gives 0 on failure and the needed size when MAX_PATH is too small;
    // either way the path is empty and StartInstaller starts nothing.
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    return std::wstring(folder) + L"\\" + name;
}
} // namespace

CUpdateCheck::CUpdateCheck(UpdateMode mode, CCheckVersion& check, IUpdateConfirm& confirm)
    : m_mode(mode), m_check(check), m_confirm(confirm)
{
}

const wchar_t* CUpdateCheck::InstanceEventName(UpdateMode mode)
{
    // Each mode has its own event under Global\, shared by all sessions: an Outlook and a Lync
    // check may run together, two of one mode may not.
    return mode == UpdateModeLyncPlugin ? L"Global\\qLyncPluginCheckForUpdate_BC751DD5-000D-4c9d-A517-FF07A3423FC3"
                                        : L"Global\\qCheckForUpdate_43827BC8-0DCE-4e24-9CB0-A31F922B18C2";
}

int CUpdateCheck::Run(bool promptUpToDate)
{
    CAutoFunTrace trace(L"CUpdateCheck::Run");
    if (!IsInteractiveUser())
    {
        LOG_INFO << L"not a user who may install: no update check";
        return ExitNothing;
    }
    // One creation decides: the event existing already means another check runs.
    CKernelHandle instance(::CreateEventW(nullptr, TRUE, FALSE, InstanceEventName(m_mode)));
    // instance stays open through Offer, so a check started meanwhile sees ERROR_ALREADY_EXISTS.
    if (!instance)
    {
        LOG_ERROR << L"cannot create the update check's event, error " << ::GetLastError();
        return ExitNothing;
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS)
    {
        LOG_INFO << L"another update check runs";
        return ExitNothing;
    }
    return Offer(promptUpToDate);
}

int CUpdateCheck::Offer(bool promptUpToDate)
{
    CAutoFunTrace trace(L"CUpdateCheck::Offer");
    const CMyString version = m_check.CheckOfferRemovingStale();
    if (version.IsEmpty())
    {
        // The up-to-date box only when asked and only for the Outlook plug-in; the Lync check
        // passes false.
        if (promptUpToDate && m_mode == UpdateModeOutlookPlugin)
        {
            const CResourceLoader& resources = LauncherResources();
            ShowMessageBox(::GetActiveWindow(), resources.LoadString(121).GetString(),
                           resources.LoadString(111).GetString(), MB_OK);
        }
        return ExitNothing;
    }
    // A missing autoUpdate value keeps the default 1, so the box starts unticked; 0 starts it
    // ticked.
    DWORD autoUpdate = 1;
    RegGetDWORD(HKEY_CURRENT_USER, kSettingsKey, kAutoUpdate, &autoUpdate);
    bool notShowAgain = autoUpdate == 0;
    for (;;)
    {
        const UpdateChoice choice = m_confirm.Ask(m_mode, version, notShowAgain);
        // Closed returns before StoreChoice, so closing the window keeps the stored setting;
        // Cancel stores it.
        if (choice.answer == UpdateAnswer::Closed)
            return ExitNothing;
        StoreChoice(choice);
        if (choice.answer == UpdateAnswer::Cancel)
            return ExitCancelled;
        bool refused = false;
        if (StartInstaller(refused))
            return ExitInstallerStarted;
        // A refusal (no acceptable installer, a copy or signature failure, no msiexec) ends with 0
        // and no second question; only a failed start asks again.
        if (refused)
            return ExitNothing;
        // The installer did not start: the dialog stays open.
        notShowAgain = choice.hasNotShowAgain ? choice.notShowAgain : notShowAgain;
    }
}

void CUpdateCheck::StoreChoice(const UpdateChoice& choice)
{
    if (choice.hasNotShowAgain)
        RegSetDWORD(HKEY_CURRENT_USER, kSettingsKey, kAutoUpdate, choice.notShowAgain ? 0 : 1);
}

bool CUpdateCheck::StartInstaller(bool& refused)
{
    CAutoFunTrace trace(L"CUpdateCheck::StartInstaller");
    // refused starts true, so every early return counts as a refusal; it is cleared just before
    // the start itself.
    refused = true;
    const CMyString installer = m_check.GetInstallerPath();
    if (installer.IsEmpty())
    {
        DebugText(L"the installer is gone or not acceptable");
        return false;
    }
    // What is checked is what runs: a private copy, held from its check until msiexec, which is given
    // the copy's handles before it runs, ends (launcher/InstallerStaging.h).
    CStagedInstaller staged;
    if (!staged.Stage(installer.GetString()))
    {
        DebugText(L"the installer could not be copied for its check");
        return false;
    }
    // The signature is checked on the staged copy's handle and path against the launcher's own
    // program.
    if (!IsInstallerTrusted(staged.Handle(), staged.Path(), ProgramPath()))
    {
        DebugText(L"the installer is not signed by the launcher's signer: not run");
        return false;
    }
    const std::wstring msiexec = SystemProgram(L"msiexec.exe");
    if (msiexec.empty())
        return false;
    refused = false;
    // msiexec gets "/qb /i" and the quoted staged path, runs in the staged folder and is handed
    // the copy's held handles.
    if (!StartProgram({msiexec, L"/qb /i \"" + staged.Path() + L"\"", staged.Folder(), staged.Held()}))
    {
        DebugText(L"fail to Launch process");
        return false;
    }
    // Reached only after a successful start.
    staged.KeepForInstallation();
    return true;
}

int RunOutlookPluginUpdateCheck(bool promptUpToDate)
{
    COutlookPluginCheckVersion check;
    CUiUpdateConfirm confirm;
    // The dialog lives on the stack, so its window is destroyed when the function returns.
    return CUpdateCheck(UpdateModeOutlookPlugin, check, confirm).Run(promptUpToDate);
}

int RunLyncPluginUpdateCheck()
{
    CLyncPluginCheckVersion check;
    CUiUpdateConfirm confirm;
    return CUpdateCheck(UpdateModeLyncPlugin, check, confirm).Run(false);
}
