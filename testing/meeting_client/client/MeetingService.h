#pragma once

// The default behaviour of the stand-in client: a small meetings service that keeps the meetings it
// was asked to create, and answers fetches, deletes, profile, conference-list and current-meeting
// requests the way the scheduling component reads them.

#include "testing/meeting_client/client/ClientRequest.h"

#include <json/json.h>

#include <map>
#include <string>

struct ClientReply
{
    int id = 0;
    std::string text;
    bool terminator = true;
};

class CMeetingService
{
public:
    // Script members used: "firstMeetingNumber", "meetings" (commit documents with "meetingKey"),
    // "profile" (members replacing those of the profile reply), "pacMeetings", "currentMeeting" (the
    // current-meeting reply's object; without it the reply is "{}" until an instant meeting starts,
    // and then holds that meeting's "joinUrl"), "instantJoinUrl" (the join link of instant meetings).
    explicit CMeetingService(const Json::Value& script);

    // The reply to a request, or false when the request gets none.
    bool Handle(const ClientRequest& request, ClientReply& reply);

private:
    struct Meeting
    {
        Json::Value apptInfo;
        Json::Value setting;
    };

    bool HandleSchedule(const ClientRequest& request, ClientReply& reply);
    ClientReply Create(const std::string& payload);
    ClientReply Update(const std::string& payload);
    ClientReply Delete(const std::string& key);
    ClientReply Fetch(const std::string& key);
    ClientReply Profile() const;
    ClientReply PacList() const;
    ClientReply CurrentMeeting() const;
    void StartInstantMeeting(const ClientRequest& request);

    std::string MeetingProtoBase64(const std::string& key, const Meeting& meeting) const;
    std::string InvitationText(const std::string& key, const Meeting& meeting) const;
    std::string InvitationHtml(const std::string& key, const Meeting& meeting) const;
    static std::string JoinUrl(const std::string& key);

    Json::Value m_script;
    long long m_nextNumber;
    std::string m_instantJoinUrl; // empty until an instant meeting started
    std::map<std::string, Meeting> m_meetings;
};
