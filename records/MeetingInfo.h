#pragma once

#include <cstdint>
#include <memory>

#include <json/value.h>

#include "records/AudioOption.h"
#include "support/MyString.h"

namespace com::vandrel::webapp::proto
{
class MeetingProto;
} // namespace com::vandrel::webapp::proto

// One meeting as the meeting client describes it: a base64 MeetingProto text decoded into a few texts,
// the option words and the meeting-info JSON that the options window reads. Both COM libraries use it.
// The JSON is built from the decoded message when it is first asked for.
class CMeetingInfo
{
public:
    CMeetingInfo();
    virtual ~CMeetingInfo();
    CMeetingInfo(const CMeetingInfo&) = delete;
    CMeetingInfo& operator=(const CMeetingInfo&) = delete;

    // Decodes the text and reads the meeting. False for an empty text, which changes nothing. False also
    // when the text is not base64 of a well-formed MeetingProto: the record then holds no meeting (no
    // message, empty JSON, option words 0), which callers take as "no meeting". Each call replaces the
    // meeting of the previous one; the texts are overwritten only by fields the meeting carries.
    bool ParseBase64(const CMyString& text);

    // The meeting-info JSON in the compact form, or the empty text while the record holds no meeting.
    CMyString ToJson() const;
    const Json::Value& GetJson() const;
    bool HasMeeting() const { return m_pMeeting != nullptr; }
    // The decoded message; null while the record holds no meeting.
    const com::vandrel::webapp::proto::MeetingProto* GetProto() const { return m_pMeeting.get(); }

    // Texts. The meeting number is field 12, or field 59 when that is above 0.
    const CMyString& GetSubject() const { return m_strSubject; }
    const CMyString& GetMeetingNumber() const { return m_strMeetingNumber; }
    const CMyString& GetJoinUrl() const { return m_strJoinUrl; }
    const CMyString& GetInvitation() const { return m_strInvitation; }
    const CMyString& GetInvitationHtml() const { return m_strInvitationHtml; }
    const CMyString& GetHostId() const { return m_strHostId; }
    // A commit reply that carries no meeting message fills these itself.
    void SetSubject(const CMyString& text) { m_strSubject = text; }
    void SetMeetingNumber(const CMyString& text) { m_strMeetingNumber = text; }
    void SetJoinUrl(const CMyString& text) { m_strJoinUrl = text; }
    void SetInvitation(const CMyString& text) { m_strInvitation = text; }

    int GetExtendType() const { return m_nExtendType; }
    int64_t GetOptionWord() const { return m_llOptions; }
    int64_t GetRecordingWord() const { return m_llRecordingOptions; }

    bool IsVideoOff() const;
    bool IsHostVideoOn() const;
    bool IsParticipantsVideoOn() const;
    bool IsUsePMI() const;
    bool IsSignedInUsersOnly() const;
    bool IsJbhOn() const;
    bool IsThirdPartyAudioOn() const;
    bool IsTelephonyOn() const;
    bool IsVoipOn() const;
    bool IsRecurring() const;

private:
    void ClearMeeting();
    void ReadMeeting(const com::vandrel::webapp::proto::MeetingProto& meeting);
    void WriteTexts(const com::vandrel::webapp::proto::MeetingProto& meeting, Json::Value& json) const;
    void WriteOptions(const com::vandrel::webapp::proto::MeetingProto& meeting, Json::Value& json) const;
    AudioSwitches GetAudioSwitches() const;
    int GetAudioOption() const;

    CMyString m_strSubject;
    CMyString m_strMeetingNumber;
    CMyString m_strJoinUrl;
    CMyString m_strInvitation;
    CMyString m_strInvitationHtml;
    CMyString m_strHostId;
    std::unique_ptr<com::vandrel::webapp::proto::MeetingProto> m_pMeeting;
    int m_nExtendType = 0;
    mutable Json::Value m_json;
    mutable bool m_jsonBuilt = false;
    int64_t m_llOptions = 0;
    int64_t m_llRecordingOptions = 0;
};
