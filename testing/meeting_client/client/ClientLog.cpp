/*
 * Appends each event to the log as one line of compact JSON that carries its name and the process
 * id. The file is opened and closed for every event, so it is never held open between events.
 */
#include "testing/meeting_client/client/ClientLog.h"

#include "platform/Handles.h"

#include <windows.h>

void CClientLog::Write(const char* name, Json::Value event) const
{
    if (m_path.empty())
        return;
    event["event"] = name;
    event["pid"] = static_cast<Json::UInt>(GetCurrentProcessId());
    Json::StreamWriterBuilder builder;
    // An empty indentation keeps the whole object on one line, which makes each event exactly one
    // line.
    builder["indentation"] = "";
    std::string line = Json::writeString(builder, event) + "\n";
    CKernelHandle file(CreateFileW(m_path.c_str(), FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return;
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
