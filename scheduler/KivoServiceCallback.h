#pragma once

// The way back from the client link to the operation that queued a request: one call per delivered
// reply, with the reply id the request waited for and the reply text, or with kFailedSendId and the
// failed send's result code in decimal.

#include "support/MyString.h"

#include <vector>

// The id of a delivery that reports a failed send instead of a reply.
constexpr int kFailedSendId = 753;

class IKivoServiceCallback
{
public:
    virtual void KivoFeedback(int id, const wchar_t* text) = 0;
    // A reply delivered with the meeting keys the link read from it as it matched it to its request
    // (GetReplyMeetingKeys of the id and text): an operation that needs them reads them here instead of
    // decoding the reply's meeting again. Operations that do not need them get KivoFeedback.
    virtual void KivoKeyedFeedback(int id, const wchar_t* text, const std::vector<CMyString>& replyKeys)
    {
        (void)replyKeys;
        KivoFeedback(id, text);
    }

protected:
    virtual ~IKivoServiceCallback() = default;
};
