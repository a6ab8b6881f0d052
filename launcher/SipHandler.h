// The sip: link handler: putting the launcher in front of Lync as the user's handler of sip: links
// and giving the handler back, and opening a link. A link to the meeting service's Lync gateway
// ("<meeting number>@lync.<service domain>") joins the meeting through the meeting client, or without
// the client becomes a SIP call of the Lync-side program; any other link goes on to Lync.
//
// Everything is under HKCU; the handler's command is the default value of
// "SOFTWARE\Classes\sip\shell\open\command", and Lync's command is kept in its value "lyncbak".
#pragma once

#include <string>

// Lync's program is the handler of sip: links now.
bool IsLyncDefaultSipHandler();
// Saves Lync's command, makes "<program>" "%1" the handler and tells Lync (15.0 and 16.0) not to take
// the registration back. 0, or -1 without writing anything when Lync is not the handler.
int RegisterSipHandler(const std::wstring& program);
// The same with "brevik.exe" in the running program's folder.
int RegisterSipHandler();
// Restores Lync's saved command (when one was saved and the launcher is still the handler) and removes
// what RegisterSipHandler wrote. 0.
int UnregisterSipHandler();
// Lync's program folder (lower case, ending in a backslash) from its saved command or the sip:
// icon; empty when unknown.
std::wstring GetLyncFolder();
// Opens a sip: address (without the quotes Windows adds). 0.
int HandleSipUri(const std::wstring& link);

// The domain part of the gateway's addresses.
constexpr wchar_t kSipGatewaySuffix[] = L"@lync.orvantel.com";
