/*
 * Each IOptionsContext member is answered by forwarding to the scheduler's global info object or
 * its resource helpers; FetchMeeting runs the get-meeting operation. UseSchedulerOptionsContext
 * installs a single static context, and UseComponentWindows installs it before the meeting options
 * windows.
 */
#include "ostrel/SchedulerOptionsContext.h"

#include "options/window/MeetingOptionsWindows.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/TickDlg.h"
#include "scheduler/TickOperations.h"

const CUserProfile& CSchedulerOptionsContext::Profile()
{
    // The profile pointer is dereferenced as returned, so the global info object must already hold
    // a profile.
    return *GetGlobalInfo().GetUserProfile();
}

const UserConfig& CSchedulerOptionsContext::Config()
{
    return *GetGlobalInfo().GetUserConfig();
}

bool CSchedulerOptionsContext::IsUrlInLocationForced()
{
    return GetGlobalInfo().GetForceIncludeUrlInLocation();
}

void CSchedulerOptionsContext::SetUrlInLocationForced(bool force)
{
    GetGlobalInfo().SetForceIncludeUrlInLocation(force);
}

HMODULE CSchedulerOptionsContext::ResourceModule()
{
    return GetGlobalInfo().GetResourceModule();
}

CMyString CSchedulerOptionsContext::ResourceString(UINT id)
{
    return GetResourceString(id);
}

CMyString CSchedulerOptionsContext::ResourceText(UINT id, const char* type)
{
    return GetGlobalInfo().LoadText(id, type);
}

CMyString CSchedulerOptionsContext::DataFilePath(const wchar_t* name)
{
    return GetGlobalInfo().GetDataFilePath(name);
}

bool CSchedulerOptionsContext::LoadAlternateHosts(std::vector<BuddyInfo>& hosts)
{
    return GetGlobalInfo().LoadAlternateHosts(hosts);
}

void CSchedulerOptionsContext::SetAlternateHosts(const std::vector<BuddyInfo>& hosts)
{
    GetGlobalInfo().SetAlternateHosts(hosts);
}

bool CSchedulerOptionsContext::FetchMeeting(HWND parent, const CMyString& meetingKey, CMyString& meetingJson,
                                            CMyString& refusal)
{
    CTickGetMeeting fetch;
    fetch.SetMeetingKey(meetingKey);
    // On failure, refusal is filled only when the service refused; otherwise it is left untouched.
    // meetingJson is set only on success.
    if (fetch.Action(parent) != kTickSucceeded)
    {
        if (fetch.WasRefused())
            refusal = fetch.GetErrorText();
        return false;
    }
    meetingJson = fetch.GetJsonMeetingInfo();
    return true;
}

void UseSchedulerOptionsContext()
{
    // A function-local static lives until the process ends, so the pointer handed to
    // SetOptionsContext stays valid, and repeated calls install the same object.
    static CSchedulerOptionsContext context;
    SetOptionsContext(&context);
}

void UseComponentWindows()
{
    // The context goes in before the windows are put in place.
    UseSchedulerOptionsContext();
    UseMeetingOptionsWindows();
}
