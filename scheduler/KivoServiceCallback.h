#pragma once

// The way back from the client link to the operation that queued a request: one call per delivered
// reply, with the reply id the request waited for and the reply text, or with kFailedSendId and the
// failed send's result code in decimal.

#include "scheduler/ClientReply.h"

// The id of a delivery that reports a failed send instead of a reply.
constexpr int kFailedSendId = 753;

// A new number for whoever sends requests for one appointment (its scheduler object): the link tells
// that appointment's requests from other appointments' by it.
inline unsigned NewRequesterId()
{
    static unsigned s_last = 0;
    return ++s_last;
}

class IKivoServiceCallback
{
public:
    virtual void KivoFeedback(int id, const wchar_t* text) = 0;
    // A reply delivered as the link read it when it matched it to the request (CClientReply): an
    // operation that decides on what the reply says reads it here instead of taking the text apart
    // again. Operations that need only the text get KivoFeedback.
    virtual void KivoReply(int id, const CClientReply& reply) { KivoFeedback(id, reply.GetText().GetString()); }
    // Who asks: the same number for the requests of one appointment (NewRequesterId);
    // 0 when the operation does not say. The link prefers a waiting request of an appointment to the
    // ended one of the same appointment that asked the same.
    virtual unsigned GetRequester() const { return 0; }

protected:
    virtual ~IKivoServiceCallback() = default;
};
