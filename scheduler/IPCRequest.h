#pragma once

// One request queued on the client link: how it reaches the meeting client, which reply answers it,
// and where it stands. The link owns it and drives it; nothing else calls it.

#include "scheduler/KivoServiceCallback.h"
#include "support/MeetingClient.h"
#include "support/MyString.h"

enum RequestKind : int
{
    REQUEST_SCHEDULE = 0, // commit, delete and fetch texts; the reply id is the text's first field
    REQUEST_PROFILE = 1,  // the profile request; answered with id 6
    REQUEST_PAC_LIST = 2, // the conference-list request; the payload is not sent; answered with id 9
};

enum RequestState : int
{
    REQUEST_PENDING = 2,  // to be sent by the next pump
    REQUEST_SENT = 3,     // waiting for its reply
    REQUEST_ANSWERED = 4, // a reply is held, to be delivered by the next pump
    REQUEST_DONE = 5,     // delivered (or withdrawn), to be deleted by the next pump
};

class CIPCRequest
{
public:
    CIPCRequest(int kind, const CMyString& payload, IKivoServiceCallback* callback,
                IKivoOutlookPluginIPCSink* owner);
    CIPCRequest(const CIPCRequest&) = delete;
    CIPCRequest& operator=(const CIPCRequest&) = delete;

    // Hands the request to the client; the send's result (PluginResultOk, a failure, or -1 for a kind
    // that cannot be sent, which stays queued). A failed send is delivered at once as kFailedSendId.
    int Send();
    // Gives the held reply to the callback, under the id the request waited for; the request is done
    // afterwards.
    void Deliver();
    // Takes the reply the link routed to it while it waits for one.
    void OnReply(const CClientReply& reply);
    // The request's operation has ended: it is never sent or delivered again.
    void Withdraw();

    int GetKind() const { return m_kind; }
    // Unique in the process, increasing in the order requests were made.
    unsigned GetSequence() const { return m_sequence; }
    int GetState() const { return m_state; }
    int GetExpectedReplyId() const { return m_expectedReplyId; }
    const CMyString& GetPayload() const { return m_payload; }
    IKivoServiceCallback* GetCallback() const { return m_callback; }
    bool IsWaitingForReply() const { return m_state == REQUEST_PENDING || m_state == REQUEST_SENT; }
    // The client has been handed the request (or is being handed it: it may answer from inside that).
    bool WasHandedOver() const { return m_handedOver; }
    // The reply routed to it, once it is answered.
    const CClientReply& GetReply() const { return m_reply; }

private:
    int SendToClient() const;

    int m_kind;
    unsigned m_sequence;
    int m_expectedReplyId = 0;
    CMyString m_payload;
    IKivoServiceCallback* m_callback;
    IKivoOutlookPluginIPCSink* m_owner;
    int m_state = REQUEST_PENDING;
    bool m_handedOver = false;
    CClientReply m_reply;
};

// Whether requests of this kind can be sent at all (the others wait, unsent, until removed).
bool IsSendableKind(int kind);
// The reply id that answers a request of this kind and payload; 0 for an unknown kind or a schedule
// text whose first field is not a number.
int ExpectedReplyId(int kind, const CMyString& payload);
