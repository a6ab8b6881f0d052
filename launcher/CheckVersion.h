// Whether a newer installer of the add-in or of the Lync integration waits in the per-user update
// folder. Something outside the system downloads the installer into the folder and writes its
// "version.json" ({"version": "5.2.1", "installer": "<file name>.msi"}); the check reads them,
// compares the offered version with the installed one and cleans up.
//
//     COutlookPluginCheckVersion check;
//     if (check.HasNewerOfferRemovingStale())
//         ... offer check.CheckOfferRemovingStale(), install check.GetInstallerPath() ...
#pragma once

#include "support/MyString.h"

#include <windows.h>

class CCheckVersion
{
public:
    virtual ~CCheckVersion() = default;

    // The update folder (created when missing); false when it cannot be found.
    virtual bool GetUpdateFolder(CMyString& folder) = 0;
    // "major.minor.build" of the installed product, or empty when it is not installed.
    virtual void GetInstalledVersion(CMyString& version) = 0;
    virtual bool IsInstalled() = 0;

    // The product version of a file; false (all parts 0) when it has none.
    static bool GetFileVersion(const wchar_t* path, WORD& major, WORD& minor, WORD& build, WORD& revision);
    // Up to three numbers separated by "."; missing parts are 0.
    static void ParseVersion(const wchar_t* text, int& major, int& minor, int& build);
    // One to four decimal numbers from 0 to 65535 separated by ".", nothing else.
    static bool IsWellFormedVersion(const wchar_t* text);
    // Major, then minor, then build: 1 when a is greater, -1 when smaller, 0 when equal.
    static int CompareVersion(const wchar_t* a, const wchar_t* b);
    // A plain file name ending in ".msi": no folder, drive or device part, no quote, wildcard or
    // control character, and no name Windows reserves for a device ("CON.msi", "lpt1 .x.msi").
    static bool IsPlainInstallerName(const CMyString& name);
    static bool IsReservedDeviceName(const CMyString& name);

    // The offered version when it is newer than the installed one and its installer lies in the
    // folder; else empty. An offered version that is not newer is stale: the check deletes its
    // installer and "version.json" from the folder.
    CMyString CheckOfferRemovingStale();
    // Whether CheckOfferRemovingStale finds a newer version (deleting a stale offer the same way).
    bool HasNewerOfferRemovingStale();
    // The installer's file name from "version.json" when it is a plain ".msi" name, else empty.
    CMyString GetInstallerName();
    // The installer's full path in the update folder when its name is accepted and the file exists.
    CMyString GetInstallerPath();
    // Deletes the accepted installer and "version.json" from the update folder; nothing else.
    void Cleanup();

private:
    bool ReadVersionFile(CMyString& offered, CMyString& installer);
};

// The add-in: its update folder is "<application data>\Orvantel Outlook Plugin\CheckForUpdate"; it is
// installed when its connector class is registered, in the version of the registered library.
class COutlookPluginCheckVersion : public CCheckVersion
{
public:
    bool GetUpdateFolder(CMyString& folder) override;
    void GetInstalledVersion(CMyString& version) override;
    bool IsInstalled() override;
};

// The Lync integration: "<application data>\Orvantel Lync Plugin\CheckForUpdate"; installed when its
// Lync application key opens, in the version of the program the key names.
class CLyncPluginCheckVersion : public CCheckVersion
{
public:
    bool GetUpdateFolder(CMyString& folder) override;
    void GetInstalledVersion(CMyString& version) override;
    bool IsInstalled() override;

private:
    // The Lync application key of the integration (Lync 2013, then the older client).
    bool FindApplicationKey(CMyString& key);
};

// Creates "<application data>\<product>\CheckForUpdate" and both folders above it when missing.
bool MakeUpdateFolder(const wchar_t* product, CMyString& folder);
