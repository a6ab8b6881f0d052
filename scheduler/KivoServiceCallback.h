#pragma once

// The way back from the client link to the operation that queued a request: one call per delivered
// reply, with the reply id the request waited for and the reply text, or with kFailedSendId and the
// failed send's result code in decimal.

#include "scheduler/ClientReply.h"

// The id of a delivery that reports a failed send instead of a reply.
constexpr int kFailedSendId = 753;

class IKivoServiceCallback
{
public:
    virtual void KivoFeedback(int id, const wchar_t* text) = 0;
    // A reply delivered as the link read it when it matched it to the request (CClientReply): an
    // operation that decides on what the reply says reads it here instead of taking the text apart
    // again. Operations that need only the text get KivoFeedback.
    virtual void KivoReply(int id, const CClientReply& reply) { KivoFeedback(id, reply.GetText().GetString()); }

protected:
    virtual ~IKivoServiceCallback() = default;
};
