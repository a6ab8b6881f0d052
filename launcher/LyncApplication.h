// The launcher as a Lync conversation application: where Lync keeps its registration, and the
// command Lync runs for an invitation, which the launcher's "/Invite" switch reads back.
#pragma once

#include <string>

constexpr wchar_t kLyncApplicationId[] = L"{A851C249-861B-46cd-B3F1-81E070EEB946}";
// The parents of the application's key under HKLM: Lync 2013 first, then the older client.
inline const wchar_t* const kLyncApplicationParents[] = {
    L"SOFTWARE\\Microsoft\\Office\\15.0\\Lync\\SessionManager\\Apps\\",
    L"SOFTWARE\\Microsoft\\Communicator\\SessionManager\\Apps\\"};

// The registration's "Path": the quoted launcher, "/Invite" and the host and contacts that Lync puts
// in for "%user-id%" and "%contact-id%", each as one quoted "Host=" and "Contacts=" token.
std::wstring LyncApplicationCommand(const std::wstring& launcherPath);
