#pragma once

// The way back from the client link to the operation that queued a request: one call per delivered
// reply, with the reply id the request waited for and the reply text, or with kFailedSendId and the
// failed send's result code in decimal.

// The id of a delivery that reports a failed send instead of a reply.
constexpr int kFailedSendId = 753;

class IKivoServiceCallback
{
public:
    virtual void KivoFeedback(int id, const wchar_t* text) = 0;

protected:
    virtual ~IKivoServiceCallback() = default;
};
