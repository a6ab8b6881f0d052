#pragma once

// The profile fetch with the wait dialog: the user's profile, then (when the client offers it) the
// personal-audio-conference list. The replies land in the component state; the operation's result
// only says how it ended, and its failure text why it brought no profile.
//
//     CTickGetUserProfile fetch(GetGlobalInfo());
//     fetch.Action(parent);   // kTickSucceeded, kTickFailed or kTickCancelled

#include "scheduler/TickDlg.h"
#include "support/MyString.h"

class CGlobalInfo;

class CTickGetUserProfile : public CTickDlg
{
public:
    // withMessages: a profile that cannot be asked for is said so in a message box (the add-in's own
    // fetch). Without, nothing is shown: the caller tells the user the failure text.
    explicit CTickGetUserProfile(CGlobalInfo& state, bool withMessages = true)
        : m_state(state), m_withMessages(withMessages)
    {
    }

    int Action(HWND parent) override;
    void OnTick() override {}
    void KivoFeedback(int id, const wchar_t* text) override;

    // Why the last Action brought no profile: what the user was told or is to be told, the cause of a
    // refused reply included; empty after a success and after a cancel.
    const CMyString& GetFailureText() const { return m_failure; }
    // The client's profile reply could not be taken (the held profile stays).
    bool WasReplyRefused() const { return m_refused; }

private:
    void OnProfileReply(const wchar_t* text);
    void OnSendFailed(const wchar_t* code);

    CGlobalInfo& m_state;
    bool m_withMessages;
    CMyString m_payload; // the profile request text; empty sends the standard one
    CMyString m_heldProfile;
    CMyString m_heldPac;
    bool m_pacRequested = false;
    CMyString m_failure;
    bool m_refused = false;
};
