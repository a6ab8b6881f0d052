#pragma once

// Fetching the signed-in user's profile and personal-audio-conference list through the meeting
// client: the two requests as both profile operations try them, and the silent refresh that runs at
// start-up without any window. The dialog form is CTickGetUserProfile.
//
//     switch (TryProfileRequest(state, this, payload, true)) { case ProfileRequestSent: ... }
//
// A try checks the install probe and the client's install state first; with messages, each reason
// not to send is told in a message box.

#include "scheduler/KivoServiceCallback.h"
#include "support/MyString.h"

class CGlobalInfo;

// A conference-list reply was received at some time in this process.
extern bool g_pacReplySeen;

enum ProfileRequestOutcome
{
    ProfileRequestSent,
    ProfileRequestFailed,
    ProfileRequestNotNeeded, // the client's install state asks for no profile
};

// Queues the profile request (payload, or "6;;" when it is empty) for callback. When it fails, failure
// (when given) receives what the user is told, or is to be told by the caller.
ProfileRequestOutcome TryProfileRequest(CGlobalInfo& state, IKivoServiceCallback* callback,
                                        const CMyString& payload, bool withMessages,
                                        CMyString* failure = nullptr);

// How a profile fetch under the wait dialog ended, for a caller that tells the user itself.
struct ProfileFetch
{
    bool held = false;    // a profile text is held afterwards (also one read earlier)
    bool refused = false; // the client's reply could not be taken: the held profile is not its
    CMyString failure;    // what went wrong, for the user; empty after a success
};
// Queues the conference-list request for callback; false when it was not sent (also when the client
// does not offer the list).
bool TryPacListRequest(CGlobalInfo& state, IKivoServiceCallback* callback, bool withMessages);

// The start-up refresh of the profile: a profile request when the client runs, then the conference
// list. Replies update the state; failures are dropped without a word.
class CSilentUpdateUserProfile : public IKivoServiceCallback
{
public:
    explicit CSilentUpdateUserProfile(CGlobalInfo& state) : m_state(state) {}
    ~CSilentUpdateUserProfile() override;
    CSilentUpdateUserProfile(const CSilentUpdateUserProfile&) = delete;
    CSilentUpdateUserProfile& operator=(const CSilentUpdateUserProfile&) = delete;

    void Action();
    // Drops the refresh's outstanding requests.
    void Withdraw();

    void KivoFeedback(int id, const wchar_t* text) override;

private:
    CGlobalInfo& m_state;
    CMyString m_payload; // the profile request text; empty sends the standard one
    bool m_pacRequested = false;
};
