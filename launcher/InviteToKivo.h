// The Lync invitation: Lync starts the launcher with "/Invite" from a conversation; the launcher asks
// the meeting client for the meeting in progress, starts an instant meeting when there is none, waits
// for the meeting's join link and hands a message with it to the Lync-side program "m_Brevik.exe",
// which posts it into the conversation.
//
//     CInviteToKivo invite(instance);
//     invite.SetParameters(host, contacts);
//     invite.Start();
//     loop.Run();                      // ends when the invitation is sent, refused or given up
#pragma once

#include "support/MeetingClient.h"
#include "support/MyTimer.h"

#include <string>

// The invitation's timers. Tests shorten them through SetInviteTimings.
struct InviteTimings
{
    UINT pollMs = 500;     // asking again for the meeting after an instant start
    UINT giveUpMs = 60000; // no meeting by then: the invitation ends without a message
    UINT replyMs = 50;     // handling a reply after it arrived
};
// Returns the previous timings.
InviteTimings SetInviteTimings(const InviteTimings& timings);

class CInviteToKivo : public CMyTimer<CInviteToKivo>, public IKivoOutlookPluginIPCSink
{
public:
    enum TimerId : UINT
    {
        TimerPoll = 201,
        TimerGiveUp = 202,
        TimerReply = 203,
    };

    // Becomes the receiver of the meeting client's replies.
    explicit CInviteToKivo(HINSTANCE instance);
    ~CInviteToKivo() override;

    void SetParameters(const std::wstring& host, const std::wstring& contacts);
    // Asks the meeting client; ends the thread's loop at once when the client is missing or too old.
    void Start();

    // Current-meeting replies (kind 8) count only while the invitation waits for one.
    void OnClientReply(int kind, const wchar_t* text) override;
    // A garbled current-meeting reply is no answer that the client has no meeting: the invitation
    // ends with nothing sent.
    void OnUnreadableClientReply(int kind) override;
    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

    // The message box for an access result; nothing for 0.
    static void ShowError(int code);
    // The host and contacts can travel on the Lync-side program's command line: no quote or control
    // character, and short enough that the command line stays within what Windows takes.
    static bool AreParametersSafe(const std::wstring& host, const std::wstring& contacts);
    static constexpr size_t kMaxHostChars = 1024;
    static constexpr size_t kMaxContactsChars = 16 * 1024;

private:
    enum class State
    {
        Idle,
        AwaitingCurrentMeeting,
        AwaitingInstantMeeting,
        Done,
    };

    // The client answered with more than "no meeting" (which is at most 5 characters, as "{}"). The
    // answer then ends the invitation: with a message when it holds a join link, else without one.
    bool IsWaiting() const;
    bool IsAnswered() const;
    void SendInvitation();
    void StartInstantMeeting();
    void Finish();
    void Cleanup();

    State m_state = State::Idle;
    std::wstring m_host;
    std::wstring m_contacts;
    std::wstring m_reply;
};

// The "/Invite" job: the invitation under a message loop. Always 0.
int RunInvite(const std::wstring& host, const std::wstring& contacts);
