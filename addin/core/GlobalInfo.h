// The add-in's process-wide state: Outlook's version, the resource library with the add-in's
// texts, ribbon XML and pictures, and the scheduling component's module. One instance exists while
// the add-in is loaded; it publishes itself for the rest of the add-in.
#pragma once

#include <windows.h>

#include "addin/core/DLLHandle.h"
#include "support/MyString.h"
#include "support/ResourceLoader.h"

class CGlobalInfo
{
public:
    CGlobalInfo();
    CGlobalInfo(const CGlobalInfo&) = delete;
    CGlobalInfo& operator=(const CGlobalInfo&) = delete;
    virtual ~CGlobalInfo();

    // The published instance; null while there is none.
    static CGlobalInfo* Instance() noexcept;

    // Loads the scheduling component "Ostrel.dll" from the folder of `locator` (null: this
    // add-in's own module). A later call keeps the module the first one loaded, so that objects
    // created from it stay valid.
    void Init(HMODULE locator = nullptr);

    void SetOutlookVersion(const wchar_t* text);
    CMyString GetOutlookVersion() const;

    // "Quarn.dll" from the add-in's folder, loaded when first asked for (never while the loader
    // runs this library's entry point) and then made the module's resource instance. Null when
    // it cannot be loaded.
    HMODULE GetResourceLibrary();
    // The loader of the resource library, which GetResourceLibrary has been asked for.
    CResourceLoader& Resources();

    HMODULE GetSchedulerModule() const noexcept { return m_scheduler.Get(); }

    // Whether the user's profile holds a personal audio conference at that index (0 or 1). None is
    // known before the profile has been read.
    bool HasPACEntry(int index) const;

private:
    CMyString m_version;
    CResourceLoader m_resources{CResourceLoader::LoadAsImage};
    CDLLHandle m_scheduler;
};
