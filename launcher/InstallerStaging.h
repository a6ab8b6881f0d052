// The installer as msiexec runs it. The update folder is the user's to write, so an installer checked
// there could be swapped before msiexec reads it (or while Windows Installer reads it during the
// installation). It is therefore copied, through one handle that denies others' writes, into a new
// folder that only this process's owner and System may write, and it is that copy which is checked
// and run. The copy is held, denying writes, while it is checked and msiexec is started; once msiexec
// has started it stays, since the installation reads it, and otherwise it goes with the object.
//
//     CStagedInstaller staged;
//     if (staged.Stage(offeredPath) && IsInstallerTrusted(staged.Handle(), staged.Path(), launcher) &&
//         StartProgram({msiexec, L"/qb /i \"" + staged.Path() + L"\"", staged.Folder()}))
//         staged.KeepForInstallation();
#pragma once

#include "platform/Handles.h"

#include <windows.h>

#include <string>

class CStagedInstaller
{
public:
    CStagedInstaller() = default;
    ~CStagedInstaller();
    CStagedInstaller(const CStagedInstaller&) = delete;
    CStagedInstaller& operator=(const CStagedInstaller&) = delete;

    // Installers larger than this are not copied.
    static constexpr LONGLONG kMaxInstallerBytes = 1024LL * 1024 * 1024;

    // Copies the offered installer, a regular file that is no link, into a new private folder (in the
    // system's temporary folder, else the user's). False when it could not be opened or copied; the
    // folder is then removed again.
    bool Stage(const std::wstring& offered);

    const std::wstring& Folder() const { return m_folder; }
    const std::wstring& Path() const { return m_path; }
    // The copy, open for reading; others may read it, not write, rename or delete it.
    HANDLE Handle() const { return m_copy.Get(); }

    // The copy and its folder stay when the object goes (the handle is closed).
    void KeepForInstallation();

    // Where the private folders are made; tests point it at a scratch folder. Empty: the system's
    // temporary folder, then the user's.
    static void SetStagingParent(const std::wstring& parent);

private:
    bool MakePrivateFolder();
    void Discard();

    std::wstring m_folder;
    std::wstring m_path;
    CKernelHandle m_copy;
    bool m_keep = false;
};
