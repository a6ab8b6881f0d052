#include "support/Log.h"
#include "support/MyString.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// The time stamp of every log entry, as the log makes it.
static void BM_LogTimeStamp(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::wstring stamp = NowTime();
        benchmark::DoNotOptimize(stamp.data());
    }
}
BENCHMARK(BM_LogTimeStamp);

// A function trace, as every public method opens one; nobody hears it, as in every deliverable.
static void BM_FunctionTrace(benchmark::State& state)
{
    for (auto _ : state)
    {
        CAutoFunTrace trace(L"CAppointmentService::Init");
        benchmark::DoNotOptimize(&trace);
    }
}
BENCHMARK(BM_FunctionTrace);

// The same with an ANSI name, as the meeting-client link's functions open theirs.
static void BM_FunctionTraceAnsi(benchmark::State& state)
{
    for (auto _ : state)
    {
        CAutoFunTrace trace("InitIPCChannel");
        benchmark::DoNotOptimize(&trace);
    }
}
BENCHMARK(BM_FunctionTraceAnsi);

// A function trace that a sink hears: both entries formatted with their stamps (what a test that
// watches the log pays).
static void DropEntry(const std::wstring& entry)
{
    benchmark::DoNotOptimize(entry.data());
}

static void BM_FunctionTrace_Heard(benchmark::State& state)
{
    const LogSink previous = SetLogSink(&DropEntry);
    for (auto _ : state)
    {
        CAutoFunTrace trace(L"CAppointmentService::Init");
        benchmark::DoNotOptimize(&trace);
    }
    SetLogSink(previous);
}
BENCHMARK(BM_FunctionTrace_Heard);

static void BM_FormatLongText(benchmark::State& state)
{
    const std::wstring text(static_cast<size_t>(state.range(0)), L'x');
    CMyString formatted;
    for (auto _ : state)
    {
        formatted.Format(L"<%s>%d", text.c_str(), 42);
        benchmark::DoNotOptimize(formatted.GetString());
    }
}
BENCHMARK(BM_FormatLongText)->Arg(64)->Arg(4096);

static CMyString MakeReply(int fields)
{
    CMyString reply;
    for (int i = 0; i < fields; ++i)
        reply += i % 3 == 0 ? L";" : L"field;";
    return reply;
}

static void BM_SplitReply(benchmark::State& state)
{
    const CMyString reply = MakeReply(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<CMyString> fields;
        reply.Split(L";", fields);
        benchmark::DoNotOptimize(fields.data());
    }
}
BENCHMARK(BM_SplitReply)->Arg(16)->Arg(1024);

static void BM_ReplaceText(benchmark::State& state)
{
    const CMyString body = MakeReply(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        CMyString copy(body);
        benchmark::DoNotOptimize(copy.Replace(L"field", L"a longer field"));
    }
}
BENCHMARK(BM_ReplaceText)->Arg(16)->Arg(1024);
