#pragma once

// The client link: the one object of the component that talks to the meeting client. It owns the
// reply window of the window-message link, queues requests, sends each from a 10 ms pump, matches
// every reply to the request waiting for it and hands it to that request's callback. A new request
// or a reply also posts a pump of its own, so neither waits for the next tick.
//
//     CKivoService::AddLinkReference();                        // a user-profile object is made
//     CKivoService::SendThroughLink(REQUEST_SCHEDULE, L"4;81234567890;", &operation);
//     ...                                                       // operation.KivoFeedback(4, reply)
//     CKivoService::RemoveFromLink(&operation);                 // the operation ends
//     CKivoService::ReleaseLinkReference();                     // the last one deletes the link
//
// The link exists while at least one user-profile object holds a reference; operations reach it
// through the static functions, which do nothing (and say so) while there is none. Everything runs on
// the thread that made the link; replies arrive as sent window messages and callbacks may run modal
// loops, queue further requests or remove requests while the pump runs.
//
// A request the user waits on is answered or removed by its operation. What nobody waits on, the
// marks of removed requests and the link's own deletes of orphaned meetings, is forgotten once its
// reply is overdue (GetReplyTimeMs after it was sent), so a client that never answers one holds up
// nothing for good.

#include "scheduler/IPCRequest.h"
#include "scheduler/KivoServiceCallback.h"
#include "support/MeetingClient.h"
#include "support/Log.h"
#include "support/MyTimer.h"

#include <memory>
#include <vector>

class CKivoService;

// The process's link; null while no user-profile object holds it.
extern CKivoService* g_KivoService;

class CKivoService : public CMyTimer<CKivoService>, public IKivoOutlookPluginIPCSink
{
public:
    static constexpr UINT REQUEST_PUMP_TIMER = 100;
    static constexpr UINT kPumpIntervalMs = 10;

    // The first reference creates the link (and its reply window), the last deletes it. A link whose
    // pump is running when its last reference goes is deleted when that pump ends.
    static void AddLinkReference();
    static void ReleaseLinkReference();
    static int GetLinkReferenceCount();

    // Queues on the link; false, queuing nothing, while there is no link or without callback.
    static bool SendThroughLink(int kind, const wchar_t* payload, IKivoServiceCallback* callback);
    // Removes the callback's requests from the link, if there is one.
    static void RemoveFromLink(IKivoServiceCallback* callback);

    // Queues a request for the next pump; nothing without callback. Starts the pump when idle.
    void SendRequest(int kind, const wchar_t* payload, IKivoServiceCallback* callback);
    // Removes every request of the callback, in any state: none of them is sent or delivered again.
    // A request the client already has leaves a mark behind that takes its late reply and drops it,
    // unless that reply is already overdue.
    void RemoveRequest(IKivoServiceCallback* callback);

    // How long the client may take to answer a request: as long as it may take to accept one (the
    // link's send time-out).
    static DWORD GetReplyTimeMs();

    // The message box of a send result code (caption string 101); nothing for 0.
    static void PopupError(int code);
    // The text of that message box: a resource string, or empty for an unlisted code.
    static CMyString GetErrorText(int code);

    // The reply sink of the window-message link.
    void OnClientReply(int id, const wchar_t* text) override;
    // The pump; every timer but REQUEST_PUMP_TIMER is ignored.
    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

    bool IsPumpRunning() const { return m_pumpRunning; }
    // Requests queued and not yet deleted.
    size_t GetQueuedCount() const;
    // Marks of removed requests whose reply may still come (not yet overdue).
    size_t GetWithdrawnCount() const;

private:
    CKivoService();
    ~CKivoService() override;

    void ConnectToKivoClient();
    void DisconnectFromKivoClient();
    void Pump();
    void Compact();
    void StartPump();
    void StopPump();
    // A pump as soon as the thread's loop gets to it, on top of the ticks.
    void PostPump();
    bool HasAnsweredRequest() const;

    // A request removed after it was sent: its reply, should it still come, belongs to nobody.
    struct WithdrawnRequest
    {
        unsigned sequence;
        int expectedReplyId;
        CMyString meetingKey;
        ULONGLONG handedOverAt;
    };
    // Where a reply goes: the waiting request or mark of its id that names the reply's meeting, else
    // the oldest request a user waits on for its id, else the link's own, else the oldest mark. False
    // when nothing waits for the id.
    bool FindReplyTarget(int id, const std::vector<CMyString>& replyKeys, CIPCRequest*& request,
                         size_t& withdrawn) const;
    // Whether a request or a mark waits for a reply of this id.
    bool AwaitsReplyId(int id) const;
    // A delete's word that its meeting is gone names no meeting, and the client may send it under
    // another id than the delete's. The deletes it may answer are those a user waits on and the marks
    // of withdrawn ones, or, while no user waits on a delete, the link's own: it ends them only while
    // all of them are of one meeting; with deletes of several meetings it could be any one's, so it
    // ends none.
    void DeliverMeetingGoneReply(const wchar_t* text);
    void AddWithdrawn(const CIPCRequest& request);
    // Whether a reply to what was handed to the client at that time is overdue now.
    static bool IsReplyOverdue(ULONGLONG handedOverAt, ULONGLONG now);
    // Drops the marks whose reply is overdue and retires the link's own requests whose reply is:
    // neither is a candidate for a reply any more.
    void ForgetOverdueReplies();
    // A request of the link's own, which nobody waits on.
    bool IsHousekeeping(const CIPCRequest& request) const
    {
        return request.GetCallback() == &m_orphanRemoval;
    }
    // A create answered after its request was withdrawn made a meeting nobody holds: it is deleted.
    void RemoveOrphanedMeeting(const wchar_t* createReply);

    // Receives the answers to the deletes of orphaned meetings, which nobody waits for.
    class COrphanRemoval : public IKivoServiceCallback
    {
    public:
        void KivoFeedback(int id, const wchar_t*) override { LOG_INFO << L"orphaned meeting removal: " << id; }
    };
    COrphanRemoval m_orphanRemoval;

    std::vector<std::unique_ptr<CIPCRequest>> m_queue;
    std::vector<WithdrawnRequest> m_withdrawn;
    bool m_pumpRunning = false;
    bool m_pumpPosted = false;
    int m_pumpDepth = 0;
    bool m_deleteAfterPump = false;
    bool m_channelOpen = false;
};
