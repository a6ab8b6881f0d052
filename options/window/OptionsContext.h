#pragma once

// What the meeting options window and its dialogs use of the component around them: the signed-in
// user's profile and configuration, the resource library, the per-user data folder and switch, the
// alternative hosts chosen before, and the fetch of the personal meeting. The library that ships the
// windows puts its context in place before the first window is made:
//
//     SetOptionsContext(&componentContext);
//     ...
//     if (OptionsContext().Profile().CanRestrictJoinDomains())
//         ...
//
// Until one is put in place the windows see an empty profile and configuration, no resources, no data
// folder and no saved hosts, and a personal meeting is never fetched.

#include "records/UserConfig.h"
#include "records/UserProfile.h"
#include "scheduler/BuddyInfo.h"
#include "support/MyString.h"

#include <windows.h>

#include <vector>

class IOptionsContext
{
public:
    virtual ~IOptionsContext() = default;

    virtual const CUserProfile& Profile() = 0;
    virtual const UserConfig& Config() = 0;

    // The per-user switch "put the join link into the location"; absent counts as on.
    virtual bool IsUrlInLocationForced() = 0;
    virtual void SetUrlInLocationForced(bool force) = 0;

    // The resource library (null when it cannot be loaded), and a string or typed text of it (empty
    // when missing).
    virtual HMODULE ResourceModule() = 0;
    virtual CMyString ResourceString(UINT id) = 0;
    virtual CMyString ResourceText(UINT id, const char* type) = 0;

    // The path of a file of the per-user data folder; empty when there is none.
    virtual CMyString DataFilePath(const wchar_t* name) = 0;

    // Replaces hosts with the alternative hosts saved before; false, leaving hosts alone, when they
    // cannot be read.
    virtual bool LoadAlternateHosts(std::vector<BuddyInfo>& hosts) = 0;
    // The hosts chosen in the window, saved once the meeting is committed.
    virtual void SetAlternateHosts(const std::vector<BuddyInfo>& hosts) = 0;

    // Fetches the meeting of this key through the meeting client under a wait dialog owned by parent;
    // true with the meeting-info JSON, false (meetingJson unchanged) when no meeting came back. A
    // meeting that came back but cannot be used leaves refusal with the text for the user (naming the
    // cause); other failures the fetch has told the user itself, and refusal stays empty.
    virtual bool FetchMeeting(HWND parent, const CMyString& meetingKey, CMyString& meetingJson,
                              CMyString& refusal) = 0;
};

// The context in use.
IOptionsContext& OptionsContext();
// Puts a context in place (null: the empty one); returns the previous one, null for the empty one.
IOptionsContext* SetOptionsContext(IOptionsContext* context);

// A string of the resource library through the context in use.
CMyString OptionsString(UINT id);
