// The launcher as the sip: link handler: taking the handler over from Lync for this program, and
// opening a link. A link to the meeting service's Lync gateway ("<meeting number>@lync.<service
// domain>") joins the meeting through the meeting client, or without the client becomes a SIP call of
// the Lync-side program; any other link goes on to Lync. Giving the handler back is
// UnregisterSipHandler of the support library.
#pragma once

#include <string>

// RegisterSipHandler with "brevik.exe" in the running program's folder: 0, or -1 when Lync is not
// the handler.
int RegisterLauncherAsSipHandler();
// Lync's program folder (lower case, ending in a backslash) from its saved command or the sip:
// icon; empty when unknown.
std::wstring GetLyncFolder();
// Opens a sip: address (without the quotes Windows adds). 0.
int HandleSipUri(const std::wstring& link);

// The longest meeting number a gateway address may carry; meeting numbers have 9 to 11 digits.
constexpr size_t kMaxSipMeetingNumberDigits = 20;

// The domain part of the gateway's addresses.
constexpr wchar_t kSipGatewaySuffix[] = L"@lync.orvantel.com";
