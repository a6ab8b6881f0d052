/*
 * Moves one queued request through its states. The constructor takes a process-wide sequence
 * number and works out once which reply id answers the request. Send hands the request to the
 * client by kind and marks it sent. OnReply holds the routed reply, Deliver gives it to the
 * callback, and Withdraw drops the callback; both of the last two leave the request done. A failed
 * send ends the request at once.
 */
#include "scheduler/IPCRequest.h"

#include "scheduler/RequestTexts.h"
#include "support/DebugText.h"
#include "support/Log.h"

namespace
{

constexpr int kProfileReplyId = 6;
constexpr int kPacListReplyId = 9;

// Shared by all requests; the constructor pre-increments it, so the first request gets sequence 1.
unsigned g_lastSequence = 0;

} // namespace

bool IsSendableKind(int kind)
{
    return kind == REQUEST_SCHEDULE || kind == REQUEST_PROFILE || kind == REQUEST_PAC_LIST;
}

int ExpectedReplyId(int kind, const CMyString& payload)
{
    switch (kind)
    {
    case REQUEST_SCHEDULE: {
        std::vector<CMyString> fields;
        payload.Split(L";", fields);
        // The schedule text's first field is the reply id, e.g. "12;..." gives 12. A non-numeric
        // field gives 0 through _wtoi, and so does an empty payload.
        return fields.empty() ? 0 : _wtoi(fields[0].GetString());
    }
    case REQUEST_PROFILE:
        return kProfileReplyId;
    case REQUEST_PAC_LIST:
        return kPacListReplyId;
    default:
        LOG_ERROR << L"Unknown request type " << kind;
        return 0;
    }
}

CIPCRequest::CIPCRequest(int kind, const CMyString& payload, IKivoServiceCallback* callback,
                         IKivoOutlookPluginIPCSink* owner)
    : m_kind(kind), m_sequence(++g_lastSequence), m_expectedReplyId(ExpectedReplyId(kind, payload)),
      m_payload(payload), m_callback(callback), m_owner(owner)
{
}

int CIPCRequest::SendToClient() const
{
    switch (m_kind)
    {
    case REQUEST_SCHEDULE:
        return PluginSendScheduleRequest(m_payload.GetString());
    case REQUEST_PROFILE:
        return PluginSendProfileRequest(m_payload.GetString());
    case REQUEST_PAC_LIST:
        return PluginRequestPACList();
    default:
        return -1;
    }
}

int CIPCRequest::Send()
{
    CAutoFunTrace trace(L"CIPCRequest::Send");
    // The payload itself stays out of every log: a commit text holds the meeting password.
    const CMyString description = DescribeRequestForLog(m_kind, m_payload);
    DebugTextFormat(L"Plugin==>Kivo [%s]\n", description.GetString());
    LOG_INFO << L"Plugin==>Kivo #" << m_sequence << L" [" << description.GetString() << L"]";
    if (!IsSendableKind(m_kind))
    {
        LOG_ERROR << L"Unknown request type " << m_kind;
        return -1;
    }
    // Set before the send because the client may answer from inside it, and WasHandedOver must
    // already hold then.
    m_handedOver = true;
    const int result = SendToClient();
    if (result == PluginResultOk)
    {
        // The client may have answered from inside its handling of the message.
        if (m_state == REQUEST_PENDING)
            m_state = REQUEST_SENT;
        return result;
    }
    LOG_ERROR << L"request not sent, result " << result;
    // A request that became done during the send, e.g. withdrawn, reports no failure.
    if (m_state == REQUEST_DONE)
        return result;
    m_state = REQUEST_DONE;
    if (m_callback)
    {
        CMyString code;
        code.Format(L"%d", result);
        // The failure code reaches the callback as text, e.g. result -3 gives "-3".
        m_callback->KivoFeedback(kFailedSendId, code.GetString());
    }
    return result;
}

void CIPCRequest::Deliver()
{
    CAutoFunTrace trace(L"CIPCRequest::Deliver");
    if (m_callback)
        m_callback->KivoReply(m_expectedReplyId, m_reply);
    m_state = REQUEST_DONE;
}

void CIPCRequest::OnReply(const CClientReply& reply)
{
    // A pending request also takes a reply, because the client may answer during Send; an answered
    // or done one drops any further reply.
    if (!IsWaitingForReply())
        return;
    m_reply = reply;
    m_state = REQUEST_ANSWERED;
}

void CIPCRequest::Withdraw()
{
    m_callback = nullptr;
    m_state = REQUEST_DONE;
}
