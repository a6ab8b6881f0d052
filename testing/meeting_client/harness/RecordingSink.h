#pragma once

// A reply sink that keeps every reply the link delivers, for tests and the demo.

#include "support/MeetingClient.h"
#include "testing/MessagePump.h"

#include <string>
#include <vector>

namespace meeting_client_testing
{

struct ReceivedReply
{
    int kind = 0;
    bool hasText = false; // false when the link delivered a null text
    std::wstring text;
};

class CRecordingSink : public IKivoOutlookPluginIPCSink
{
public:
    void OnClientReply(int kind, const wchar_t* text) override
    {
        replies.push_back(ReceivedReply{kind, text != nullptr, text ? text : L""});
    }

    // Dispatches this thread's messages until count replies arrived or the limit passed.
    bool WaitForReplies(size_t count, DWORD limitMs = 10000)
    {
        return testing_support::PumpUntil([&] { return replies.size() >= count; }, limitMs);
    }

    std::vector<ReceivedReply> replies;
};

} // namespace meeting_client_testing
