// The add-in as the host meets it: start-up (OnConnection to OnStartupComplete done, with the
// scheduling component loaded and the profile link up), opening an appointment window and one
// scheduling round, each timed beside a floor that does the same work without the add-in, so the
// figures read as ratios; and a soak of many rounds in one process that reports what each round
// leaves behind. The stand-in meeting client is installed and running for the whole program and
// answers every request from inside its handling of it.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "MernowLib.h"
#include "bench/AddinBenchSupport.h"
#include "bench/HostCallsFloor.h"
#include "bench/ProcessMemory.h"
#include "bench/SamplingProfiler.h"
#include "testing/GdiObjects.h"
#include "bench/null_addin/NullAddin.h"
#include "platform/Handles.h"
#include "platform/atl/Dialog.h"
#include "support/MeetingClient.h"
#include "testing/meeting_client/harness/RecordingSink.h"

namespace
{
using namespace addin_bench;

const wchar_t kScheduleRequest[] =
    LR"(1;;;;;;;;;;;;;;{"apptInfo":{"subject":"Design review","startTime":"1767261600","duration":"45",)"
    LR"("recurrence":false,"timezone":"UTC"},"setting":{"audioOption":2,"kvSrc":"msOutlook"}})";

const wchar_t kProfileRequest[] = L"6;;";

// The read-back request of the meeting a schedule reply names (its number before the first ';').
std::wstring ReadBackRequest(const std::wstring& scheduleReply)
{
    return L"4;" + scheduleReply.substr(0, scheduleReply.find(L';')) + L";";
}

bool WaitForReply(meeting_client_testing::CRecordingSink& sink, size_t before, int result)
{
    return result == PluginResultOk && sink.WaitForReplies(before + 1);
}

bool SendScheduleAndWait(meeting_client_testing::CRecordingSink& sink, const wchar_t* request)
{
    const size_t before = sink.replies.size();
    return WaitForReply(sink, before, PluginSendScheduleRequest(request));
}

bool SendProfileAndWait(meeting_client_testing::CRecordingSink& sink)
{
    const size_t before = sink.replies.size();
    return WaitForReply(sink, before, PluginSendProfileRequest(kProfileRequest));
}

std::wstring ReadText(IDispatch* object, LPCOLESTR name)
{
    CComVariant value;
    if (FAILED(DispGetProperty(object, name, &value)) || FAILED(value.ChangeType(VT_BSTR)))
        return std::wstring();
    return V_BSTR(&value) ? V_BSTR(&value) : L"";
}

// The add-in loaded from its DLL into a new host and started; the host is made before and freed
// after, with the DLL, untimed.
void StartUp(benchmark::State& state, const std::wstring& dll, const CLSID& clsid, const wchar_t* profileName)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    CProfileScope profile(profileName);
    profile.Pause(true);
    for (auto _ : state)
    {
        auto session = std::make_unique<CHostSession>();
        profile.Pause(false);
        const CStopwatch watch;
        const bool started = SUCCEEDED(session->Load(dll, clsid)) && SUCCEEDED(session->Start());
        state.SetIterationTime(watch.Seconds());
        profile.Pause(true);
        if (!started)
        {
            state.SkipWithError("the add-in did not start");
            break;
        }
        session.reset();
    }
}

void BM_StartUp_Addin(benchmark::State& state)
{
    StartUp(state, ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector, L"startup_addin");
}
BENCHMARK(BM_StartUp_Addin)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartUp_Floor(benchmark::State& state)
{
    StartUp(state, ProgramFolderPath(NullAddinFileName()), CLSID_NullConnector, L"startup_floor");
}
BENCHMARK(BM_StartUp_Floor)->UseManualTime()->Unit(benchmark::kMillisecond);

// The second floor: the do-nothing add-in's DLL, its add-in loading the images the real start
// requires (the scheduling component, the resource library, GDI+) and making nothing from them.
void BM_StartUp_Images(benchmark::State& state)
{
    StartUp(state, ProgramFolderPath(NullAddinFileName()), CLSID_ImageLoadingConnector, L"startup_images");
}
BENCHMARK(BM_StartUp_Images)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each iteration is a batch: a new appointment shown in its window (the add-in attaches its service,
// sinks and ribbon), then closed, untimed, before the next; the figure is the time of one opening.
// After the batch the add-in's timers run for a while, so that the closed windows are let go.
constexpr int kOpenBatch = 25;
constexpr DWORD kSettleMs = 1100;

void OpenAppointment(benchmark::State& state, const std::wstring& dll, const CLSID& clsid,
                     const wchar_t* profileName, bool hostCallsFloor = false)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    CHostSession session;
    if (FAILED(session.Load(dll, clsid)) || FAILED(session.Start()))
        return state.SkipWithError("the add-in did not start");
    std::unique_ptr<CHostCallsFloor> floor;
    if (hostCallsFloor)
    {
        floor = std::make_unique<CHostCallsFloor>(session.Host().Application()->GetDispatch());
        if (!floor->IsListening())
            return state.SkipWithError("the floor does not hear new windows");
    }
    CProfileScope profile(profileName);
    profile.Pause(true);
    CHostCallCount calls(session.Host());
    for (auto _ : state)
    {
        double seconds = 0;
        for (int i = 0; i < kOpenBatch; ++i)
        {
            simhost::CSimAppointment* item = session.Host().CreateAppointment();
            profile.Pause(false);
            calls.Start();
            const CStopwatch watch;
            const HRESULT shown = item->Display();
            seconds += watch.Seconds();
            calls.Stop();
            profile.Pause(true);
            if (FAILED(shown))
                return state.SkipWithError("the window did not open");
            item->Close(hostmodel::olDiscard);
        }
        state.SetIterationTime(seconds / kOpenBatch);
        if (floor)
            floor->Forget();
        CHostSession::Pump(kSettleMs);
        session.Host().Collect();
    }
    calls.Report(state);
}

void BM_OpenAppointment_Addin(benchmark::State& state)
{
    OpenAppointment(state, ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector, L"open_addin");
}
BENCHMARK(BM_OpenAppointment_Addin)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

void BM_OpenAppointment_Floor(benchmark::State& state)
{
    OpenAppointment(state, ProgramFolderPath(NullAddinFileName()), CLSID_NullConnector, L"open_floor");
}
BENCHMARK(BM_OpenAppointment_Floor)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

// The second floor: the do-nothing add-in loaded, and the bench's own listener making the host
// calls an opening requires (HostCallsFloor.h).
void BM_OpenAppointment_HostCalls(benchmark::State& state)
{
    OpenAppointment(state, ProgramFolderPath(NullAddinFileName()), CLSID_NullConnector, L"open_hostcalls",
                    true);
}
BENCHMARK(BM_OpenAppointment_HostCalls)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

// A new appointment with a subject, shown in its window.
simhost::CSimAppointment* OpenNewAppointment(CHostSession& session)
{
    simhost::CSimAppointment* item = session.Host().CreateAppointment();
    DispPutProperty(item->GetDispatch(), L"Subject", CComVariant(L"Design review"));
    item->Display();
    return item;
}

// One press of the add-meeting button; false when no meeting landed in the appointment.
bool PressAddMeeting(CHostSession& session, simhost::CSimAppointment* item)
{
    const HRESULT pressed = session.Addin().PressButton(item->ShownInspector(), L"ovAppnt_Add");
    return SUCCEEDED(pressed) && !ReadText(item->GetDispatch(), L"Body").empty();
}

// One press of the add-meeting button in a new appointment's window: the scheduling component's
// profile request, its options (a stand-in that continues by itself), the schedule request and the
// read-back under their wait dialogs, and the invitation, link and key written into the
// appointment. Opening and closing the window are not timed; after a batch of rounds the add-in's
// timers run, untimed, so that the closed windows are let go.
constexpr int kRoundBatch = 25;

void BM_SchedulingRound_Addin(benchmark::State& state)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    CHostSession session;
    if (FAILED(session.Load(ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector)) ||
        FAILED(session.Start()))
        return state.SkipWithError("the add-in did not start");
    CWatchdog watchdog(60000);
    // The session's first round, untimed: it makes what the process keeps for later rounds (the wait
    // picture decoded, the label fonts, the options window's first build).
    simhost::CSimAppointment* first = OpenNewAppointment(session);
    if (!PressAddMeeting(session, first))
        return state.SkipWithError("no meeting was scheduled");
    first->Close(hostmodel::olDiscard);
    int rounds = 0;
    CProfileScope profile(L"round_addin");
    profile.Pause(true);
    for (auto _ : state)
    {
        simhost::CSimAppointment* item = OpenNewAppointment(session);
        profile.Pause(false);
        const CStopwatch watch;
        const bool scheduled = PressAddMeeting(session, item);
        state.SetIterationTime(watch.Seconds());
        profile.Pause(true);
        watchdog.Progress();
        if (!scheduled)
            return state.SkipWithError("no meeting was scheduled");
        item->Close(hostmodel::olDiscard);
        if (++rounds % kRoundBatch == 0)
        {
            CHostSession::Pump(kSettleMs);
            session.Host().Collect();
        }
    }
}
BENCHMARK(BM_SchedulingRound_Addin)->UseManualTime()->Unit(benchmark::kMillisecond);

// The floor: the add-in's three requests of a round (the profile, the schedule, then the read-back
// of the meeting) sent straight over the meeting-client link, each waiting for its reply.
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
        const CStopwatch watch;
        if (!SendProfileAndWait(sink) || !SendScheduleAndWait(sink, kScheduleRequest))
        {
            state.SkipWithError("the profile or schedule request got no reply");
            break;
        }
        const std::wstring fetch = ReadBackRequest(sink.replies.back().text);
        if (!SendScheduleAndWait(sink, fetch.c_str()))
        {
            state.SkipWithError("the read-back got no reply");
            break;
        }
        state.SetIterationTime(watch.Seconds());
        watchdog.Progress();
        sink.replies.clear();
    }
    TermIPCChannel();
}
BENCHMARK(BM_SchedulingRound_Floor)->UseManualTime()->Unit(benchmark::kMillisecond);

// The second floor: the same three requests, each under a bare modal dialog of the wait dialog's
// kind: made from its template in the resource library, centred on its owner, shown, sending its
// request once its modal loop runs and ended by the reply; no picture, labels or timer. As with the
// add-in, the first round is not timed.
constexpr int kWaitDialogTemplate = 107;
constexpr UINT kSendNow = WM_APP + 1;
constexpr INT_PTR kEndedByReply = 1;
constexpr INT_PTR kNotSent = 2;

// Keeps every reply and ends the dialog that waits for one.
class CDialogEndingSink : public meeting_client_testing::CRecordingSink
{
public:
    void OnClientReply(int kind, const wchar_t* text) override
    {
        CRecordingSink::OnClientReply(kind, text);
        if (waitingDialog)
            ::EndDialog(waitingDialog, kEndedByReply);
    }

    HWND waitingDialog = nullptr;
};

struct DialogRequest
{
    CDialogEndingSink* sink;
    HWND owner;
    std::function<int()> send;
};

INT_PTR CALLBACK BareWaitDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG: {
        auto* request = reinterpret_cast<DialogRequest*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        request->sink->waitingDialog = dialog;
        AtlCenterWindow(dialog, request->owner);
        ::PostMessageW(dialog, kSendNow, 0, 0);
        return TRUE;
    }
    case kSendNow: {
        auto* request = reinterpret_cast<DialogRequest*>(::GetWindowLongPtrW(dialog, DWLP_USER));
        if (request->send() != PluginResultOk)
            ::EndDialog(dialog, kNotSent);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

bool SendUnderDialog(CDialogEndingSink& sink, HINSTANCE resources, HWND owner, std::function<int()> send)
{
    const size_t before = sink.replies.size();
    DialogRequest request{&sink, owner, std::move(send)};
    const INT_PTR ended = ::DialogBoxParamW(resources, MAKEINTRESOURCEW(kWaitDialogTemplate), owner,
                                            &BareWaitDialogProc, reinterpret_cast<LPARAM>(&request));
    sink.waitingDialog = nullptr;
    return ended == kEndedByReply && sink.replies.size() > before;
}

void BM_SchedulingRound_Dialogs(benchmark::State& state)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    const CLibraryHandle resources(::LoadLibraryW(ProgramFolderPath(L"Quarn.dll").c_str()));
    const CWindowHandle owner(::CreateWindowExW(0, L"STATIC", L"Appointment",
                                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 900, 640, nullptr,
                                                nullptr, nullptr, nullptr));
    if (!resources || !owner)
        return state.SkipWithError("no resource library or owner window");
    CDialogEndingSink sink;
    if (InitIPCChannel(&sink, ::GetModuleHandleW(nullptr)) != PluginResultOk)
        return state.SkipWithError("no link to the meeting client");
    CWatchdog watchdog(60000);
    const HINSTANCE instance = resources.Get();
    if (!SendUnderDialog(sink, instance, owner.Get(),
                         [] { return PluginSendProfileRequest(kProfileRequest); }))
        return state.SkipWithError("the profile request got no reply");
    sink.replies.clear();
    CProfileScope profile(L"round_dialogs");
    for (auto _ : state)
    {
        const CStopwatch watch;
        if (!SendUnderDialog(sink, instance, owner.Get(),
                             [] { return PluginSendProfileRequest(kProfileRequest); }) ||
            !SendUnderDialog(sink, instance, owner.Get(),
                             [] { return PluginSendScheduleRequest(kScheduleRequest); }))
        {
            state.SkipWithError("the profile or schedule request got no reply");
            break;
        }
        const std::wstring fetch = ReadBackRequest(sink.replies.back().text);
        if (!SendUnderDialog(sink, instance, owner.Get(),
                             [&fetch] { return PluginSendScheduleRequest(fetch.c_str()); }))
        {
            state.SkipWithError("the read-back got no reply");
            break;
        }
        state.SetIterationTime(watch.Seconds());
        watchdog.Progress();
        sink.replies.clear();
    }
    TermIPCChannel();
}
BENCHMARK(BM_SchedulingRound_Dialogs)->UseManualTime()->Unit(benchmark::kMillisecond);

// 500 rounds in one process: what each round leaves behind in the process and in the host, and
// whether opening a window costs at the end what it cost at the start. The rounds run in groups;
// after each group the add-in's timers run, so that closed windows are let go, and the host frees
// the items nobody holds any more. What is left is read after the 4th and the last group, so that
// caches filled by the first rounds do not count. The floor runs the same rounds with the
// do-nothing add-in, whose button does nothing: what it leaves behind is the host's and the
// process's own, to be taken from the add-in's figure.
constexpr int kSoakGroups = 20;
constexpr int kSoakGroupRounds = 25;
constexpr int kSoakBaselineGroups = 4;

// What the process and the host hold at one point of the soak (see ProcessMemory.h for how each is
// found under Wine).
struct SoakReading
{
    HeapUsage heap;
    int64_t committed = 0;
    double hostObjects = 0;
    double gdiObjects = 0;
    double windows = 0;
    double kernelHandles = 0;

    static SoakReading Take(CHostSession& session)
    {
        SoakReading reading;
        reading.heap = MeasureHeapUsage();
        reading.committed = MeasureCommittedPrivateBytes();
        reading.hostObjects = static_cast<double>(session.Host().ObjectCount());
        reading.gdiObjects = static_cast<double>(testing_support::CountGdiObjects());
        reading.windows = static_cast<double>(CountProcessWindows());
        reading.kernelHandles = static_cast<double>(CountKernelHandles());
        return reading;
    }
};

void ReportPerRound(benchmark::State& state, const SoakReading& from, const SoakReading& to, double rounds)
{
    state.counters["heap_bytes_per_round"] = static_cast<double>(to.heap.bytes - from.heap.bytes) / rounds;
    state.counters["heap_blocks_per_round"] = static_cast<double>(to.heap.blocks - from.heap.blocks) / rounds;
    state.counters["committed_bytes_per_round"] = static_cast<double>(to.committed - from.committed) / rounds;
    state.counters["heap_bytes_held"] = static_cast<double>(to.heap.bytes);
    state.counters["host_objects_per_round"] = (to.hostObjects - from.hostObjects) / rounds;
    state.counters["host_objects_left"] = to.hostObjects;
    state.counters["gdi_objects_per_round"] = (to.gdiObjects - from.gdiObjects) / rounds;
    state.counters["windows_per_round"] = (to.windows - from.windows) / rounds;
    state.counters["kernel_handles_per_round"] = (to.kernelHandles - from.kernelHandles) / rounds;
}

void Soak(benchmark::State& state, const std::wstring& dll, const CLSID& clsid, bool schedules)
{
    if (!CBenchEnvironment::Get().IsReady())
        return state.SkipWithError("the meeting client did not start");
    CHostSession session;
    if (FAILED(session.Load(dll, clsid)) || FAILED(session.Start()))
        return state.SkipWithError("the add-in did not start");
    CWatchdog watchdog(60000);
    for (auto _ : state)
    {
        SoakReading baseline;
        double firstOpens = 0;
        double lastOpens = 0;
        const CStopwatch total;
        for (int group = 0; group < kSoakGroups; ++group)
        {
            for (int round = 0; round < kSoakGroupRounds; ++round)
            {
                simhost::CSimAppointment* item = session.Host().CreateAppointment();
                DispPutProperty(item->GetDispatch(), L"Subject", CComVariant(L"Design review"));
                const CStopwatch open;
                item->Display();
                const double opened = open.Seconds();
                if (group == 0)
                    firstOpens += opened;
                else if (group == kSoakGroups - 1)
                    lastOpens += opened;
                const bool scheduled = PressAddMeeting(session, item);
                watchdog.Progress();
                if (schedules && !scheduled)
                    return state.SkipWithError("no meeting was scheduled");
                item->Close(hostmodel::olDiscard);
            }
            CHostSession::Pump(kSettleMs);
            session.Host().Collect();
            // The host's journal of what it did is the tests' record, not the add-in's memory.
            session.Host().TakeJournal();
            if (group + 1 == kSoakBaselineGroups)
                baseline = SoakReading::Take(session);
        }
        state.SetIterationTime(total.Seconds());
        const double rounds = (kSoakGroups - kSoakBaselineGroups) * kSoakGroupRounds;
        ReportPerRound(state, baseline, SoakReading::Take(session), rounds);
        state.counters["open_first_us"] = firstOpens / kSoakGroupRounds * 1e6;
        state.counters["open_last_us"] = lastOpens / kSoakGroupRounds * 1e6;
    }
}

void BM_Soak_Addin(benchmark::State& state)
{
    Soak(state, ProgramFolderPath(MernowFileName()), CLSID_OutlookConnector, true);
}
BENCHMARK(BM_Soak_Addin)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_Soak_Floor(benchmark::State& state)
{
    Soak(state, ProgramFolderPath(NullAddinFileName()), CLSID_NullConnector, false);
}
BENCHMARK(BM_Soak_Floor)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
