// Hands the meeting client the list of the user's meetings in the next day, and hands it again to
// every new window of the client (the client started or restarted): once it has sent, it looks for
// the client's window every three seconds.
#pragma once

#include <windows.h>

#include "support/MyString.h"
#include "support/MyTimer.h"

class CKivoClientNotifier : public CMyTimer<CKivoClientNotifier>
{
public:
    CKivoClientNotifier();

    // Keeps the list, starts watching the client's window and sends the list (the meeting-list
    // request of the client link). Returns the send's result (a PluginResult).
    int Notify(const CMyString& text);
    // The client's host window, or null.
    static HWND FindHostWindow();
    void StopWatching();

    LRESULT OnTimer(UINT message, WPARAM id, LPARAM lParam, BOOL& handled) override;

private:
    HWND m_hostWindow = nullptr;
    CMyString m_lastText;
};
