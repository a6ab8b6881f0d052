// The meeting-client link end to end: installs the stand-in meeting client where the access functions
// look for it, starts it, and drives it through the access functions as the scheduling component will:
// create a meeting, fetch it, fetch the user's profile and the personal audio conferences. Prints what
// went over the link, from our side and from the client's log, then removes everything again.
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "support/MeetingClient.h"
#include "testing/demo/DemoText.h"
#include "testing/meeting_client/common/ClientText.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"
#include "testing/meeting_client/harness/ClientProcess.h"
#include "testing/meeting_client/harness/RecordingSink.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace demo_text;
using namespace meeting_client_testing;
namespace pb = com::vandrel::webapp::proto;

// Fourteen semicolons put the appointment JSON at field 14, behind a leading 1 and thirteen empty
// fields. ShowMeeting reads the meeting from that same field position in the reply.
const wchar_t kCreateRequest[] =
    LR"(1;;;;;;;;;;;;;;{"apptInfo":{"subject":"Design review","startTime":"1767261600","duration":"45",)"
    LR"("recurrence":false,"timezone":"Europe/Berlin"},"setting":{"enableJBH":true,"audioOption":2,)"
    LR"("meetingPassword":"","kvSrc":"msOutlook"}})";

class CDemo
{
public:
    // Installs, queries the install, starts the client, and opens the IPC channel before the four
    // requests. It closes the channel before stopping the client. A failed step returns at once
    // and leaves the cleanup to the members' destructors.
    bool Run()
    {
        Heading("Installing the meeting client");
        std::wstring folder = m_install.InstallDefault(kPastrel3_7_40857);
        if (folder.empty())
            return Fail("the client could not be installed");
        int state = 0;
        int flags = 0;
        std::string path;
        // The results are ignored. Each output keeps its zero or empty start value when its call
        // fails.
        PluginGetInstallState(&state);
        PluginGetInstallPath(path);
        PluginGetCapabilities(&flags);
        printf("install state %d, install folder %s, capabilities 0x%x\n", state, path.c_str(), flags);

        Heading("Starting the stand-in client");
        if (!m_client.Start("{}"))
            return Fail("the client did not start");
        // Must come before the first request, since replies arrive only through m_sink.
        InitIPCChannel(&m_sink, GetModuleHandleW(nullptr));
        bool running = false;
        PluginIsClientRunning(&running);
        printf("client running: %s; its log: %s\n", running ? "yes" : "no", Utf8(m_client.LogPath()).c_str());

        Heading("1. Schedule a meeting (create)");
        std::string created =
            Request(L"PluginSendScheduleRequest", [] { return PluginSendScheduleRequest(kCreateRequest); });
        // The key is the text before the first ';'. With no ';', find gives npos and the whole
        // reply is taken; an empty reply gives an empty key.
        std::string key = created.substr(0, created.find(';'));
        printf("the client assigned the meeting key %s\n", key.c_str());

        Heading("2. Fetch the meeting");
        // The key is widened byte by byte, which keeps ASCII digits as they are. "4;" followed by
        // the key and ';' forms the fetch request.
        std::wstring fetch = L"4;" + std::wstring(key.begin(), key.end()) + L";";
        std::string fetched =
            Request(L"PluginSendScheduleRequest", [&] { return PluginSendScheduleRequest(fetch.c_str()); });
        ShowMeeting(fetched);

        Heading("3. Fetch the user's profile");
        // The profile request is sent as "6;;".
        std::string profile =
            Request(L"PluginSendProfileRequest", [] { return PluginSendProfileRequest(L"6;;"); });
        ShowProfile(profile);

        Heading("4. Fetch the personal audio conferences");
        std::string conferences = Request(L"PluginRequestPACList", [] { return PluginRequestPACList(); });
        ShowConferences(conferences);

        Heading("The client's log");
        for (const Json::Value& event : m_client.ReadLog())
            printf("%s\n", Shortened(Compact(event), 200).c_str());

        TermIPCChannel();
        m_client.Stop();
        Heading("Done: client stopped, installation removed");
        return true;
    }

private:
    // Counts the replies and the client's request events before sending, then prints only the
    // events added since. On success it waits for exactly one new reply. For example, with 2
    // replies before, it waits for 3 and returns replies[2] as UTF-8.
    template <typename Send> std::string Request(const wchar_t* function, Send send)
    {
        size_t repliesBefore = m_sink.replies.size();
        size_t requestsBefore = m_client.Events("request").size();
        int result = send();
        printf("%s -> %d\n", Utf8(function).c_str(), result);
        std::vector<Json::Value> requests = m_client.Events("request");
        for (size_t i = requestsBefore; i < requests.size(); ++i)
        {
            printf("  client received kind %d, %u bytes: %s\n", requests[i]["kind"].asInt(),
                   requests[i]["cbData"].asUInt(), Shortened(requests[i]["raw"].asString()).c_str());
            if (requests[i].isMember("uname"))
                printf("  request text: %s\n", Shortened(requests[i]["uname"].asString()).c_str());
        }
        // The || skips the wait when the send itself did not return PluginResultOk. Either failure
        // gives an empty string to the Show functions.
        if (result != PluginResultOk || !m_sink.WaitForReplies(repliesBefore + 1))
        {
            printf("  no reply\n");
            return std::string();
        }
        const ReceivedReply& reply = m_sink.replies[repliesBefore];
        std::string text = Utf8(reply.text);
        printf("  reply of kind %d: %s\n", reply.kind, Shortened(text).c_str());
        return text;
    }

    // The reply is split on ';'. It needs at least 15 fields, and field 14 must base64-decode to a
    // MeetingProto.
    static void ShowMeeting(const std::string& reply)
    {
        std::vector<std::string> fields;
        SplitString(reply, ";", fields);
        pb::MeetingProto meeting;
        if (fields.size() < 15 || !meeting.ParseFromString(Base64Decode(fields[14])))
        {
            printf("  no meeting in the reply\n");
            return;
        }
        printf("  field 14 decodes to a meeting: key %lld, subject \"%s\", start %lld, %d minutes\n",
               static_cast<long long>(meeting.meeting_key()), meeting.subject().c_str(),
               static_cast<long long>(meeting.start_time()), meeting.duration());
        printf("  join link %s, host %s, options 0x%llx\n", meeting.join_url().c_str(),
               meeting.host_id().c_str(), static_cast<unsigned long long>(meeting.meeting_options()));
    }

    // The reply must be JSON whose "proto" member base64-decodes to a UserProfile. A parse failure
    // of either kind prints one line.
    static void ShowProfile(const std::string& reply)
    {
        Json::Value profile;
        Json::CharReaderBuilder builder;
        std::istringstream stream(reply);
        std::string error;
        pb::UserProfile user;
        if (!Json::parseFromStream(builder, stream, &profile, &error) ||
            !user.ParseFromString(Base64Decode(profile["proto"].asString())))
        {
            printf("  no profile in the reply\n");
            return;
        }
        printf("  personal meeting %s; \"proto\" decodes to user %s (%s), duration limit %d\n",
               profile["roomMeetingId"].asString().c_str(), user.user_id().c_str(), user.field_4().c_str(),
               user.duration_limit());
    }

    // The whole reply is base64 of a Response. It is shown only when the pac_info part is present.
    static void ShowConferences(const std::string& reply)
    {
        pb::Response response;
        if (!response.ParseFromString(Base64Decode(reply)) || !response.has_pac_info())
        {
            printf("  no conference list in the reply\n");
            return;
        }
        for (const pb::PACMeeting& conference : response.pac_info().pac_meetings())
            printf("  conference %lld: %s\n", static_cast<long long>(conference.meeting_number()),
                   Shortened(conference.txt()).c_str());
    }

    // Empty indentation writes the event on one line, so Shortened can cut it to 200 characters.
    static std::string Compact(const Json::Value& value)
    {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        return Json::writeString(builder, value);
    }

    bool Fail(const char* why)
    {
        printf("demo failed: %s\n", why);
        return false;
    }

    CClientInstallFixture m_install; // declared first: removed after the client has stopped
    // Declared before m_client, so the sink is destroyed only after the client has stopped.
    CRecordingSink m_sink;
    CMeetingClientProcess m_client;
};

} // namespace

int main()
{
    // Unbuffered, so each line appears at once and in order, even if the process ends abruptly.
    setvbuf(stdout, nullptr, _IONBF, 0);
    CDemo demo;
    return demo.Run() ? 0 : 1;
}
