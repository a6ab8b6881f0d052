#pragma once

// The replies that change the component's state, as the meeting client sends them (a user's profile
// and a personal-audio-conference list), and the settings file the state writes of them.

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/JsonText.h"
#include "testing/RecordsTestSupport.h"

#include <string>

namespace scheduler_testing
{

// A profile reply for the user userId.
inline CMyString ProfileReply(const char* userId)
{
    com::vandrel::webapp::proto::UserProfile profile;
    profile.set_user_id(userId);
    return CMyString((std::string(R"({"roomMeetingId":4155550100,"proto":")") +
                      Base64Encode(profile.SerializeAsString()) + "\"}")
                         .c_str());
}

// A conference-list reply holding one conference of that text.
inline CMyString PacReply(const char* text)
{
    com::vandrel::webapp::proto::Response response;
    response.set_field_1(0);
    response.mutable_pac_info()->add_pac_meetings()->set_txt(text);
    return Base64Text(response);
}

// The text of "userSetting.json" that the state writes for a profile and a conference list.
inline CMyString SettingText(const CMyString& profile, const CMyString& pac)
{
    Json::Value setting(Json::objectValue);
    setting["profile"] = profile.ToUtf8();
    setting["pac"] = pac.ToUtf8();
    return WriteCompactJsonText(setting);
}

} // namespace scheduler_testing
