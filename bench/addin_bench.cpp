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

namespace
{
using namespace addin_bench;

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
} // namespace
