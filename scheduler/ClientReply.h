#pragma once

// One reply of the meeting client, read once as it arrives: what the link routes by and what the
// operation that receives it decides on. Nothing else takes the text apart.
//
//     const CClientReply reply = CClientReply::Read(id, text);
//     if (reply.NamesMeeting(key)) ...                       // routing
//     switch (EvaluateDeleteReply(id, reply, key, error)) ... // the delete that receives it
//
// A reply is ";"-separated (fields counted from 0, split with CMyString::Split). Field 0 of a commit,
// update or delete reply is a meeting key ("0" when the client refused, with its error text after the
// first ";"); a fetch reply carries the meeting as base64 MeetingProto in field 14; the whole texts
// "0;Error 3001" and "0;Error 3018" (any case) say that the meeting is not there.

#include "support/MyString.h"

#include <vector>

class CClientReply
{
public:
    // Reads a reply that arrived under id; a null text reads as an empty one.
    static CClientReply Read(int id, const wchar_t* text);
    // No reply: id 0, an empty text.
    CClientReply() = default;

    int GetId() const { return m_id; }
    const CMyString& GetText() const { return m_text; }

    // Field 0 with every blank removed (the whole text without a ";"), and what follows the first ";".
    const CMyString& GetKeyField() const { return m_keyField; }
    const CMyString& GetRest() const { return m_rest; }
    // Field 0 is "0": the client refused, and the rest is its error text.
    bool IsRefusal() const { return m_keyField == L"0"; }
    // Field 0 as a meeting key: a well-formed meeting number that is not all zeros; empty otherwise.
    const CMyString& GetReplyKey() const { return m_replyKey; }

    // The whole text says the meeting does not exist ("0;Error 3001").
    bool IsMeetingNotFound() const { return m_notFound; }
    // The whole text says, for a delete, that the meeting is gone ("0;Error 3001" or "0;Error 3018").
    bool IsMeetingGone() const { return m_gone; }

    // The meetings the reply is about: the keys of a fetched meeting (its key, and the number it was
    // made from when there is one), or the key of an update or delete reply. None for a create reply,
    // whose key is a meeting nobody asked about yet, and for replies that name no meeting.
    const std::vector<CMyString>& GetMeetingKeys() const { return m_meetingKeys; }
    bool NamesMeeting(const CMyString& key) const;
    bool NamesAnyMeeting() const { return !m_meetingKeys.empty(); }

    // A create reply's new meeting: its reply key; empty for a refusal or a reply without one.
    const CMyString& GetCreatedKey() const { return m_createdKey; }

    // A fetch reply's field 14, the meeting as base64; empty when the reply has fewer than 15 fields.
    const CMyString& GetMeetingMessage() const { return m_meetingMessage; }
    // The returned meeting is well-formed and was read: its subject and start (decimal seconds, empty
    // without one), and the options that tell it from a meeting of the same subject and start
    // (GetMeetingOptionLines, RequestTexts.h).
    bool HasReturnedMeeting() const { return m_returnedMeeting; }
    const CMyString& GetReturnedSubject() const { return m_returnedSubject; }
    const CMyString& GetReturnedStart() const { return m_returnedStart; }
    const CMyString& GetReturnedOptions() const { return m_returnedOptions; }

private:
    void ReadKeyField();
    void ReadFetchedMeeting();

    int m_id = 0;
    CMyString m_text;
    CMyString m_keyField;
    CMyString m_rest;
    CMyString m_replyKey;
    bool m_notFound = false;
    bool m_gone = false;
    std::vector<CMyString> m_meetingKeys;
    CMyString m_createdKey;
    CMyString m_meetingMessage;
    bool m_returnedMeeting = false;
    CMyString m_returnedSubject;
    CMyString m_returnedStart;
    CMyString m_returnedOptions;
};

// ---------------------------------------------------------------------------------------------------
// What an operation makes of the reply it receives. id is the id the reply was delivered under (the
// id its request waited for, or kFailedSendId).

enum DeleteReplyResult : int
{
    DeleteReplySucceeded = 0,
    DeleteReplySendFailed = 1, // the id reports a failed send; the text holds the result code
    DeleteReplyFailed = 2,     // errorText holds the client's text, or the text for an unusable reply
};
// How a delivery to the delete request of meetingKey ends: success only for the reply that names that
// key, or for the client's word that the meeting is not there (any more).
DeleteReplyResult EvaluateDeleteReply(int id, const CClientReply& reply, const CMyString& meetingKey,
                                      CMyString& errorText);

enum CommitReplyResult : int
{
    CommitReplyAccepted = 0, // key holds the committed meeting's key
    CommitReplyRefused = 1,  // the client said no ("0;..."); errorText holds its text, possibly empty
    CommitReplyUnusable = 2, // neither: no well-formed key, or another meeting's key for an update
};
// A create reply (meetingKey empty) must carry a well-formed new key, an update reply the updated key.
CommitReplyResult EvaluateCommitReply(const CClientReply& reply, const CMyString& meetingKey, CMyString& key,
                                      CMyString& errorText);

// The meeting message of a fetch reply for meetingKey: field 14 when it is a well-formed meeting whose
// key (or the number it was made from) is meetingKey. False, message empty, for anything else.
bool ReadFetchedMeeting(const CClientReply& reply, const CMyString& meetingKey, CMyString& message);
