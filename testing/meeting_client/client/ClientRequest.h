#pragma once

// One request to the stand-in client, decoded from a WM_COPYDATA message or a start URL.

#include <windows.h>

#include <json/json.h>

#include <string>

struct ClientRequest
{
    std::string source; // "message" or "url"
    int kind = 0;       // the WM_COPYDATA kind; for a URL start the kind its action would be sent as
    DWORD cbData = 0;
    std::string raw;                         // the received bytes (message) or the URL
    Json::Value switches{Json::objectValue}; // "--name=value" switches of a command line, or the URL query
    bool hasUname = false;
    std::string uname;   // URL-decoded
    std::string payload; // the request text: the name for kinds 1 to 6, else the data up to its first zero
    std::string op;      // the first ';' field of the request text
    std::string key;     // the meeting key of a schedule request, the meeting number of a join
    HWND sender = nullptr;
    HWND replyWindow = nullptr; // kinds 8 and 9 name it in their data
};

ClientRequest DecodeMessage(int kind, const void* data, DWORD size, HWND sender);
// A start URL "kivoov://win.launch?key=value&..."; false when it is none.
bool DecodeStartUrl(const std::string& url, ClientRequest& request);

Json::Value DescribeRequest(const ClientRequest& request);
std::string HandleText(HWND window);

// The text after the first count separators of text, or empty.
std::string TextAfterFields(const std::string& text, char separator, int count);
// The JSON document of a commit text: what follows the operation number and thirteen separators (a
// fourteenth separator before it is accepted as well).
std::string CommitDocumentText(const std::string& payload);
