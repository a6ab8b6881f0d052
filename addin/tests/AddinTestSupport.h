// Shared by the add-in's tests: where the add-in library lies, its exports, programs run with their
// output, the add-in registered for the machine for the length of a test suite, and the event
// connections the simulated host holds.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "platform/atl/Atl.h"
#include "testing/ComServerLibrary.h"
#include "testing/RunProgram.h"
#include "testing/Scratch.h"
#include "testing/host/SimHost.h"

namespace addin_tests
{

inline std::wstring ProgramFolder()
{
    std::wstring path;
    AtlGetModulePath(nullptr, path);
    return path.substr(0, path.find_last_of(L'\\'));
}

inline std::wstring MernowPath()
{
    return ProgramFolder() + (sizeof(void*) == 8 ? L"\\Mernow64.dll" : L"\\Mernow.dll");
}

inline std::wstring SystemProgram(const wchar_t* name)
{
    wchar_t system[MAX_PATH] = {};
    ::GetSystemDirectoryW(system, MAX_PATH);
    return std::wstring(system) + L"\\" + name;
}

using testing_support::RunProgram;

// regsvr32 from the system folder, silent, on the add-in library.
inline int RunRegsvr32(const wchar_t* switches)
{
    return RunProgram(L"\"" + SystemProgram(L"regsvr32.exe") + L"\" " + switches + L" \"" + MernowPath() +
                      L"\"");
}

// The add-in library loaded into this process, with its exports.
class CMernowLibrary : public testing_support::CComServerLibrary
{
public:
    bool Load() { return CComServerLibrary::Load(MernowPath()); }
};

// The add-in registered for the machine (regsvr32) from construction to destruction.
class CMachineRegistration
{
public:
    CMachineRegistration() : m_result(RunRegsvr32(L"/s")) {}
    ~CMachineRegistration() { RunRegsvr32(L"/u /s"); }
    CMachineRegistration(const CMachineRegistration&) = delete;
    CMachineRegistration& operator=(const CMachineRegistration&) = delete;
    bool Succeeded() const { return m_result == 0; }

private:
    int m_result;
};

// New appointment windows by the meeting status of their item, and whether the add-in attaches them:
// all but those showing a received meeting request or a received cancellation.
struct AttachCase
{
    long meetingStatus;
    bool attached;
};
inline const AttachCase kAttachCases[] = {{simhost::olNonMeeting, true},
                                          {simhost::olMeeting, true},
                                          {simhost::olMeetingCanceled, true},
                                          {simhost::olMeetingReceived, false},
                                          {simhost::olMeetingReceivedAndCanceled, false}};

// How many event connections the host's application, inspector collection, explorer collection
// and each of its open explorer windows hold, in that order.
inline std::vector<size_t> HostConnections(simhost::CSimHost& host)
{
    using namespace simhost;
    std::vector<size_t> counts;
    counts.push_back(host.Application()->FindEvents(DIID_ApplicationEvents_11)->GetConnectionCount());
    counts.push_back(host.Inspectors()->FindEvents(DIID_InspectorsEvents)->GetConnectionCount());
    counts.push_back(host.Explorers()->FindEvents(DIID_ExplorersEvents)->GetConnectionCount());
    for (CSimObject* explorer : host.Explorers()->Elements())
        counts.push_back(explorer->FindEvents(DIID_ExplorerEvents_10)->GetConnectionCount());
    return counts;
}

} // namespace addin_tests
