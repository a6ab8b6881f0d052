#pragma once

// The profile fetch with the wait dialog: the user's profile, then (when the client offers it) the
// personal-audio-conference list. The replies land in the component state; the operation's result
// only says how it ended.
//
//     CTickGetUserProfile fetch(GetGlobalInfo());
//     fetch.Action(parent);   // kTickSucceeded, kTickFailed or kTickCancelled

#include "scheduler/TickDlg.h"
#include "support/MyString.h"

class CGlobalInfo;

class CTickGetUserProfile : public CTickDlg
{
public:
    explicit CTickGetUserProfile(CGlobalInfo& state) : m_state(state) {}

    int Action(HWND parent) override;
    void OnTick() override {}
    void KivoFeedback(int id, const wchar_t* text) override;

private:
    void OnProfileReply(const wchar_t* text);
    void OnSendFailed(const wchar_t* code);

    CGlobalInfo& m_state;
    CMyString m_payload; // the profile request text; empty sends the standard one
    CMyString m_heldProfile;
    CMyString m_heldPac;
    bool m_pacRequested = false;
};
