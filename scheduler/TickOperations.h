#pragma once

// The tick operations on meetings: commit (create or update, then fetch the stored meeting), delete
// and fetch. Each lives on the stack of one call, queues its request and waits in the wait dialog:
//
//     CTickGetMeeting fetch;
//     fetch.SetMeetingKey(key);
//     if (fetch.Action(parent) == kTickSucceeded)
//         settings = fetch.GetJsonMeetingInfo();
//
// A key that may not enter a request text, or a missing link to the meeting client, ends an
// operation with kTickFailed before anything is sent.

#include "scheduler/TickDlg.h"
#include "support/MyString.h"

class CMeetingInfo;

class CTickCommitMeet : public CTickDlg
{
public:
    // The commit text of the meeting; false when the key may not be sent (Action then fails).
    bool SetMeetInfo(const CMyString& meetingKey, const CMyString& apptJson, const CMyString& settingsJson);

    int Action(HWND parent) override;
    void OnTick() override {}
    void KivoFeedback(int id, const wchar_t* text) override;

    // False when no commit reply arrived (error then says why nothing was sent, when it is known).
    // Otherwise true; error holds the client's error text when it refused the commit, and
    // meetingMessage the committed meeting's base64 message when its fetch was answered.
    bool GetCommitResult(CMyString& meetingMessage, CMyString& error) const;
    // The committed meeting's key; empty without one.
    CMyString GetMeetingKey() const;
    // The fetched meeting's base64 message; empty when the fetch reply carries none.
    CMyString GetMeetingPBString() const;
    // The results read into a meeting record: number and invitation from the commit reply, the rest
    // from the fetch reply. False when no commit reply arrived.
    bool ParseGetMeetingResult(CMeetingInfo& meeting) const;

private:
    CMyString m_payload;
    CMyString m_commitReply;
    CMyString m_meetingReply;
    CMyString m_notSentText;
};

class CTickDeleteMeet : public CTickDlg
{
public:
    void SetMeetingKey(const CMyString& meetingKey) { m_meetingKey = meetingKey; }

    int Action(HWND parent) override;
    void OnTick() override {}
    void KivoFeedback(int id, const wchar_t* text) override;

    // The client's text for a refused delete, or why nothing was sent; empty otherwise.
    CMyString GetErrorText() const { return m_errorText; }

private:
    CMyString m_meetingKey;
    CMyString m_errorText;
};

class CTickGetMeeting : public CTickDlg
{
public:
    void SetMeetingKey(const CMyString& meetingKey) { m_meetingKey = meetingKey; }

    int Action(HWND parent) override;
    // Ends the dialog once an answer arrived: succeeded with a reply, failed without.
    void OnTick() override;
    void KivoFeedback(int id, const wchar_t* text) override;

    // The meeting's base64 message; empty when the reply carries none.
    CMyString GetPBMeetingInfo() const;
    // The meeting-info JSON of that message; empty without one.
    CMyString GetJsonMeetingInfo() const;

private:
    CMyString m_meetingKey;
    CMyString m_reply;
    int m_answered = 0;
};
