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
    void KivoReply(int id, const CClientReply& reply) override;

    // False when no commit reply arrived (error then says why nothing was sent, when it is known).
    // Otherwise true; error holds the client's error text when it refused the commit, or the text for a
    // reply that did not fit, and meetingMessage the committed meeting's base64 message once its fetch
    // brought that meeting back.
    bool GetCommitResult(CMyString& meetingMessage, CMyString& error) const;
    // The committed meeting's key once the client answered the commit with a fitting key (a new
    // well-formed key for a create, the same key for an update), whatever happened afterwards; empty
    // otherwise.
    CMyString GetMeetingKey() const { return m_committedKey; }
    // The committed meeting's base64 message once its fetch brought it back; empty otherwise.
    CMyString GetMeetingPBString() const { return m_meetingMessage; }
    // The results read into a meeting record: number and invitation from the commit reply, the rest
    // from the fetched meeting. False when no fitting commit reply arrived.
    bool ParseGetMeetingResult(CMeetingInfo& meeting) const;

private:
    void OnCommitReply(const CClientReply& reply);
    void OnFetchReply(const CClientReply& reply);

    CMyString m_meetingKey;
    CMyString m_payload;
    CClientReply m_commitReply;
    CMyString m_committedKey;
    CMyString m_meetingMessage;
    CMyString m_errorText;
    CMyString m_notSentText;
};

class CTickDeleteMeet : public CTickDlg
{
public:
    void SetMeetingKey(const CMyString& meetingKey) { m_meetingKey = meetingKey; }

    int Action(HWND parent) override;
    void OnTick() override {}
    void KivoFeedback(int id, const wchar_t* text) override;
    void KivoReply(int id, const CClientReply& reply) override;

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
    void KivoReply(int id, const CClientReply& reply) override;

    // The meeting's base64 message once a reply brought the meeting asked for, in a form every later
    // step takes (CheckMeetingOptions); empty otherwise.
    CMyString GetPBMeetingInfo() const { return m_meetingMessage; }
    // The meeting-info JSON of that message; empty without one.
    CMyString GetJsonMeetingInfo() const { return m_meetingJson; }
    // Why no meeting came back: what the user was told (a failed send, a meeting gone), the text for a
    // reply that did not fit or for a meeting no check can take (naming the cause); empty after a
    // success or a cancel.
    CMyString GetErrorText() const { return m_errorText; }
    // The meeting came back but could not be taken: the caller keeps what it held and tells the user.
    bool WasRefused() const { return m_refused; }

private:
    // Takes the reply's meeting when it is the one asked for and every later step can take it.
    void TakeReply(int id, const CClientReply& reply);

    CMyString m_meetingKey;
    CMyString m_meetingMessage;
    CMyString m_meetingJson;
    CMyString m_errorText;
    bool m_refused = false;
    int m_answered = 0;
};
