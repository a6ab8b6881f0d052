// The add-in as the host meets it: start-up (OnConnection to OnStartupComplete done, with the
// scheduling component loaded and the profile link up) and opening an appointment window, each
// timed for the real add-in and for a do-nothing add-in loaded the same way, so the figures read
// as ratios. The stand-in meeting client is installed and running for the whole program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "MernowLib.h"
#include "bench/AddinBenchSupport.h"
#include "bench/null_addin/NullAddin.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/harness/RecordingSink.h"

namespace
{
using namespace addin_bench;

const wchar_t kScheduleRequest[] =
    LR"(1;;;;;;;;;;;;;;{"apptInfo":{"subject":"Design review","startTime":"1767261600","duration":"45",)"
    LR"("recurrence":false,"timezone":"UTC"},"setting":{"audioOption":2,"kvSrc":"msOutlook"}})";

bool SendAndWait(meeting_client_testing::CRecordingSink& sink, const wchar_t* request)
{
    const size_t before = sink.replies.size();
    return PluginSendScheduleRequest(request) == PluginResultOk && sink.WaitForReplies(before + 1);
}

std::wstring ReadText(IDispatch* object, LPCOLESTR name)
{
    CComVariant value;
    if (FAILED(DispGetProperty(object, name, &value)) || FAILED(value.ChangeType(VT_BSTR)))
        return std::wstring();
    return V_BSTR(&value) ? V_BSTR(&value) : L"";
}

// One host with the add-in loaded from its DLL and started; the DLL is freed with it.
void StartUp(benchmark::State& state, const std::wstring& dll, const CLSID& clsid)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    for (auto _ : state)
    {
        auto session = std::make_unique<CHostSession>();
        if (FAILED(session->Load(dll, clsid)) || FAILED(session->Start()))
        {
            state.SkipWithError("the add-in did not start");
            break;
        }
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

void BM_StartUp_Addin(benchmark::State& state)
{
    StartUp(state, ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector);
}
BENCHMARK(BM_StartUp_Addin)->Unit(benchmark::kMillisecond);

void BM_StartUp_Floor(benchmark::State& state)
{
    StartUp(state, ProgramFolderPath(NullAddinFileName()), CLSID_NullConnector);
}
BENCHMARK(BM_StartUp_Floor)->Unit(benchmark::kMillisecond);

// A new appointment shown in its window (the add-in attaches its service, sinks and ribbon), then
// closed outside the timing.
void OpenAppointment(benchmark::State& state, const std::wstring& dll, const CLSID& clsid)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    CHostSession session;
    if (FAILED(session.Load(dll, clsid)) || FAILED(session.Start()))
    {
        state.SkipWithError("the add-in did not start");
        return;
    }
    int opened = 0;
    for (auto _ : state)
    {
        simhost::CSimAppointment* item = session.Host().CreateAppointment();
        if (FAILED(item->Display()))
        {
            state.SkipWithError("the window did not open");
            break;
        }
        state.PauseTiming();
        item->Close(hostmodel::olDiscard);
        // Closed windows are let go by the add-in's timer a second later.
        if (++opened % 100 == 0)
            CHostSession::Pump(1100);
        state.ResumeTiming();
    }
}

void BM_OpenAppointment_Addin(benchmark::State& state)
{
    OpenAppointment(state, ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector);
}
BENCHMARK(BM_OpenAppointment_Addin)->Unit(benchmark::kMicrosecond);

void BM_OpenAppointment_Floor(benchmark::State& state)
{
    OpenAppointment(state, ProgramFolderPath(NullAddinFileName()), CLSID_NullConnector);
}
BENCHMARK(BM_OpenAppointment_Floor)->Unit(benchmark::kMicrosecond);

// One press of the add-meeting button in a new appointment's window with a client that answers at
// once: the scheduling component's options (a stand-in that continues by itself), the schedule
// request and the read-back under their wait dialogs, and the invitation, link and key written into
// the appointment. Opening and closing the window are not timed.
void BM_SchedulingRound_Addin(benchmark::State& state)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    CHostSession session;
    if (FAILED(session.Load(ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector)) ||
        FAILED(session.Start()))
        return state.SkipWithError("the add-in did not start");
    CWatchdog watchdog(60000);
    int rounds = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        simhost::CSimAppointment* item = session.Host().CreateAppointment();
        DispPutProperty(item->GetDispatch(), L"Subject", CComVariant(L"Design review"));
        item->Display();
        state.ResumeTiming();
        const HRESULT pressed = session.Addin().PressButton(item->ShownInspector(), L"ovAppnt_Add");
        state.PauseTiming();
        watchdog.Progress();
        if (FAILED(pressed) || ReadText(item->GetDispatch(), L"Body").empty())
        {
            state.SkipWithError("no meeting was scheduled");
            break;
        }
        item->Close(hostmodel::olDiscard);
        if (++rounds % 100 == 0)
            CHostSession::Pump(1100);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SchedulingRound_Addin)->Unit(benchmark::kMillisecond);

// The floor: the same two requests (schedule, then read back the meeting) sent straight over the
// meeting-client link, each waiting for its reply.
void BM_SchedulingRound_Floor(benchmark::State& state)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    meeting_client_testing::CRecordingSink sink;
    if (InitIPCChannel(&sink, ::GetModuleHandleW(nullptr)) != PluginResultOk)
        return state.SkipWithError("no link to the meeting client");
    CWatchdog watchdog(60000);
    for (auto _ : state)
    {
        if (!SendAndWait(sink, kScheduleRequest))
        {
            state.SkipWithError("the schedule request got no reply");
            break;
        }
        const std::wstring& reply = sink.replies.back().text;
        const std::wstring fetch = L"4;" + reply.substr(0, reply.find(L';')) + L";";
        if (!SendAndWait(sink, fetch.c_str()))
        {
            state.SkipWithError("the read-back got no reply");
            break;
        }
        watchdog.Progress();
        sink.replies.clear();
    }
    TermIPCChannel();
}
BENCHMARK(BM_SchedulingRound_Floor)->Unit(benchmark::kMillisecond);
} // namespace
