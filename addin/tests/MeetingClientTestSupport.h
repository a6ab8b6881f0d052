// Shared by the add-in's tests against the stand-in meeting client: what the client was asked.
#pragma once

#include <json/json.h>

#include <sstream>
#include <string>

#include "testing/meeting_client/harness/ClientProcess.h"

namespace addin_tests
{

// The meeting requests the client received, by their first field ("1" create, "2" update, "3"
// delete, "4" fetch), without the profile and conference-list fetches: "1 4 2 4 3".
inline std::string MeetingOperations(const meeting_client_testing::CMeetingClientProcess& client)
{
    std::string operations;
    for (const Json::Value& request : client.Events("request"))
    {
        const std::string payload = request["payload"].asString();
        const std::string operation = payload.substr(0, payload.find(';'));
        if (request["kind"].asInt() == 9 || operation == "6")
            continue;
        operations += (operations.empty() ? "" : " ") + operation;
    }
    return operations;
}

// The JSON document of the last request of that operation that carried one; null when none did.
inline Json::Value RequestDocument(const meeting_client_testing::CMeetingClientProcess& client,
                                   const std::string& operation)
{
    Json::Value document;
    for (const Json::Value& request : client.Events("request"))
    {
        const std::string payload = request["payload"].asString();
        if (payload.rfind(operation + ";", 0) != 0 || payload.find('{') == std::string::npos)
            continue;
        Json::CharReaderBuilder builder;
        std::istringstream stream(payload.substr(payload.find('{')));
        std::string error;
        Json::parseFromStream(builder, stream, &document, &error);
    }
    return document;
}

} // namespace addin_tests
