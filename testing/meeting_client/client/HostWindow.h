#pragma once

// The stand-in client's hidden host window: takes each request, logs it, answers it by the script's
// rule or the meetings service, and sends the reply at once or from a timer.

#include "platform/atl/Window.h"
#include "testing/meeting_client/client/ClientLog.h"
#include "testing/meeting_client/client/ClientScript.h"
#include "testing/meeting_client/client/MeetingService.h"
#include "testing/meeting_client/common/ClientText.h"

#include <map>
#include <vector>

class CHelperWindow : public CWindowImpl<CHelperWindow, CWindow, CNullTraits>
{
public:
    DECLARE_WND_CLASS_EX(L"OrvantelMeetings_HelperWindow", 0, COLOR_WINDOW)
    BEGIN_MSG_MAP(CHelperWindow)
    END_MSG_MAP()
};

class CHostWindow : public CWindowImpl<CHostWindow, CWindow, CNullTraits>
{
public:
    DECLARE_WND_CLASS_EX(L"OrvantelMeetings_HostWindow", 0, COLOR_WINDOW)

    CHostWindow(CClientScript& script, const CClientLog& log, CMeetingService& service);

    // The host window and its helper (a second window of this process), both hidden.
    bool CreateHidden();
    // Handles the request of a start URL once the message loop runs.
    void QueueStartRequest(const ClientRequest& request);

    BEGIN_MSG_MAP(CHostWindow)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kStartRequestMessage, OnStartRequest)
    MESSAGE_HANDLER(meeting_client_testing::kReleaseKeptReplyMessage, OnKeptReply)
    MESSAGE_HANDLER(meeting_client_testing::kDropKeptReplyMessage, OnKeptReply)
    MESSAGE_HANDLER(WM_CLOSE, OnClose)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

private:
    static constexpr UINT kStartRequestMessage = WM_APP + 1;

    struct PendingReply
    {
        ClientReply reply;
        ClientRequest request;
        std::string replyFrom;
    };

    LRESULT OnCopyData(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnTimer(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnStartRequest(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnKeptReply(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);

    // Logs and answers one request; returns the window procedure's answer.
    LRESULT Serve(const ClientRequest& request);
    void SendReply(const PendingReply& pending);
    void SendHeldReplies();
    // Keeps a reply until the harness releases or drops it; logs it as "kept" with its number.
    void Keep(const PendingReply& pending);
    HWND ReplyTarget(const ClientRequest& request) const;
    HWND ReplySender(const std::string& replyFrom, HWND target) const;

    CClientScript& m_script;
    const CClientLog& m_log;
    CMeetingService& m_service;
    CHelperWindow m_helper;
    ClientRequest m_startRequest;
    std::map<UINT_PTR, PendingReply> m_pending;
    // Replies held back until the next request.
    std::vector<PendingReply> m_held;
    // Replies kept until the harness releases or drops them, by number.
    std::map<unsigned, PendingReply> m_kept;
    unsigned m_nextKept = 1;
    UINT_PTR m_nextTimer = 1;
};
