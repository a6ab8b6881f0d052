#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "records/SettingRecords.h"
#include "support/MyString.h"

namespace com::vandrel::webapp::proto
{
class UserProfile;
} // namespace com::vandrel::webapp::proto

// The signed-in user's account as the meeting client describes it: the base64 UserProfile text of the
// profile reply ("proto"), read into two option words, a few texts and the tracking-field definitions.
// Both COM libraries use it.
class CUserProfile
{
public:
    CUserProfile();
    virtual ~CUserProfile();
    CUserProfile(const CUserProfile&) = delete;
    CUserProfile& operator=(const CUserProfile&) = delete;

    // Decodes the text and takes the new profile: fields it carries replace the held values, absent ones
    // keep them; the tracking fields are rebuilt. False, with the previous profile kept whole, for an
    // empty text and for one that is not base64 of a well-formed UserProfile.
    bool ParseBase64(const CMyString& text);

    // The last profile taken; null before the first.
    const com::vandrel::webapp::proto::UserProfile* GetProto() const { return m_pProfile.get(); }
    // False, leaving fields alone, before a profile was taken; otherwise a copy of the list.
    bool GetTrackingFields(std::vector<TrackingFieldInfo>& fields) const;
    // Field 44 while join domains may be restricted; else empty.
    CMyString GetDefaultJoinDomains() const;

    // Field 1 (the user id), field 14 (the personal link) and field 4, as last taken.
    CMyString GetUserId() const { return m_strField1; }
    CMyString GetField1Text() const { return m_strField1; }
    CMyString GetPersonalLink() const { return m_strField14; }
    CMyString GetField14Text() const { return m_strField14; }
    CMyString GetField4Text() const { return m_strField4; }

    int64_t GetOptionWordA() const { return m_llOptionsA; }
    int64_t GetOptionWordB() const { return m_llOptionsB; }

    bool CanRequireSignedInUsers() const;
    bool CanRestrictJoinDomains() const;
    bool IsSignedInUsersDefault() const;
    bool IsTelephonyAllowed() const;
    // True when an appointment counts as changed as soon as its whole text differs.
    bool CompareWholeAppointment() const;
    bool CompareWholeApptInfo() const { return CompareWholeAppointment(); }
    bool IsLocalRecordingAllowed() const;
    bool IsCloudRecordingAllowed() const;
    bool IsAutoRecordingDefault() const;
    bool IsCloudAutoRecordingDefault() const;
    bool RequiresPasswordForJbhPmi() const;
    bool HasNoDurationLimit() const { return m_bNoDurationLimit; }

private:
    void TakeProfile(const com::vandrel::webapp::proto::UserProfile& profile);

    int64_t m_llOptionsA = 0;
    int64_t m_llOptionsB = 0;
    std::unique_ptr<com::vandrel::webapp::proto::UserProfile> m_pProfile;
    std::vector<TrackingFieldInfo> m_trackingFields;
    CMyString m_strField14;
    CMyString m_strField4;
    CMyString m_strField1;
    bool m_bNoDurationLimit = false;
};
