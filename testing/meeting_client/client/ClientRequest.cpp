/*
 * Turns a WM_COPYDATA message or a start URL into a ClientRequest, and describes a request as JSON
 * for the log. Both decoders set kind, switches and payload first and then call FindOperation,
 * which reads op and key from those values. Kinds 1 to 6 carry a command line of space-separated
 * "--name=value" switches, while other kinds carry text split by ';'. For schedule and profile
 * operation 2, that text embeds a JSON document after thirteen fields.
 */
#include "testing/meeting_client/client/ClientRequest.h"

#include "support/MeetingClient.h"
#include "testing/meeting_client/client/ClientScript.h"
#include "testing/meeting_client/common/ClientText.h"

#include <sstream>
#include <vector>

namespace
{

// Only kinds 1 to 6 carry a command line instead of ';' text.
bool IsCommandLineKind(int kind)
{
    return kind >= 1 && kind <= 6;
}

// "OrvantelMeetings --cid= --conf.no=123 ..." into its switches.
void ParseCommandLine(const std::string& line, ClientRequest& request)
{
    std::vector<std::string> tokens;
    SplitString(line, " ", tokens);
    for (const std::string& token : tokens)
    {
        if (token.compare(0, 2, "--") != 0)
            continue;
        size_t equals = token.find('=');
        // "--conf.no=123" gives name "conf.no" and value "123", and "--flag" with no '=' gives
        // name "flag" and an empty value. A repeated switch replaces the earlier one.
        std::string name = token.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        std::string value = equals == std::string::npos ? std::string() : token.substr(equals + 1);
        request.switches[name] = value;
        if (name == "uname")
        {
            request.hasUname = true;
            // The switch itself keeps its raw value; only uname is also stored URL-decoded.
            request.uname = UrlDecode(value.c_str());
        }
    }
}

void FindOperation(ClientRequest& request)
{
    if (request.kind == PluginIPCJoin)
    {
        // A join's key is its meeting number, taken from "conf.no" and otherwise from "confno".
        request.key = request.switches.get("conf.no", request.switches.get("confno", "")).asString();
        return;
    }
    if (request.kind != PluginIPCSchedule && request.kind != PluginIPCProfile)
        return;
    std::vector<std::string> fields;
    SplitString(request.payload, ";", fields);
    request.op = fields[0];
    // Operations 3 and 4 name the key in their second field, so "3;ABC" gives key "ABC".
    if ((request.op == "3" || request.op == "4") && fields.size() > 1)
        request.key = fields[1];
    // Operation 2 names its key in the commit document's "meetingKey". A document that does not
    // parse to an object leaves the key empty.
    if (request.op == "2")
    {
        Json::Value commit = ParseJsonText(CommitDocumentText(request.payload));
        if (commit.isObject())
            request.key = commit.get("meetingKey", "").asString();
    }
}

int KindOfAction(const std::string& action)
{
    if (action == "join")
        return PluginIPCJoin;
    if (action == "start")
        return PluginIPCStart;
    if (action == "launch")
        return PluginIPCLaunch;
    if (action == "schedule")
        return PluginIPCSchedule;
    if (action == "profile")
        return PluginIPCProfile;
    return 0;
}

} // namespace

// With ';', text "a;b;c" and count 2 give "c", and count 3 gives empty, as any text with fewer
// separators does. Count 0 gives the whole text.
std::string TextAfterFields(const std::string& text, char separator, int count)
{
    size_t at = 0;
    for (int i = 0; i < count; ++i)
    {
        at = text.find(separator, at);
        if (at == std::string::npos)
            return std::string();
        ++at;
    }
    return text.substr(at);
}

std::string HandleText(HWND window)
{
    // Writes the handle as a decimal number, the same form kinds 8 and 9 use to name their reply
    // window.
    return std::to_string(static_cast<long long>(reinterpret_cast<INT_PTR>(window)));
}

ClientRequest DecodeMessage(int kind, const void* data, DWORD size, HWND sender)
{
    ClientRequest request;
    request.source = "message";
    request.kind = kind;
    request.cbData = size;
    request.sender = sender;
    // raw keeps every received byte, zero bytes included. A null or empty buffer leaves it empty.
    if (data && size > 0)
        request.raw.assign(static_cast<const char*>(data), size);
    // Decoding stops at the first zero byte, so data with a terminator and data without one decode
    // alike.
    std::string text = request.raw.c_str();
    if (IsCommandLineKind(kind))
    {
        ParseCommandLine(text, request);
        // For command lines the request text is the decoded uname, which is empty when the switch
        // is absent.
        request.payload = request.uname;
    }
    else
    {
        request.payload = text;
    }
    // These kinds send the reply window as decimal text. Text that is not a number gives a null
    // window.
    if (kind == PluginIPCCurrentMeeting || kind == PluginIPCPacList)
        request.replyWindow =
            reinterpret_cast<HWND>(static_cast<INT_PTR>(_strtoi64(text.c_str(), nullptr, 10)));
    FindOperation(request);
    return request;
}

bool DecodeStartUrl(const std::string& url, ClientRequest& request)
{
    std::string query;
    if (!SplitUrl(url.c_str(), nullptr, nullptr, nullptr, &query))
        return false;
    request.source = "url";
    request.raw = url;
    std::vector<std::string> members;
    SplitString(query, "&", members);
    for (const std::string& member : members)
    {
        size_t equals = member.find('=');
        if (member.empty() || equals == std::string::npos)
            continue;
        // Members without '=' are skipped. Every value here is URL-decoded, whereas on a command
        // line only uname is decoded.
        request.switches[member.substr(0, equals)] = UrlDecode(member.substr(equals + 1).c_str());
    }
    // A missing or unknown action gives kind 0.
    request.kind = KindOfAction(request.switches.get("action", "").asString());
    if (request.switches.isMember("uname"))
    {
        request.hasUname = true;
        request.uname = request.switches["uname"].asString();
    }
    request.payload = request.uname;
    FindOperation(request);
    return true;
}

Json::Value DescribeRequest(const ClientRequest& request)
{
    Json::Value event;
    event["source"] = request.source;
    event["kind"] = request.kind;
    event["cbData"] = static_cast<Json::UInt>(request.cbData);
    // raw can hold zero bytes, so it goes through EscapeBytes before it is stored as a JSON
    // string.
    event["raw"] = meeting_client_testing::EscapeBytes(request.raw);
    event["switches"] = request.switches;
    if (request.hasUname)
        event["uname"] = request.uname;
    event["payload"] = request.payload;
    event["op"] = request.op;
    event["key"] = request.key;
    event["senderWindow"] = HandleText(request.sender);
    return event;
}

std::string CommitDocumentText(const std::string& payload)
{
    // The document follows the thirteenth ';', as in "2;" followed by twelve more fields and then
    // "{...}". One extra ';' directly before the document is dropped.
    std::string document = TextAfterFields(payload, ';', 13);
    if (!document.empty() && document[0] == ';')
        document.erase(0, 1);
    return document;
}
