#pragma once

// Pieces shared by the meeting-client access files only.

#include "platform/Handles.h"
#include "support/MeetingClient.h"
#include "support/TextConversion.h"

#include <windows.h>

#include <string>

namespace meeting_client
{

// Window classes of the link.
constexpr wchar_t kClientWindowClass[] = L"OrvantelMeetings_HostWindow";
constexpr wchar_t kReplyWindowClass[] = L"OrvantelOutLookPlugin_HostWindow";

constexpr char kProductFolderName[] = "OrvantelMeetings";
constexpr char kClientProgram[] = "OrvantelMeetings.exe";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr char kUninstallSubKey[] = "OrvantelMeetings";

// Opens root\path (8-bit path); key takes it only on success.
bool OpenRegKey(HKEY root, const char* path, REGSAM access, CRegKeyHandle& key);

// A REG_SZ or REG_EXPAND_SZ value (not expanded) of an open key, at most maxBytes long.
bool ReadRegistryText(HKEY key, const char* valueName, size_t maxBytes, std::string& out);

// The uninstall entry's "InstallLocation" (UTF-8), or false.
bool ReadInstallLocation(std::string& out);

// Paths are held as UTF-8 inside the access functions and handed to the system in UTF-16, so that
// folders the ANSI code page cannot name are reached too.
std::wstring WidePath(const std::string& path);
std::string Utf8Path(const wchar_t* path);

void DebugText(const char* text);

// Sends one WM_COPYDATA to the client's window within the send time-out: PluginResultOk when its window
// procedure answered 0, PluginResultNoClientWindow without the window, else PluginResultFailed.
int SendToClientWindow(HWND client, DWORD kind, const char* data, DWORD size);

// The parameter list as "key(length) ..." for diagnostics: values may hold passwords and tokens.
std::string DescribeParams(const PluginParamList* list);

} // namespace meeting_client
