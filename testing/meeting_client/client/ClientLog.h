#pragma once

// The stand-in client's log: one JSON object per line and event, appended as it happens so that a test
// can read it while the client runs.

#include <json/json.h>

#include <string>

class CClientLog
{
public:
    explicit CClientLog(std::wstring path) : m_path(std::move(path)) {}

    // Adds "event" = name and the process id to the members of event and appends it; nothing without a
    // path.
    void Write(const char* name, Json::Value event) const;

private:
    std::wstring m_path;
};
