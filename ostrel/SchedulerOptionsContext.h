#pragma once

// The meeting options window's context over the scheduler: the component's state object (profile,
// configuration, resources, data folder, alternative hosts) and the meeting fetch under the wait
// dialog.

#include "options/window/OptionsContext.h"

class CSchedulerOptionsContext : public IOptionsContext
{
public:
    const CUserProfile& Profile() override;
    const UserConfig& Config() override;
    bool IsUrlInLocationForced() override;
    void SetUrlInLocationForced(bool force) override;
    HMODULE ResourceModule() override;
    CMyString ResourceString(UINT id) override;
    CMyString ResourceText(UINT id, const char* type) override;
    CMyString DataFilePath(const wchar_t* name) override;
    bool LoadAlternateHosts(std::vector<BuddyInfo>& hosts) override;
    void SetAlternateHosts(const std::vector<BuddyInfo>& hosts) override;
    bool FetchMeeting(HWND parent, const CMyString& meetingKey, CMyString& meetingJson,
                      CMyString& refusal) override;
};

// Puts the scheduler's context in place for the meeting options windows.
void UseSchedulerOptionsContext();
// Puts the scheduler's context and the meeting options windows in place: the scheduler objects show
// these windows, and the windows read the scheduler's state. Called before the first object is made.
void UseComponentWindows();
