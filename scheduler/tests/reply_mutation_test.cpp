// Seeded mutation of the meeting client's replies, through the stand-in client: for each operation
// (profile, create, update, fetch, delete) a few hundred replies that are cut, garbled, of another
// meeting, of the wrong kind, with NULs or foreign letters, missing or late. Whatever arrives, the
// caller gets a failure or the right meeting, nothing held changes on a failure, and no request is
// answered with another's reply. A request whose wait the user cancelled is still answered by the
// client in the end (as the client answers every request it was handed): the link drops that late
// answer, and the next request's reply is the next request's.
#include "SchedulerTestSupport.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "scheduler/ClientReply.h"
#include "scheduler/KivoScheduler.h"
#include "scheduler/RequestTexts.h"
#include "scheduler/TickGetUserProfile.h"
#include "records/MeetingInfo.h"
#include "records/ProfileCheck.h"
#include "testing/ActionTally.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/meeting_client/common/ClientText.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

namespace pb = com::vandrel::webapp::proto;
using namespace meeting_client_testing;
using namespace scheduler_testing;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;

constexpr int kMutationsPerOperation = 200;
constexpr long long kKnownKey = 81000000777;
constexpr long long kForeignKey = 81000000555;

std::string FetchReply(long long key, const char* subject)
{
    pb::MeetingProto meeting;
    meeting.set_meeting_key(key);
    meeting.set_subject(subject);
    meeting.set_duration(30);
    return std::to_string(key) + std::string(14, ';') + Base64Encode(meeting.SerializeAsString());
}

std::string ProfileReply(const char* userId)
{
    pb::UserProfile profile;
    profile.set_user_id(userId);
    return std::string(R"({"roomMeetingId":4155550100,"proto":")") + Base64Encode(profile.SerializeAsString()) +
           "\"}";
}

// One mutated reply: what the client sends for the request (or nothing), and under which id.
struct Mutation
{
    std::string text;
    int id = 0;
    bool noReply = false;
    std::string kind; // for the failure messages
};

// The ways a reply is mutated, as the runs count them.
const std::vector<std::string> kMutationKinds = {"cut",         "garbled",         "inserted", "random-message",
                                                 "other-reply", "key",             "more-fields",
                                                 "fewer-fields", "foreign-letters", "nul",      "wrong-id",
                                                 "no-reply",    "json",            "unchanged"};

class CMutator
{
public:
    explicit CMutator(unsigned seed) : m_random(seed), m_tally(kMutationKinds) {}

    // The summary line of what was applied; fails for a way never applied.
    void Finish(const std::string& testName) const { m_tally.Finish(testName); }

    int Below(int limit) { return static_cast<int>(m_random() % static_cast<unsigned>(limit)); }

    // A mutation of good (the right reply, answered with id) by one or two of the ways below.
    Mutation Mutate(const std::string& good, int id, const std::vector<std::string>& others)
    {
        Mutation mutation{good, id, false, ""};
        const int steps = 1 + Below(2);
        for (int step = 0; step < steps; ++step)
            Apply(mutation, others);
        return mutation;
    }

private:
    void Apply(Mutation& m, const std::vector<std::string>& others)
    {
        const int way = Below(14);
        m_tally.Applied(kMutationKinds[static_cast<size_t>(way)]);
        std::string& t = m.text;
        const size_t position = t.empty() ? 0 : static_cast<size_t>(Below(static_cast<int>(t.size()) + 1));
        switch (way)
        {
        case 0:
            m.kind += "cut ";
            t = t.substr(0, position);
            break;
        case 1:
            // Characters replaced; an empty text gets one written into it.
            m.kind += "garbled ";
            if (t.empty())
                t.push_back(' ');
            for (int i = 0, n = 1 + Below(4); i < n; ++i)
                t[static_cast<size_t>(Below(static_cast<int>(t.size())))] = static_cast<char>(33 + Below(94));
            break;
        case 2:
            m.kind += "inserted ";
            t.insert(position, std::string(1, "=;!{}[]\"\\,:0A/+"[Below(16)]));
            break;
        case 3: {
            m.kind += "random-message ";
            std::string bytes;
            for (int i = 0, n = Below(40); i < n; ++i)
                bytes.push_back(static_cast<char>(Below(256)));
            t = std::to_string(kKnownKey) + std::string(14, ';') + Base64Encode(bytes);
            break;
        }
        case 4:
            m.kind += "other-reply ";
            t = others[static_cast<size_t>(Below(static_cast<int>(others.size())))];
            break;
        case 5: {
            m.kind += "key ";
            static const char* const keys[] = {"0", "", "7", "-81000000777", "999999999999999999999", "81 000"};
            const size_t end = t.find(';');
            t = keys[Below(6)] + (end == std::string::npos ? std::string() : t.substr(end));
            break;
        }
        case 6:
            m.kind += "more-fields ";
            t += std::string(static_cast<size_t>(1 + Below(3)), ';') + "extra";
            break;
        case 7: {
            // The last field goes; a text of one field loses it whole.
            m.kind += "fewer-fields ";
            const size_t last = t.rfind(';');
            t.erase(last == std::string::npos ? 0 : last);
            break;
        }
        case 8:
            m.kind += "foreign-letters ";
            t.insert(position, Below(2) ? "\xC3\xA9" : "\xE5\xAE\xA2\xF0\x9F\x99\x82");
            break;
        case 9:
            m.kind += "nul ";
            t.insert(position, std::string(1, '\0'));
            break;
        case 10: {
            m.kind += "wrong-id ";
            static const int ids[] = {0, 5, 7, 8, 9, 1, 2, 3, 4, 6};
            m.id = ids[Below(10)];
            break;
        }
        case 11:
            m.kind += "no-reply ";
            m.noReply = true;
            break;
        case 12:
            m.kind += "json ";
            t = Below(2) ? "[" + t + "]" : (Below(2) ? "null" : "{\"meetingKey\":\"" + t + "\"}");
            break;
        default:
            m.kind += "unchanged ";
            break;
        }
    }

    std::mt19937 m_random;
    testing_support::ActionTally m_tally;
};

std::string RuleOf(const char* op, int kind, const Mutation& m)
{
    Json::Value rule;
    rule["kind"] = kind;
    if (*op)
        rule["op"] = op;
    rule["times"] = 1;
    rule["when"] = "immediate";
    if (m.noReply)
    {
        rule["noReply"] = true;
    }
    else
    {
        rule["reply"]["id"] = m.id;
        rule["reply"]["text"] = m.text;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, rule);
}

// A reply as a late or repeated one arrives: sent to the reply window from outside the operation.
void SendStrayReply(int id, const std::string& text)
{
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(_atoi64(GetIPCReplyWindowText().c_str())));
    COPYDATASTRUCT data = {};
    data.dwData = static_cast<ULONG_PTR>(id);
    std::string bytes = text;
    bytes.push_back('\0');
    data.cbData = static_cast<DWORD>(bytes.size());
    data.lpData = &bytes[0];
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// The reply as the link reads it names a meeting, and not the one asked about.
bool NamesAnotherMeeting(const Mutation& m, const wchar_t* askedKey)
{
    if (!*askedKey)
        return false;
    CMyString text;
    text.FromUtf8(m.text.substr(0, m.text.find('\0')).c_str());
    const CClientReply reply = CClientReply::Read(m.id, text.GetString());
    return reply.NamesAnyMeeting() && !reply.NamesMeeting(askedKey);
}

long long KeyOf(const std::wstring& message)
{
    CMeetingInfo meeting;
    if (!meeting.ParseBase64(CMyString(message.c_str())))
        return -1;
    return _wtoi64(meeting.GetMeetingNumber().GetString());
}

class ReplyMutationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_gdiplus.Started());
        ASSERT_TRUE(CloseAllClients());
        ASSERT_FALSE(install.InstallDefault().empty());
    }
    void TearDown() override
    {
        client.Stop();
        CloseAllClients();
    }

    // Starts the client with one rule per mutation for requests of op (kind 4) or of the profile (6).
    void StartWith(const char* op, int kind, const std::vector<Mutation>& mutations)
    {
        std::string rules;
        for (const Mutation& m : mutations)
            rules += (rules.empty() ? "" : ",") + RuleOf(op, kind, m);
        client.Stop();
        ASSERT_TRUE(client.Start(R"({"meetings": [{"meetingKey": "81000000777", "apptInfo": {"subject": "Kept",)"
                                 R"( "duration": "30"}, "setting": {"enableJBH": true}}], "rules": [)" +
                                 rules + "]}"));
    }

    // A driver that cancels the wait dialog of a reply that never comes (no reply, or one of an id no
    // request waits for) once the client has handled the request; otherwise the dialog ends by itself.
    // The size of the client's log: it grows as soon as the client has taken a request.
    ULONGLONG LogSize() const
    {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (!GetFileAttributesExW(client.LogPath().c_str(), GetFileExInfoStandard, &data))
            return 0;
        return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    // Whether the client has logged a request of op (or of kind 6 for an empty op) since offset.
    bool RequestLoggedSince(ULONGLONG offset, const std::string& op) const
    {
        if (LogSize() <= offset)
            return false;
        std::ifstream log(std::filesystem::path(client.LogPath()), std::ios::binary);
        log.seekg(static_cast<std::streamoff>(offset));
        const std::string wanted = op.empty() ? "\"kind\":6" : "\"op\":\"" + op + "\"";
        for (std::string line; std::getline(log, line);)
        {
            if (line.find("\"event\":\"request\"") != std::string::npos && line.find(wanted) != std::string::npos)
                return true;
        }
        return false;
    }

    // The wait dialog of a reply that never comes is cancelled once the client has taken this round's
    // request (not earlier: a request never sent would leave its scripted reply to the next round). A
    // reply that names another meeting than the one asked about is no reply to it either: the link drops
    // it. True when the wait is cancelled.
    bool CancelIfNeeded(CModalDriver& driver, const Mutation& m, int expectedId, const std::string& op,
                        const wchar_t* askedKey = L"")
    {
        const bool cancelled = m.noReply || m.id != expectedId || NamesAnotherMeeting(m, askedKey);
        if (cancelled)
        {
            const ULONGLONG before = LogSize();
            driver.Then(CModalAnswer::Press(IDCANCEL).When(
                [this, before, op](HWND) { return RequestLoggedSince(before, op); }));
        }
        driver.Then(UnlessItCloses());
        return cancelled;
    }

    // The client's answer, at last, to the request of a round whose wait was cancelled: the request's
    // own reply (a refusal) under the id it waited for.
    static void AnswerLate(bool cancelled, int expectedId)
    {
        if (cancelled)
            SendStrayReply(expectedId, "0;Error 2");
    }

    CComPtr<IKivoScheduler> NewScheduler(CComObject<CKivoScheduler>*& object, const std::wstring& key,
                                         const wchar_t* subject)
    {
        EXPECT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        CComPtr<IKivoScheduler> scheduler(object);
        SetAppointment(scheduler, key, subject);
        return scheduler;
    }

    static void SetAppointment(IKivoScheduler* scheduler, const std::wstring& key, const wchar_t* subject)
    {
        CComBSTR kivo(key.empty() ? L"null" : (L"{\"meetingKey\":\"" + key + L"\"}").c_str());
        CComBSTR appt((std::wstring(LR"({"subject":")") + subject +
                       LR"(","startTime":"1767261600","duration":"30","recurrence":false,"timezone":"UTC"})")
                          .c_str());
        EXPECT_EQ(S_OK, scheduler->SetMeetingInfo(kivo, appt));
    }

    testing_support::CGdiplusSession m_gdiplus;
    CDataFolderScope data;
    CClientInstallFixture install;
    CMeetingClientProcess client;
    testing_support::CMessageBoxRecorder boxes;
    COptionsWindowsScope optionsWindows;
    CSwitchGuard durationWarning{L"warning_151"};
};

TEST_F(ReplyMutationTest, FetchedMeetingsAreTheOnesAskedForOrNothing)
{
    CLinkScope link;
    CMutator mutator(1901);
    const std::string good = FetchReply(kKnownKey, "Kept");
    const std::vector<std::string> others = {FetchReply(kForeignKey, "Foreign"), "81000000777;invitation",
                                             "0;Error 3001", ProfileReply("u")};
    std::vector<Mutation> mutations;
    for (int i = 0; i < kMutationsPerOperation; ++i)
        mutations.push_back(mutator.Mutate(good, 4, others));
    StartWith("4", 4, mutations);
    for (const Mutation& m : mutations)
    {
        SCOPED_TRACE(m.kind + "[" + m.text + "] id " + std::to_string(m.id));
        if (mutator.Below(4) == 0)
            SendStrayReply(4, FetchReply(kForeignKey, "Late"));
        CModalDriver driver;
        const bool cancelled = CancelIfNeeded(driver, m, 4, "4", L"81000000777");
        CComObject<CKivoScheduler>* object = nullptr;
        CComPtr<IKivoScheduler> scheduler = NewScheduler(object, L"81000000777", L"Kept");
        CComBSTR meeting;
        const HRESULT hr = scheduler->GetMeetingInfo(0, &meeting);
        // A refusal could be a cancelled fetch's as well as this one's: the client answers each, at last.
        AnswerLate(cancelled, 4);
        if (hr == S_OK)
            EXPECT_EQ(kKnownKey, KeyOf(meeting.m_str ? meeting.m_str : L""));
        else
            EXPECT_EQ(0u, meeting.Length());
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL) << hr;
        EXPECT_EQ(L"81000000777", Text(object->GetMeetingKey()));
        if (m.text == good && m.id == 4 && !m.noReply)
            EXPECT_EQ(S_OK, hr) << "the right reply is taken";
        ReportProblems(driver);
    }
    mutator.Finish("fetch reply mutation");
}

TEST_F(ReplyMutationTest, CreatesKeepTheKeyTheyWereGivenOrNone)
{
    CLinkScope link;
    CMutator mutator(1902);
    const std::string good = "81000000123;invitation";
    const std::vector<std::string> others = {"81000000777;other", FetchReply(kKnownKey, "Kept"), "0;Error 3068"};
    std::vector<Mutation> mutations;
    for (int i = 0; i < kMutationsPerOperation; ++i)
        mutations.push_back(mutator.Mutate(good, 1, others));
    StartWith("1", 4, mutations);
    CComObject<CKivoScheduler>* object = nullptr;
    CComPtr<IKivoScheduler> scheduler;
    for (const Mutation& m : mutations)
    {
        SCOPED_TRACE(m.kind + "[" + m.text + "] id " + std::to_string(m.id));
        if (mutator.Below(4) == 0)
            SendStrayReply(1, "81000000999;late");
        // A scheduler without a key is used again; one that got a key is replaced. Its profile comes
        // first, under its own wait dialog, so that the script below meets the commit's.
        if (!scheduler || !object->GetMeetingKey().IsEmpty())
        {
            scheduler = NewScheduler(object, L"", L"New");
            ASSERT_TRUE(object->UpdateUserProfile(nullptr));
        }
        CModalDriver driver;
        const bool cancelled = CancelIfNeeded(driver, m, 1, "1");
        const HRESULT hr = scheduler->Commit(0, NOT_SHOW_SETTING);
        AnswerLate(cancelled, 1);
        const std::wstring key = Text(object->GetMeetingKey());
        if (hr == S_OK)
        {
            // The key is the one of this create's reply, and the meeting handed out is that one.
            CMyString cleaned;
            const std::string field = m.text.substr(0, m.text.find(';'));
            ASSERT_TRUE(CheckMeetingKey(CMyString(field.c_str()), cleaned));
            EXPECT_EQ(Text(cleaned), key);
            CComBSTR meeting;
            const HRESULT read = scheduler->GetMeetingInfo(0, &meeting);
            EXPECT_TRUE(read == S_OK || read == S_FALSE) << read;
            EXPECT_EQ(_wtoi64(key.c_str()), KeyOf(meeting.m_str ? meeting.m_str : L""));
        }
        else
        {
            EXPECT_TRUE(hr == E_FAIL || hr == E_ABORT) << hr;
            EXPECT_TRUE(key.empty()) << "no key from a reply that does not fit";
        }
        ReportProblems(driver);
    }
    mutator.Finish("create reply mutation");
}

TEST_F(ReplyMutationTest, UpdatesNeverChangeTheKey)
{
    CLinkScope link;
    CMutator mutator(1903);
    const std::string good = "81000000777;invitation";
    const std::vector<std::string> others = {"81000000555;other", "7", FetchReply(kKnownKey, "Kept"), "0;Error 3001"};
    std::vector<Mutation> mutations;
    for (int i = 0; i < kMutationsPerOperation; ++i)
        mutations.push_back(mutator.Mutate(good, 2, others));
    StartWith("2", 4, mutations);
    // One scheduler for all rounds: its key never changes. The profile and the meeting's settings
    // first, each under its own wait dialog.
    CComObject<CKivoScheduler>* object = nullptr;
    CComPtr<IKivoScheduler> scheduler = NewScheduler(object, L"81000000777", L"Moved");
    ASSERT_TRUE(object->UpdateUserProfile(nullptr));
    ASSERT_TRUE(object->GetSetting(nullptr, L"81000000777"));
    int round = 0;
    for (const Mutation& m : mutations)
    {
        SCOPED_TRACE(m.kind + "[" + m.text + "] id " + std::to_string(m.id));
        if (mutator.Below(4) == 0)
            SendStrayReply(2, "81000000555;late");
        // Each round moves the appointment, so that there is something to update.
        SetAppointment(scheduler, L"81000000777", (L"Moved " + std::to_wstring(++round)).c_str());
        CModalDriver driver;
        const bool cancelled = CancelIfNeeded(driver, m, 2, "2", L"81000000777");
        const HRESULT hr = scheduler->Commit(0, NOT_SHOW_SETTING);
        AnswerLate(cancelled, 2);
        EXPECT_TRUE(hr == S_OK || hr == E_FAIL || hr == E_ABORT) << hr;
        EXPECT_EQ(L"81000000777", Text(object->GetMeetingKey()));
        if (hr == S_OK)
        {
            CComBSTR meeting;
            const HRESULT read = scheduler->GetMeetingInfo(0, &meeting);
            EXPECT_TRUE(read == S_OK || read == S_FALSE) << read;
            EXPECT_EQ(kKnownKey, KeyOf(meeting.m_str ? meeting.m_str : L""));
        }
        ReportProblems(driver);
    }
    mutator.Finish("update reply mutation");
}

TEST_F(ReplyMutationTest, DeletesForgetTheKeyOnlyWhenConfirmed)
{
    CLinkScope link;
    CMutator mutator(1904);
    const std::string good = "81000000777";
    const std::vector<std::string> others = {"81000000555", "0;Error 3018", "0;Error 1234", "7;"};
    std::vector<Mutation> mutations;
    for (int i = 0; i < kMutationsPerOperation; ++i)
        mutations.push_back(mutator.Mutate(good, 3, others));
    StartWith("3", 4, mutations);
    for (const Mutation& m : mutations)
    {
        SCOPED_TRACE(m.kind + "[" + m.text + "] id " + std::to_string(m.id));
        if (mutator.Below(4) == 0)
            SendStrayReply(3, "81000000777");
        // The success forms: the key asked for, or the client's word that the meeting is gone, which
        // names no meeting and counts under any id (no other request waits here).
        std::string text = m.text.substr(0, m.text.find('\0'));
        std::string key = text.substr(0, text.find(';'));
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        const bool gone =
            _stricmp(text.c_str(), "0;Error 3001") == 0 || _stricmp(text.c_str(), "0;Error 3018") == 0;
        const bool confirmed = !m.noReply && (gone || (m.id == 3 && key == "81000000777"));
        CModalDriver driver;
        bool cancelled = false;
        if (confirmed)
            driver.Then(UnlessItCloses());
        else
            cancelled = CancelIfNeeded(driver, m, 3, "3", L"81000000777");
        CComObject<CKivoScheduler>* object = nullptr;
        CComPtr<IKivoScheduler> scheduler = NewScheduler(object, L"81000000777", L"Gone");
        const HRESULT hr = scheduler->Delete(0);
        AnswerLate(cancelled, 3);
        EXPECT_EQ(confirmed ? S_OK : E_FAIL, hr);
        EXPECT_EQ(confirmed ? L"" : L"81000000777", Text(object->GetMeetingKey()));
        ReportProblems(driver);
    }
    mutator.Finish("delete reply mutation");
}

TEST_F(ReplyMutationTest, ProfilesAreTakenOnlyWhole)
{
    CLinkScope link;
    CMutator mutator(1905);
    const std::string good = ProfileReply("ovuser-0007");
    const std::vector<std::string> others = {"[]", "{}", FetchReply(kKnownKey, "Kept"), "\"text\""};
    std::vector<Mutation> mutations;
    for (int i = 0; i < kMutationsPerOperation; ++i)
        mutations.push_back(mutator.Mutate(good, 6, others));
    StartWith("", 6, mutations);
    CGlobalInfo& state = GetGlobalInfo();
    state.SetProfile(CMyString(good.c_str()));
    for (const Mutation& m : mutations)
    {
        SCOPED_TRACE(m.kind + "[" + m.text + "] id " + std::to_string(m.id));
        if (mutator.Below(4) == 0)
            SendStrayReply(6, "[\"late\"]");
        // A profile fetch waits for the user's cancel when nothing fitting arrives.
        CModalDriver driver;
        const ULONGLONG before = LogSize();
        driver.Then(CModalAnswer::Press(IDCANCEL).When([&](HWND) { return RequestLoggedSince(before, ""); }));
        const CMyString held = state.GetProfileText();
        CTickGetUserProfile fetch(state);
        fetch.Action(nullptr);
        const CMyString now = state.GetProfileText();
        const std::string received = m.text.substr(0, m.text.find('\0'));
        CMyString receivedText;
        receivedText.FromUtf8(received.c_str());
        if (now != held)
        {
            EXPECT_EQ(Text(receivedText), Text(now)) << "only the reply itself may replace the profile";
            CMyString problem;
            EXPECT_TRUE(CheckProfileText(now, problem)) << problem.ToUtf8();
        }
        state.SaveUserSetting();
        Json::Value saved;
        EXPECT_TRUE(ParseJson(state.GetUserSettingJson(), saved));
        EXPECT_FALSE(state.GetProfileText().IsEmpty());
    }
    mutator.Finish("profile reply mutation");
}

} // namespace
