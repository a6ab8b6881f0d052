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
// Which request a reply answers is decided by the reply router (ReplyRouter.h), which the link tells
// what it hands the client and what ends, and whose steps it carries out: deliveries, and requests of
// the link's own (asking the client about a meeting, deleting a meeting made for a create that ended).

#include "scheduler/IPCRequest.h"
#include "scheduler/KivoServiceCallback.h"
#include "scheduler/ReplyRouter.h"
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
    // A request the client already has leaves a mark behind that takes its late reply and drops it.
    void RemoveRequest(IKivoServiceCallback* callback);

    // The message box of a send result code (caption string 101); nothing for 0.
    static void PopupError(int code);
    // The text of that message box: a resource string, or empty for an unlisted code.
    static CMyString GetErrorText(int code);

    // The reply sink of the window-message link.
    void OnClientReply(int id, const wchar_t* text) override;
    // The pump; every timer but REQUEST_PUMP_TIMER is ignored.
    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

    bool IsPumpRunning() const { return m_pumpRunning; }
    // Nothing waits to be sent or handed on: every queued request is with the client or done.
    bool IsSettled() const;
    // Requests queued and not yet deleted.
    size_t GetQueuedCount() const;
    // Marks of removed requests whose reply may still come.
    size_t GetWithdrawnCount() const { return m_router.GetEndedCount(); }
    // Requests of the link's own whose reply may still come, and replies that wait to be told apart.
    size_t GetOwnRequestCount() const { return m_router.GetOwnCount(); }
    size_t GetWaitingReplyCount() const { return m_router.GetHeldCount(); }
    // Requests handed to the client whose reply is still expected (waited on, ended or the link's own).
    size_t GetExpectedReplyCount() const { return m_router.GetExpectedCount(); }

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
    // Sends one request, telling the router before (a reply may come during the send) and after.
    void HandOver(CIPCRequest& request);
    // Carries out what the router decided.
    void ExecuteRouteSteps();
    void DeliverRoutedReply(unsigned sequence, const CClientReply& reply);
    // What was handed to a client whose window is gone is answered no more. Checked as a request goes
    // out: a client started since can only answer what it was handed.
    void ForgetGoneClients();
    bool IsOwnRequest(const CIPCRequest& request) const { return request.GetCallback() == &m_ownRequests; }

    // The callback of the link's own requests: their replies end in the router; only a failed send
    // reaches it.
    class COwnRequests : public IKivoServiceCallback
    {
    public:
        void KivoFeedback(int id, const wchar_t*) override { LOG_INFO << L"the link's own request: " << id; }
    };
    COwnRequests m_ownRequests;
    CReplyRouter m_router;

    std::vector<std::unique_ptr<CIPCRequest>> m_queue;
    bool m_pumpRunning = false;
    bool m_pumpPosted = false;
    int m_pumpDepth = 0;
    bool m_deleteAfterPump = false;
    bool m_channelOpen = false;
};
