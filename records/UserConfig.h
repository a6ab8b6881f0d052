#pragma once

#include <cstdint>
#include <vector>

#include "records/SettingRecords.h"
#include "support/MyString.h"

// The user's scheduling defaults read from the top-level keys of the profile reply's JSON: audio
// defaults, personal meeting number, the users this user schedules for, default option bits, dial-in
// countries, feature bits and the upgrade link. Both COM libraries use it.
class UserConfig
{
public:
    UserConfig();

    // False, changing nothing, for an empty text or one that does not parse as JSON (UTF-8). Otherwise
    // everything is reset and filled from the keys present; keys of an unexpected type are skipped.
    bool Parse(const CMyString& profileJson);
    // Every value back to its start value.
    void Reset();

    bool IsThirdPartyAudioEnabled() const { return m_bThirdPartyAudioEnabled; }
    // 3 when 3rd-party audio is enabled and the default; else 2 (telephone and computer audio).
    int GetDefaultAudioOption() const { return m_nDefaultAudioOption; }
    bool UseRandomPasswordByDefault() const { return m_bRandomPassword; }
    CMyString GetThirdPartyAudioText() const { return m_strThirdPartyAudio; }
    CMyString GetPersonalMeetingId() const { return m_strPersonalMeetingId; }
    bool IsJbhDefault() const { return m_bJbhDefault; }
    bool IsBothAudioDefault() const { return m_bBothAudioDefault; }
    bool IsHostVideoDefault() const { return m_bHostVideoDefault; }
    bool IsParticipantsVideoDefault() const { return m_bParticipantsVideoDefault; }
    const DialinCountryInfo* GetDialinCountries() const { return &m_dialinCountries; }
    bool SupportsDialinCountrySelection() const { return (m_llFeatureOptions & 1) != 0; }
    int64_t GetFeatureOptions() const { return m_llFeatureOptions; }
    UpgradeLinkInfo GetUpgradeInfo() const { return m_upgradeInfo; }
    // The "bosses" value as compact JSON, empty when the profile has none.
    CMyString GetBossesText() const { return m_strBosses; }

    // Appends the users this user schedules for (entries of "bosses" that are objects; an empty display
    // name becomes the e-mail) and sorts the list by display name ignoring case. False when none was
    // appended; the list is then unchanged.
    bool GetBosses(std::vector<BossInfo>& bosses) const;
    // The first boss (in configuration order) one of whose comma-separated e-mail addresses equals,
    // ignoring case, the "smtp" of an entry of the owner JSON array. False when either text is no array
    // or nothing matches; boss is then unchanged. Empty addresses never match.
    bool FindBossByOwner(const CMyString& ownerJson, BossInfo& boss) const;

private:
    bool m_bThirdPartyAudioEnabled = false;
    bool m_bThirdPartyAudioDefault = false;
    int m_nDefaultAudioOption = 2;
    bool m_bRandomPassword = false;
    CMyString m_strThirdPartyAudio;
    CMyString m_strPersonalMeetingId;
    CMyString m_strBosses;
    // The object entries of "bosses", read once per parse: every window opening asks for them.
    std::vector<BossInfo> m_bosses;
    bool m_bJbhDefault = false;
    bool m_bBothAudioDefault = false;
    bool m_bHostVideoDefault = false;
    bool m_bParticipantsVideoDefault = false;
    DialinCountryInfo m_dialinCountries;
    int64_t m_llFeatureOptions = 0;
    UpgradeLinkInfo m_upgradeInfo;
};
