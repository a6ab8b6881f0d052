/*
 * Builds the command Lync runs for an invitation, with each token quoted.
 */
#include "launcher/LyncApplication.h"

std::wstring LyncApplicationCommand(const std::wstring& launcherPath)
{
    return L"\"" + launcherPath + L"\" /Invite \"Host=<%user-id%>\" \"Contacts=%contact-id%\"";
}
