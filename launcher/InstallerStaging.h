// The installer as msiexec runs it. The update folder is the user's to write, so an installer checked
// there could be swapped before msiexec reads it (or while Windows Installer reads it during the
// installation). It is therefore copied, through one handle that denies others' writes, into a new
// folder that only this process's owner and System may write, and it is that copy which is checked
// and run. Once copied, the copy and its folder are held open without letting anyone, their owner
// included, write, delete or rename them; the check reads the copy through that handle, and both
// handles go to msiexec when it starts (before it runs), so the bytes checked stay the bytes at that
// path until msiexec, and with it the installation, has ended, whether or not the launcher is still
// running. If msiexec does not start, the copy goes with the object.
//
//     CStagedInstaller staged;
//     if (staged.Stage(offeredPath) && IsInstallerTrusted(staged.Handle(), staged.Path(), launcher) &&
//         StartProgram({msiexec, L"/qb /i \"" + staged.Path() + L"\"", staged.Folder(), staged.Held()}))
//         staged.KeepForInstallation();
#pragma once

#include "platform/Handles.h"

#include <windows.h>

#include <string>
#include <vector>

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
    // The copy and its folder as held (neither may be written, renamed or deleted meanwhile), for the
    // program that installs from the copy to hold until it ends.
    std::vector<HANDLE> Held() const { return {m_copy.Get(), m_heldFolder.Get()}; }

    // The copy and its folder stay when the object goes (its handles are closed).
    void KeepForInstallation();

    // Where the private folders are made; tests point it at a scratch folder. Empty: the system's
    // temporary folder, then the user's.
    static void SetStagingParent(const std::wstring& parent);

private:
    bool MakePrivateFolder();
    bool CopyAndHold(HANDLE source, LONGLONG size);
    void Discard();

    std::wstring m_folder;
    std::wstring m_path;
    CKernelHandle m_copy;
    CKernelHandle m_heldFolder;
    bool m_keep = false;
};
