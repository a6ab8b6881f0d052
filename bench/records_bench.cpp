#include <benchmark/benchmark.h>

#include <string>

#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "records/Base64.h"
#include "records/MeetingInfo.h"
#include "records/MessageParse.h"
#include "testing/RecordsTestSupport.h"

namespace pb = com::vandrel::webapp::proto;

// A large fetch reply: a meeting with many alternative hosts and tracking fields and a long invitation.
static const pb::MeetingProto& LargeMeeting()
{
    static const pb::MeetingProto meeting = [] {
        pb::MeetingProto m;
        m.set_subject("Quarterly planning with the whole department");
        m.set_meeting_key(98765432101);
        m.set_start_time(1700000000);
        m.set_duration(90);
        m.set_meeting_options((int64_t{1} << 59) | (int64_t{1} << 25));
        m.set_extended_options(int64_t{1} << 19);
        m.set_join_url("https://example.test/j/98765432101?pwd=abcdefghijklmnop");
        std::string invitation;
        for (int i = 0; i < 200; ++i)
            invitation +=
                "Dial-in line " + std::to_string(i) + ": +1 555 0100 ext. " + std::to_string(1000 + i) + "\n";
        m.set_invitation_email(invitation);
        m.set_invitation_html("<p>" + invitation + "</p>");
        for (int i = 0; i < 300; ++i)
        {
            pb::AlternativeHost* host = m.add_alternate_hosts();
            host->set_field_1("id-" + std::to_string(i));
            host->set_email("alternative.host." + std::to_string(i) + "@example.test");
        }
        for (int i = 0; i < 200; ++i)
        {
            pb::TrackingField* field = m.add_tracking_fields();
            field->set_id("tracking-" + std::to_string(i));
            field->set_required(i % 2 == 0);
            field->set_tracking_field("Cost centre " + std::to_string(i));
            field->set_tracking_value("Sales^^^Marketing^^^Engineering^^^Support");
            field->set_mt_value("Engineering");
        }
        for (const char* country : {"US", "CA", "GB", "FR", "DE", "IT", "ES", "JP", "AU", "BR"})
            m.mutable_available_dialin_country()->add_selected_countries(country);
        return m;
    }();
    return meeting;
}

static const std::string& LargeMeetingBytes()
{
    static const std::string bytes = LargeMeeting().SerializePartialAsString();
    return bytes;
}

static const CMyString& LargeMeetingText()
{
    static const CMyString text = Base64Text(LargeMeetingBytes());
    return text;
}

// The first benchmark of the program would otherwise pay for the heap's first growth (several times
// the parse under Wine): every benchmark starts after a few records were read and written.
static void WarmUp()
{
    static const bool warm = [] {
        for (int i = 0; i < 10; ++i)
        {
            CMeetingInfo info;
            info.ParseBase64(LargeMeetingText());
            benchmark::DoNotOptimize(info.ToJson().GetString());
        }
        return true;
    }();
    benchmark::DoNotOptimize(warm);
}

// The floor: the runtime's own parse of the decoded bytes.
static void BM_ProtobufParseMeeting(benchmark::State& state)
{
    WarmUp();
    const std::string& bytes = LargeMeetingBytes();
    for (auto _ : state)
    {
        pb::MeetingProto meeting;
        benchmark::DoNotOptimize(MergeMessageBytes(meeting, bytes));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ProtobufParseMeeting);

static void BM_Base64DecodeMeeting(benchmark::State& state)
{
    WarmUp();
    const CMyString& text = LargeMeetingText();
    std::string bytes;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeBase64Text(text, bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_Base64DecodeMeeting);

// Decode, parse and build the meeting-info JSON, as the record does for every fetch reply.
static void BM_MeetingRecordParse(benchmark::State& state)
{
    WarmUp();
    const CMyString& text = LargeMeetingText();
    for (auto _ : state)
    {
        CMeetingInfo info;
        if (!info.ParseBase64(text) || info.GetProto()->tracking_fields_size() != 200)
            return state.SkipWithError("the meeting was not read whole");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_MeetingRecordParse);

// The same and the JSON written out, as the scheduler hands it to the options window.
static void BM_MeetingRecordParseAndWrite(benchmark::State& state)
{
    WarmUp();
    const CMyString& text = LargeMeetingText();
    for (auto _ : state)
    {
        CMeetingInfo info;
        info.ParseBase64(text);
        const CMyString json = info.ToJson();
        benchmark::DoNotOptimize(json.GetString());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_MeetingRecordParseAndWrite);
