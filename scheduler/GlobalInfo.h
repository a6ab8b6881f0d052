#pragma once

// The scheduling component's process-wide state: the resource library (loaded on first use and then
// made the module's resource instance), the signed-in user's profile and conference-list texts with
// the records read from them, the per-user settings files and the alternative hosts chosen in the
// options window.
//
//     CGlobalInfo& info = GetGlobalInfo();
//     CMyString caption = info.LoadString(101);
//     info.SetProfile(replyText);
//
// Files live in the per-user data folder ("userSetting.json", "alternateHosts.json") as UTF-16LE with
// a byte order mark. Everything runs on the add-in's user-interface thread.

#include "scheduler/BuddyInfo.h"
#include "scheduler/ProfileRequests.h"
#include "scheduler/UserSettingFile.h"
#include "records/PacMeetingList.h"
#include "records/UserConfig.h"
#include "records/UserProfile.h"
#include "support/MyString.h"
#include "support/ResourceLoader.h"

#include <windows.h>

#include <memory>
#include <vector>

class ImageEx;

class CGlobalInfo : public CResourceLoader
{
public:
    CGlobalInfo();
    ~CGlobalInfo() override;

    // The resource library, loaded from this module's folder on first use; each call makes it the
    // COM module's resource instance when it is not already. Null when it cannot be loaded.
    HMODULE GetResourceModule();
    // A string of the resource library (which is loaded first when needed); empty when missing.
    CMyString LoadString(UINT id);
    CMyString LoadText(UINT id, const char* type);

    // The meeting client's install state: 2 installed, 0 not installed or unknown.
    int GetClientState() const;

    // Start-up and shut-down of the state for the user-profile objects: Init reads the settings file,
    // starts GDI+ and refreshes the profile silently when the meeting client runs; Uninit writes the
    // file, drops the conference list and the refresh's requests and stops GDI+. Only the first Init
    // and the matching last Uninit act, so several profile objects share one start-up.
    void Init();
    void Uninit();
    bool IsStarted() const { return m_startCount > 0; }
    // Fetches the profile through the meeting client under parent. withMessages: what keeps it from
    // being asked for is shown in a message box; without, nothing is shown and the outcome's failure
    // says it. The outcome's held is true when a profile text is held afterwards (also one read
    // earlier).
    ProfileFetch FetchUserProfile(HWND parent, bool withMessages = true);

    // Takes a profile text that passes CheckProfileText; false (logged, the held profile kept, problem
    // naming the cause when given) for any other.
    bool SetProfile(const CMyString& text, CMyString* problem = nullptr);
    void SetPacList(const CMyString& text);
    CMyString GetProfileText() const { return m_profileText; }
    CMyString GetPacText() const { return m_pacText; }
    UserConfig* GetUserConfig() { return &m_userConfig; }
    CUserProfile* GetUserProfile() { return &m_userProfile; }
    // Null when no usable conference list is held.
    PacMeetingList* GetPacMeetingList() { return m_pacList.get(); }
    // Compact JSON {"pac", "profile"} of the two texts.
    CMyString GetUserSettingJson() const;

    // Reads "userSetting.json" into the state. When the file may be read, set aside or written, and
    // which of the file and the replies is newest, is CUserSettingFile's rule (UserSettingFile.h): a
    // file that is too large, no single JSON object, or whose profile or conference list is no usable
    // text is taken for nothing and set aside; one that cannot be read now is left alone and read
    // again later; what replies brought is never replaced by what the file held.
    void LoadUserSetting();
    // Writes the state to "userSetting.json" when the file may be written over; logged when not.
    void SaveUserSetting();

    void SetAlternateHosts(const std::vector<BuddyInfo>& hosts) { m_pendingHosts = hosts; }
    bool HasPendingAlternateHosts() const { return !m_pendingHosts.empty(); }
    // Replaces the list with the usable saved hosts (entries with an e-mail address; at most a
    // thousand) when the file holds a JSON list or is missing; false, leaving it alone, otherwise.
    bool LoadAlternateHosts(std::vector<BuddyInfo>& hosts) const;
    // Appends the pending hosts not saved yet (e-mail compared ignoring case); the file then holds the
    // usable saved hosts and the new ones, the newest thousand. False when nothing is pending, the file
    // does not hold a JSON list (it is then left alone) or the file cannot be written. The pending
    // hosts stay either way.
    bool SaveAlternateHosts();

    // HKCU "SOFTWARE\Orvantel\OutlookPlugin" "forceIncludeUrlInLocation"; absent counts as on.
    bool GetForceIncludeUrlInLocation() const;
    void SetForceIncludeUrlInLocation(bool force) const;

    // The wait dialogs' animated picture, decoded once while the component is started (GDI+ runs)
    // and shared by every wait dialog; null before the start and after the end.
    ImageEx* GetWaitPicture();

    // The path of a file of the per-user data folder (created when missing); empty when there is none.
    CMyString GetDataFilePath(const wchar_t* name) const;
    // Test seam: the folder of the settings files instead of the per-user data folder (empty: that
    // folder again).
    void SetDataFolder(const CMyString& folder) { m_dataFolder = folder; }
    // Test seam: the operations on "userSetting.json" (null: the file in the data folder again).
    void SetUserSettingFileAccess(ISeenFileStore* access);

private:
    class CUserSettingDisk;

    void ParseProfileProto();
    // What a reply brings, after the settings file's content has been taken when it still may be.
    void BeforeReply();
    void ApplyProfile(const CMyString& text);
    void ApplyPacList(const CMyString& text);
    void TakeUserSetting(const UserSettingContent& content);

    CMyString m_profileText;
    CMyString m_pacText;
    // GetUserSettingJson's text, made when first asked after either text changed; empty till then.
    mutable CMyString m_settingJson;
    UserConfig m_userConfig;
    CUserProfile m_userProfile;
    ULONG_PTR m_gdiplusToken = 0;
    // Goes before GDI+ ends.
    std::unique_ptr<ImageEx> m_waitPicture;
    std::unique_ptr<PacMeetingList> m_pacList;
    std::vector<BuddyInfo> m_pendingHosts;
    int m_startCount = 0;
    CMyString m_dataFolder;
    std::unique_ptr<CUserSettingDisk> m_userSettingDisk;
    CUserSettingFile m_userSettingFile;
    CSilentUpdateUserProfile m_silentRefresh{*this};
};

// The component's one state object (see OstrelModule.h for when it is made).
CGlobalInfo& GetGlobalInfo();
// A string of the resource library through the component's state object.
CMyString GetResourceString(UINT id);
