// The add-in's process-wide state: the host's version, the resource library with the add-in's
// texts, ribbon XML and pictures, the scheduling component's module, the user-profile proxy and
// what was last read through it (profile text, user options, user profile, personal audio
// conferences), the add-in's settings in the registry, the daily update check that starts the
// launcher, the cache of Exchange-to-SMTP addresses and the message box for the meeting client's
// error codes. One instance exists while the add-in is loaded; it publishes itself for the rest of
// the add-in. The appointment side does not look it up: it is handed a CAddinStateRef (below) when
// it is made.
//
// Settings live under SOFTWARE\Orvantel\OutlookPlugin, in the add-in's own registry view, and are
// read anew at every call: "autoUpdate" (HKLM and HKCU, DWORD, 1 when missing), "syncPresence"
// (HKLM, 1), "forcePlaintext" (HKLM, 0), "forceIncludeUrlInLocation" (HKCU, 0) and
// "lastCheckVersionTime" (HKCU, 8 bytes, signed unix seconds, little-endian).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "addin/core/DLLHandle.h"
#include "addin/core/JsonFileCache.h"
#include "addin/core/UserProfileProxy.h"
#include "platform/atl/Atl.h"
#include "records/PacMeetingList.h"
#include "records/UserConfig.h"
#include "records/UserProfile.h"
#include "support/MyString.h"
#include "support/ResourceLoader.h"

class CAddinState;

// A hold on the add-in state that does not keep it: Get() answers null once the state is gone. The
// objects of an open appointment keep one from their creation, since they may outlive the state
// (the library's state goes when the library unloads, a test's with its test).
class CAddinStateRef
{
public:
    CAddinStateRef() = default;
    // Not explicit: whoever has the state hands it on as it is. Null `state`: a reference that
    // always answers null.
    CAddinStateRef(CAddinState* state) noexcept;

    CAddinState* Get() const noexcept { return m_state.lock().get(); }

private:
    std::weak_ptr<CAddinState> m_state;
};

class CAddinState
{
public:
    CAddinState();
    CAddinState(const CAddinState&) = delete;
    CAddinState& operator=(const CAddinState&) = delete;
    virtual ~CAddinState();

    // The published instance; null while there is none.
    static CAddinState* Instance() noexcept;

    // Life cycle and profile.

    // Loads the scheduling component "Ostrel.dll" from the add-in's folder (the folder of
    // `locator`; null: this add-in's own module), creates the user-profile proxy and reads the
    // user configuration. A later call keeps the module and the locator of the first (objects made
    // from the module stay valid) and only makes a proxy that an Uninit let go, and reads again.
    void Init(HMODULE locator = nullptr);
    // Drops the personal audio conferences and the proxy (and with it the component's link to the
    // meeting client). What was read stays. The next need of the proxy makes a new one.
    void Uninit();
    bool IsInitialised() const noexcept { return m_initialised; }

    void SetOutlookVersion(const wchar_t* text);
    CMyString GetOutlookVersion() const;

    // "Quarn.dll" from the add-in's folder, loaded when first asked for (never while the loader
    // runs this library's entry point) and then made the module's resource instance. Null when
    // it cannot be loaded.
    HMODULE GetResourceLibrary();
    // The loader of the resource library, which GetResourceLibrary has been asked for.
    CResourceLoader& Resources();

    HMODULE GetSchedulerModule() const noexcept { return m_scheduler.Get(); }
    // The module whose folder holds the scheduling component and the launcher.
    HMODULE GetAddinModule() const;

    // The proxy, made anew after an Uninit once Init has run; null before Init or when none can
    // be made. Callers that need the component's link to the meeting client call it first.
    IUserProfileProxy* EnsureUserProfileProxy();
    bool HasUserProfileProxy() const noexcept { return m_proxy != nullptr; }

    // Re-reads the user configuration through the proxy: "profile" feeds the user options,
    // "pac" the personal audio conferences, and the profile's "proto" the user profile. A text
    // equal to the one read last is not parsed again.
    void ReadUserProfile();
    // Has the component fetch the profile silently, then reads it; false without a proxy or when
    // the component did not answer S_OK.
    bool RefreshUserProfile();
    // Re-reads the configuration, then whether personal audio conference `index` (0 or 1) exists.
    bool HasPACEntry(int index);
    // Whether personal audio conference `index` exists in the configuration last read (no reading).
    bool HasReadPACEntry(int index) const;

    UserConfig& GetUserOptions() noexcept { return m_userOptions; }
    CUserProfile& GetUserProfile() noexcept { return m_userProfile; }
    // Null when there are no personal audio conferences.
    PacMeetingList* GetPACList() noexcept { return m_pacList.get(); }
    CMyString GetProfileText() const { return m_profileText; }

    // Settings, update check, address cache, error messages.

    bool IsAutoUpdateEnabled() const;
    bool IsSyncPresence() const;
    bool IsForcePlaintext() const;
    bool IsForceIncludeUrlInLocation() const;

    // Starts the update check when automatic updates are on and the last check is more than a
    // day ago (or stored in the future, as after a clock correction).
    void CheckForUpdateIfDue();
    // Stores the time of the check, then starts "Brevik.exe" from the add-in's folder with
    // "/CheckForUpdate" (and "/PromptUpToDate" when asked) without waiting.
    void CheckForUpdate(bool promptUpToDate);

    // The SMTP addresses cached for an Exchange address in "ex2smtp.json" of the per-user data
    // folder. Load appends them and answers whether there were any; Save replaces the address's
    // list (false, leaving the file as it was, when it holds JSON that is no object, cannot be read now,
    // or holds garbled content that cannot be moved aside). It writes only over what it read.
    bool LoadEx2Smtp(const CMyString& exchangeAddress, std::vector<CMyString>& smtpAddresses) const;
    bool SaveEx2Smtp(const CMyString& exchangeAddress, const std::vector<CMyString>& smtpAddresses) const;

    // Shows the message box for a meeting client's error code (nothing for 0).
    void PopupError(int code);

private:
    friend class CAddinStateRef;

    void UpdatePACList(const CMyString& text);
    void ReleaseUserProfileProxy();

    CMyString m_version;
    CResourceLoader m_resources{CResourceLoader::LoadAsImage};
    CMyString m_profileText;
    // The configuration text the profile, options and conferences were last read from.
    CMyString m_parsedConfig;
    UserConfig m_userOptions;
    CUserProfile m_userProfile;
    std::unique_ptr<PacMeetingList> m_pacList;
    CDLLHandle m_scheduler;
    CComPtr<IUserProfileProxy> m_proxy;
    HMODULE m_locator = nullptr;
    bool m_initialised = false;
    // The address cache's object to add to: empty for a missing one, or one set aside; false when it
    // may not be written over.
    bool AddressCacheToExtend(const CMyString& path, Json::Value& root) const;
    // "ex2smtp.json", read once and kept while the file stays as it was. Some ten thousand people's
    // addresses fit; a larger file is no cache of ours.
    static constexpr DWORD kMaxAddressCacheBytes = 16 * 1024 * 1024;
    mutable CJsonFileCache m_addressCache{kMaxAddressCacheBytes};
    // Its path, found (its folders made) by the first load or by each save.
    mutable CMyString m_addressCachePath;
    // What the references watch: owns nothing, dropped when the state goes.
    std::shared_ptr<CAddinState> m_self{this, [](CAddinState*) {}};
};
