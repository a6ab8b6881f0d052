#pragma once

// The script of the stand-in meeting client: rules that override its default answers per request
// kind, operation and meeting key, and the data of its default meetings service.

#include <windows.h>

#include <json/json.h>

#include <string>
#include <vector>

// How one request is answered. Fields left out of a rule come from the script's "defaults".
struct ClientRule
{
    int kind = -1;   // the request's kind; -1 matches any
    std::string op;  // the first ';' field of the request text; empty matches any
    std::string key; // the meeting key (or number) of the request; empty matches any
    int times = -1;  // how often the rule still applies; -1 without limit

    bool literalReply = false; // reply with replyId and replyText instead of the service's answer
    int replyId = 0;
    std::string replyText;
    bool terminator = true; // the reply's data ends in a zero byte that cbData counts
    bool noReply = false;

    bool immediate = false; // reply from inside the request's handler, else after delayMs
    bool hold = false;      // keep the reply until the next request comes, and send it before serving that
    bool keep = false;      // keep the reply until the harness releases or drops it (CMeetingClientProcess)
    DWORD delayMs = 0;
    DWORD hangMs = 0;               // block the handler this long first
    LRESULT answer = 0;             // what the window procedure returns for the request
    std::string replyFrom = "host"; // wParam of the reply: host, helper, none, desktop or target
    bool close = false;             // end the client once the request was handled
};

class CClientScript
{
public:
    // An absent path gives an empty script. false with error for a file that cannot be read or parsed.
    bool Load(const std::wstring& path, std::string& error);

    // The rule for a request, its count used up; the defaults when no rule applies.
    ClientRule Match(int kind, const std::string& op, const std::string& key);

    const Json::Value& Root() const { return m_root; }
    // The script's "log", else the environment's OV_MEETING_CLIENT_LOG; empty when neither is set.
    std::wstring LogPath() const;

private:
    static bool Matches(const ClientRule& rule, int kind, const std::string& op, const std::string& key);
    static ClientRule ParseRule(const Json::Value& value, const ClientRule& defaults);

    Json::Value m_root{Json::objectValue};
    ClientRule m_defaults;
    std::vector<ClientRule> m_rules;
};

// A member that may be written as a string or a number, as text; empty when absent.
std::string JsonText(const Json::Value& value);
// The JSON value of a text; null when it does not parse.
Json::Value ParseJsonText(const std::string& text);
std::wstring WidenUtf8(const std::string& text);
std::string NarrowToUtf8(const std::wstring& text);
