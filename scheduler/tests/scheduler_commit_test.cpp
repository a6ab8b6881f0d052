// The scheduler object against the stand-in meeting client, with the real options window and warning
// dialog answered by clicks: the commit road for each show type, show setting and options answer,
// saved defaults and the personal meeting, the duration warning, unchanged meetings, delete, the error
// texts and fetching the meeting.
#include "SchedulerCommitFixture.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "options/window/BuddySelectBoxUI.h"
#include "scheduler/KivoScheduler.h"
#include "scheduler/KivoUserProfile.h"
#include "records/MeetingInfo.h"
#include "testing/RecordsTestSupport.h"
#include "testing/FileWriteFaults.h"
#include "testing/GdiplusSession.h"
#include "testing/MessagePump.h"
#include "testing/ToolkitWindowScript.h"
#include "testing/meeting_client/harness/ClientInstallFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace meeting_client_testing;
using namespace scheduler_testing;
using testing_support::CModalAnswer;
using testing_support::CModalDriver;
using testing_support::CToolkitWindowScript;
using testing_support::PumpUntil;
using testing_support::kOptionsWindowClass;
using testing_support::kWarningDialogClass;

TEST_F(SchedulerCommitTest, ShowTypeShowSettingAndAnswerDecide)
{
    struct Case
    {
        const char* name;
        SETTING_DIALOG_SHOW_TYPE showType;
        int showSettingValue; // -1: absent
        CToolkitWindowScript::Action answer;
        HRESULT result;
        bool shown;
        bool joinBeforeHost;
        const char* password;
    };
    // SHOW_SETTING_ANYWAY always shows the window: Continue gives S_OK, Cancel or closing with 0
    // or 7 gives E_ABORT, and closing with 5 gives E_FAIL. SHOW_SETTING_AS_NEEDED shows it only
    // when showSetting is absent, and NOT_SHOW_SETTING never does. Clicking the join-before-host
    // box turns that profile default off.
    const Case cases[] = {
        {"anyway, continue with a change", SHOW_SETTING_ANYWAY, 0, Clicks({L"chk_joinbeforehost", L"btn_continue"}),
         S_OK, true, false, ""},
        {"anyway, cancel", SHOW_SETTING_ANYWAY, 1, Clicks({L"chk_joinbeforehost", L"btn_cancel"}), E_ABORT, true},
        {"anyway, closed", SHOW_SETTING_ANYWAY, -1, ClosedWith(0), E_ABORT, true},
        {"anyway, closed otherwise", SHOW_SETTING_ANYWAY, -1, ClosedWith(7), E_ABORT, true},
        {"anyway, odd answer", SHOW_SETTING_ANYWAY, -1, ClosedWith(5), E_FAIL, true},
        {"as needed, shown", SHOW_SETTING_AS_NEEDED, -1, ContinueWithPassword(L"pw12"), S_OK, true, true, "pw12"},
        {"as needed, switched off", SHOW_SETTING_AS_NEEDED, 0, nullptr, S_OK, false, true, ""},
        {"as needed, other value", SHOW_SETTING_AS_NEEDED, 2, nullptr, S_OK, false, true, ""},
        {"never", NOT_SHOW_SETTING, 1, nullptr, S_OK, false, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh client for each case, so the operation list holds only this case's requests.
        StartClient();
        // Drops window answers left over from the previous case.
        windows.Clear();
        // A window that continues while showSetting is 0 saves the user's defaults: each case anew.
        ::DeleteFileW(data.Path(L"defaultSetting.json").c_str());
        showSetting.Set(c.showSettingValue);
        if (c.answer)
            windows.Then(kOptionsWindowClass, c.answer);
        CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Planning", 30));

        // Commit's first argument is passed as 0 throughout this file.
        EXPECT_EQ(c.result, scheduler->Commit(0, c.showType));
        EXPECT_EQ(c.shown ? 1u : 0u, OptionsShown());
        // 6 is the profile request; a successful create adds 1 and then a 4 that reads the new
        // meeting back. A refused or cancelled commit sends the profile request only.
        EXPECT_EQ(c.result == S_OK ? "6 1 4" : "6", ReceivedOperations(client));
        if (c.result != S_OK)
            continue;
        const Json::Value setting = LastCommittedSetting();
        // Join before host is on by default in the user's profile.
        EXPECT_EQ(c.joinBeforeHost, setting["enableJBH"].asBool());
        EXPECT_EQ(c.password, setting["meetingPassword"].asString());
        const std::wstring meeting = MeetingInfo(scheduler);
        CMeetingInfo record;
        // The held meeting info is a base64 record whose subject must be the appointment's.
        ASSERT_TRUE(record.ParseBase64(CMyString(meeting.c_str())));
        EXPECT_EQ(L"Planning", Text(record.GetSubject()));
        EXPECT_EQ(L"", ActionError(scheduler));
    }
}

TEST_F(SchedulerCommitTest, SavedDefaultsAndThePersonalMeeting)
{
    StartClient();
    showSetting.Set(0);
    // With showSetting 0 and SHOW_SETTING_AS_NEEDED no window appears, so the saved file alone
    // supplies the options.
    ASSERT_TRUE(CMyString(LR"({"enableHostVideo":true,"audioOption":1,"muteOnEntry":true})")
                    .WriteToFile(data.Path(L"defaultSetting.json").c_str()));
    CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Defaults", 30));
    EXPECT_EQ(S_OK, scheduler->Commit(0, SHOW_SETTING_AS_NEEDED));
    Json::Value setting = LastCommittedSetting();
    EXPECT_TRUE(setting["enableHostVideo"].asBool());
    EXPECT_EQ(1, setting["audioOption"].asInt());
    // muteOnEntry is kept from saved defaults here, although without the capability the window
    // hides that control and leaves the key out (see the capability test).
    EXPECT_TRUE(setting["muteOnEntry"].asBool()) << "saved defaults travel as saved";

    // Defaults that use the personal meeting: its options are fetched and used.
    ASSERT_TRUE(CMyString(LR"({"usePMI":true})").WriteToFile(data.Path(L"defaultSetting.json").c_str()));
    // Restarted so the operation list starts empty for the personal meeting case.
    StartClient();
    scheduler = NewScheduler(L"{}", Appointment(L"Room", 30));
    EXPECT_EQ(S_OK, scheduler->Commit(0, SHOW_SETTING_AS_NEEDED));
    // Between the profile request and the create, a fetch of the personal meeting (key 4155550100
    // here) supplies its options, including its password.
    EXPECT_EQ("6 4 1 4", ReceivedOperations(client));
    EXPECT_EQ("4;4155550100;", ReceivedPayloads(client)[1]);
    setting = LastCommittedSetting();
    EXPECT_TRUE(setting["usePMI"].asBool());
    EXPECT_EQ("room42", setting["meetingPassword"].asString());
    EXPECT_EQ(0u, OptionsShown());
}

TEST_F(SchedulerCommitTest, DurationWarning)
{
    StartClient();
    // A 45-minute appointment with NOT_SHOW_SETTING triggers the duration warning.
    CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Long", 45));
    windows.Then(kWarningDialogClass, Clicks({L"btn_back"}));
    windows.Otherwise(kWarningDialogClass, Clicks({L"btn_ok"}));
    windows.Otherwise(kOptionsWindowClass, Clicks({L"btn_continue"}));
    // The first warning is answered Back: the commit is abandoned after the profile request.
    EXPECT_EQ(E_ABORT, scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(1u, WarningsShown());
    EXPECT_EQ("6", ReceivedOperations(client)) << "back: nothing committed";

    // The Otherwise answers handle the second warning with OK.
    EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(2u, WarningsShown()) << "asked again after back";
    SetInfo(scheduler, L"", Appointment(L"Longer", 50));
    EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(2u, WarningsShown()) << "once confirmed, never again on this object";
    // The profile is asked once for both commits; the change to 50 minutes is an update (2) plus a
    // read-back, with no further warning.
    EXPECT_EQ("6 1 4 2 4", ReceivedOperations(client));

    // The options window deals with the duration itself; a switched-off warning is never shown.
    NewScheduler(L"{}", Appointment(L"Shown", 45))->Commit(0, SHOW_SETTING_ANYWAY);
    durationWarning.Set(0);
    NewScheduler(L"{}", Appointment(L"Off", 45))->Commit(0, NOT_SHOW_SETTING);
    durationWarning.Set(2);
    NewScheduler(L"{}", Appointment(L"Short", 40))->Commit(0, NOT_SHOW_SETTING);
    EXPECT_EQ(2u, WarningsShown());

    // Without a duration limit there is nothing to warn about.
    StartClient(Script("", UnlimitedProfile()));
    NewScheduler(L"{}", Appointment(L"Unlimited", 90))->Commit(0, NOT_SHOW_SETTING);
    EXPECT_EQ(2u, WarningsShown());

    // Other warnings have no Back and are shown each time.
    windows.Then(kWarningDialogClass, [](HWND window) {
        UiKit::CControlUI* back = testing_support::FindNamed(window, L"btn_back");
        EXPECT_TRUE(back && !back->IsVisible());
        testing_support::SendClickNamed(window, L"btn_ok");
    });
    EXPECT_EQ(S_OK, scheduler->WarningAsNeeded(152));
    EXPECT_EQ(S_OK, scheduler->WarningAsNeeded(152));
    EXPECT_EQ(S_OK, scheduler->WarningAsNeeded(152));
    EXPECT_EQ(5u, WarningsShown());
}

TEST_F(SchedulerCommitTest, AnUnchangedMeetingSendsNothing)
{
    StartClient();
    CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Weekly", 30));
    ASSERT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    ASSERT_EQ("6 1 4", ReceivedOperations(client));

    // A second commit of the same appointment sends nothing, even when the options window is shown
    // and continued unchanged.
    EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    windows.Then(kOptionsWindowClass, Clicks({L"btn_continue"}));
    EXPECT_EQ(S_OK, scheduler->Commit(0, SHOW_SETTING_ANYWAY));
    EXPECT_EQ("6 1 4", ReceivedOperations(client)) << "same appointment, same options";

    SetInfo(scheduler, L"", Appointment(L"Weekly, moved", 30));
    EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    // A changed subject updates the meeting already made: the update sent is payload 3 (after 6,
    // 1, 4) and carries the created key.
    EXPECT_EQ("6 1 4 2 4", ReceivedOperations(client));
    EXPECT_EQ("81000000001", CommitDocument(ReceivedPayloads(client)[3])["meetingKey"].asString());

    // Changing one option in the window makes an update although the appointment is unchanged.
    windows.Then(kOptionsWindowClass, Clicks({L"radiobtn_attendeevideooff", L"btn_continue"}));
    EXPECT_EQ(S_OK, scheduler->Commit(0, SHOW_SETTING_ANYWAY));
    EXPECT_EQ("6 1 4 2 4 2 4", ReceivedOperations(client)) << "changed options";
    EXPECT_FALSE(LastCommittedSetting()["enableParticipantsVideo"].asBool());
}

TEST_F(SchedulerCommitTest, Delete)
{
    // The rules answer the delete of 555 with Error 3018 and the delete of 666 with Error 1234,
    // and leave the first delete of 444 unanswered.
    StartClient(
        Script(R"({"kind": 4, "op": "3", "key": "81000000555", "reply": {"id": 3, "text": "0;Error 3018"}},
                          {"kind": 4, "op": "3", "key": "81000000666", "reply": {"id": 3, "text": "0;Error 1234"}},
                          {"kind": 4, "op": "3", "key": "81000000444", "times": 1, "noReply": true})"));
    CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Gone soon", 30));
    ASSERT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    // The delete sends 3, and the held meeting info is cleared.
    EXPECT_EQ(S_OK, scheduler->Delete(0));
    EXPECT_EQ("6 1 4 3", ReceivedOperations(client));
    EXPECT_EQ(L"", MeetingInfo(scheduler)) << "the meeting is forgotten";
    // With no key left, Delete succeeds without sending anything.
    EXPECT_EQ(S_OK, scheduler->Delete(0)) << "no key: nothing to delete";

    // Meetings the client no longer knows count as deleted.
    EXPECT_EQ(S_OK, NewScheduler(KeyInfo(L"81000000999"), L"{}")->Delete(0));
    EXPECT_EQ(S_OK, NewScheduler(KeyInfo(L"81000000555"), L"{}")->Delete(0));
    EXPECT_EQ("6 1 4 3 3 3", ReceivedOperations(client));
    EXPECT_TRUE(boxes.Calls().empty());

    // A refused delete says why and keeps the key.
    CComPtr<IKivoScheduler> refused = NewScheduler(KeyInfo(L"81000000666"), L"{}");
    EXPECT_EQ(E_FAIL, refused->Delete(0));
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_EQ(L"Error 1234", boxes.Calls()[0].text);
    EXPECT_EQ(Resource(101), boxes.Calls()[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_OK), boxes.Calls()[0].type);
    EXPECT_EQ(E_FAIL, refused->Delete(0));
    EXPECT_EQ("6 1 4 3 3 3 3 3", ReceivedOperations(client));

    // A delete cancelled in the wait dialog fails and keeps the key: the meeting may still be there.
    CModalDriver cancel;
    // Eight requests came before this (6 1 4 3 3 3 3 3), so the ninth is this delete, whose wait
    // is cancelled. The rule holds for one request only, so the second delete is answered and the
    // key goes.
    cancel.Then(
        CModalAnswer::Press(IDCANCEL).When([&](HWND) { return client.Events("request").size() >= 9; }));
    cancel.Then(UnlessItCloses());
    CComPtr<IKivoScheduler> cancelled = NewScheduler(KeyInfo(L"81000000444"), L"{}");
    EXPECT_EQ(E_FAIL, cancelled->Delete(0));
    EXPECT_EQ(S_OK, cancelled->Delete(0)) << "asked again, and gone";
    EXPECT_TRUE(cancel.Problems().empty());
    // The third Delete finds no key and sends nothing: the count stays at ten.
    EXPECT_EQ(10u, client.Events("request").size());
    EXPECT_EQ(S_OK, cancelled->Delete(0)) << "no key any more: nothing sent";
    EXPECT_EQ(10u, client.Events("request").size());
}

TEST_F(SchedulerCommitTest, ActionErrorTexts)
{
    struct Case
    {
        const char* reply;
        UINT textId; // 0: the reply's own text below
        const wchar_t* text;
    };
    // A refused create maps 3068 and 5003 to their resource texts, an empty reply or empty error
    // to resource 102, and any other error to its own text.
    const Case cases[] = {
        {"0;Error 3068", 137, nullptr},
        {"0;Error 5003", 119, nullptr},
        {"0;", 102, nullptr},
        {"", 102, nullptr},
        {"0;Error 4711", 0, L"Error 4711"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        // The reply is spliced into a JSON string literal, so reply texts here must contain no
        // quote or backslash.
        StartClient(
            Script(std::string(R"({"kind": 4, "op": "1", "reply": {"id": 1, "text": ")") + c.reply + "\"}}"));
        CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Refused", 30));
        EXPECT_EQ(E_FAIL, scheduler->Commit(0, NOT_SHOW_SETTING));
        EXPECT_EQ(c.textId ? Resource(c.textId) : std::wstring(c.text), ActionError(scheduler));
        // A refused create reads nothing back and holds no meeting info.
        EXPECT_EQ("6 1", ReceivedOperations(client));
        EXPECT_EQ(L"", MeetingInfo(scheduler));
    }

    // A key that cannot be sent: nothing goes to the client.
    StartClient();
    // A key failing the meeting-key check fails with resource 110 before any request, not even the
    // profile request.
    CComPtr<IKivoScheduler> scheduler = NewScheduler(KeyInfo(L"12;3"), Appointment(L"Odd key", 30));
    EXPECT_EQ(E_FAIL, scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(Resource(110), ActionError(scheduler));
    EXPECT_EQ("", ReceivedOperations(client));

    // Success clears the text.
    scheduler = NewScheduler(L"{}", Appointment(L"Fine", 30));
    EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ(L"", ActionError(scheduler));
}

TEST_F(SchedulerCommitTest, GetMeetingInfoFetchesWhenNothingIsHeld)
{
    StartClient();
    CComPtr<IKivoScheduler> scheduler = NewScheduler(KeyInfo(L"81000000777"), L"{}");
    BSTR* none = nullptr;
    // A null out pointer is refused before any request.
    EXPECT_EQ(E_INVALIDARG, scheduler->GetMeetingInfo(0, none));
    const std::wstring meeting = MeetingInfo(scheduler);
    CMeetingInfo record;
    ASSERT_TRUE(record.ParseBase64(CMyString(meeting.c_str())));
    EXPECT_EQ(L"Kept", Text(record.GetSubject()));
    EXPECT_EQ(meeting, MeetingInfo(scheduler));
    // With only a key held, the meeting is fetched once, without a profile request, and the same
    // record is returned again without another fetch.
    EXPECT_EQ("4", ReceivedOperations(client)) << "fetched once, no profile needed";

    // A meeting the client no longer knows: said so, and nothing to hand back.
    CComPtr<IKivoScheduler> missing = NewScheduler(KeyInfo(L"81000000999"), L"{}");
    CComBSTR nothing;
    // A meeting the client does not know fails with an empty result, sets the action error and
    // shows resource 110 in a box.
    EXPECT_EQ(E_FAIL, missing->GetMeetingInfo(0, &nothing));
    EXPECT_EQ(0u, nothing.Length());
    EXPECT_FALSE(ActionError(missing).empty());
    ASSERT_EQ(1u, boxes.Calls().size());
    EXPECT_EQ(Resource(110), boxes.Calls()[0].text);
}

TEST_F(SchedulerCommitTest, CapabilityGatesAndTypedAlternativeHosts)
{
    const char* const kGated[] = {"muteOnEntry", "enableAutoRecordingCloud", "enableAutoRecordingLocal"};
    // Without capabilities, the three gated controls are hidden in the window and their keys are
    // left out of the committed settings.
    StartClient(Script("", UnlimitedProfile()));
    {
        windows.Then(kOptionsWindowClass, [](HWND window) {
            for (const wchar_t* name : {L"chk_muteuponentry", L"chk_auto_record", L"radiobtn_cloud_record"})
            {
                UiKit::CControlUI* control = testing_support::FindNamed(window, name);
                EXPECT_TRUE(control && !control->IsVisible()) << testing::PrintToString(std::wstring(name));
            }
            testing_support::SendClickNamed(window, L"btn_continue");
        });
        EXPECT_EQ(S_OK,
                  NewScheduler(L"{}", Appointment(L"Plain client", 30))->Commit(0, SHOW_SETTING_ANYWAY));
        const Json::Value setting = LastCommittedSetting();
        for (const char* name : kGated)
            EXPECT_FALSE(setting.isMember(name)) << name;
    }
    {
        // The capabilities are held for this block only, so the first block runs without them.
        CCapabilitiesScope capabilities(kCapabilityAlternateHosts | kCapabilityMuteOnEntry |
                                        kCapabilityAutoRecording | kCapabilityDialinCountries);
        // An invitee's address typed as an alternative host, without a separator: Continue takes it.
        windows.Then(kOptionsWindowClass, [](HWND window) {
            // The picker must be visible, since the alternate-hosts capability is on.
            auto* picker = dynamic_cast<CBuddySelectBoxUI*>(
                testing_support::FindNamed(window, L"selectedbox_alternatehost"));
            ASSERT_TRUE(picker && picker->GetEdit() && picker->IsVisible());
            testing_support::SendClick(window, picker->GetEdit());
            // Characters go one by one as WM_CHAR after a click focuses the picker's edit, with no
            // separator at the end.
            for (const wchar_t c : std::wstring(L"ann@example.com"))
                ::SendMessageW(window, WM_CHAR, c, 1);
            Clicks({L"chk_muteuponentry", L"chk_auto_record", L"radiobtn_cloud_record", L"btn_continue"})(window);
        });
        EXPECT_EQ(S_OK, NewScheduler(L"{}", Appointment(L"Rich client", 30))->Commit(0, SHOW_SETTING_ANYWAY));
        const Json::Value setting = LastCommittedSetting();
        EXPECT_TRUE(setting["muteOnEntry"].asBool());
        EXPECT_TRUE(setting["enableAutoRecordingCloud"].asBool());
        EXPECT_FALSE(setting["enableAutoRecordingLocal"].asBool());
        // The typed address becomes one host, sent as a plain string.
        ASSERT_EQ(1u, setting["alternateHosts"].size()) << setting.toStyledString();
        EXPECT_EQ("ann@example.com", setting["alternateHosts"][0].asString());
        CMyString saved;
        ASSERT_TRUE(saved.ReadFromFile(data.Path(L"alternateHosts.json").c_str()));
        // The saved hosts file pairs the address with a display name.
        EXPECT_EQ(L"[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}]\n", Text(saved))
            << "saved after the commit, with the invitee's name";
    }
}

TEST(SchedulerWithoutLinkTest, FailsWithAText)
{
    // Requires that no link reference is held from earlier tests; otherwise this scheduler would
    // find a link.
    ASSERT_EQ(0, CKivoService::GetLinkReferenceCount());
    testing_support::CMessageBoxRecorder boxes;
    CModalDriver driver;
    CComObject<CKivoScheduler>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
    CComPtr<IKivoScheduler> scheduler(object);
    CComBSTR kivo(L"{\"meetingKey\":\"81000000777\"}");
    CComBSTR appointment(L"{\"subject\":\"x\"}");
    scheduler->SetMeetingInfo(kivo, appointment);
    const std::wstring noLink = GetResourceString(109).GetString();

    EXPECT_EQ(E_FAIL, scheduler->Commit(0, NOT_SHOW_SETTING));
    CComBSTR error;
    // GetActionError writes into the CComBSTR, which is emptied before the second call so it is
    // handed a null BSTR.
    scheduler->GetActionError(&error);
    EXPECT_EQ(noLink, std::wstring(error.m_str));
    error.Empty();
    EXPECT_EQ(E_FAIL, scheduler->Delete(0));
    scheduler->GetActionError(&error);
    EXPECT_EQ(noLink, std::wstring(error.m_str));
    CComBSTR meeting;
    EXPECT_EQ(E_FAIL, scheduler->GetMeetingInfo(0, &meeting));
    // Failing for lack of a link shows no message box and opens no modal dialog.
    EXPECT_TRUE(boxes.Calls().empty());
    EXPECT_TRUE(driver.Seen().empty());
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Replies that do not fit, cancels at every step, and the calls' own checks.

namespace
{

// A fetch reply whose meeting is meeting, encoded as the client sends it.
std::string FetchReplyOf(const pb::MeetingProto& meeting)
{
    // The meeting key in decimal, 14 empty fields, then the serialized record in base64.
    return std::to_string(meeting.meeting_key()) + std::string(14, ';') + Base64Encode(meeting.SerializeAsString());
}

CMyString SubjectOf(const std::wstring& message)
{
    // The parse result goes unchecked; callers compare only the subject it yields.
    CMeetingInfo meeting;
    meeting.ParseBase64(CMyString(message.c_str()));
    return meeting.GetSubject();
}

pb::MeetingProto MeetingWithKey(long long key)
{
    pb::MeetingProto meeting;
    meeting.set_meeting_key(key);
    // A subject that must never show up in the scheduler's own meeting.
    meeting.set_subject("Someone else's");
    return meeting;
}

} // namespace

TEST_F(SchedulerCommitTest, ANewMeetingKeepsItsKeyWhenItCannotBeReadBack)
{
    struct Case
    {
        const char* name;
        std::string rule; // for the fetch after the create
        bool cancelled;   // no reply comes that could be the fetch's: the user cancels the wait
    };
    // Each rule spoils the read-back after a create. A reply naming meeting 81000000777 fits no
    // request, so the link drops it and the wait is cancelled, as it is when no reply comes.
    const Case cases[] = {
        {"fetch reply that is no meeting", LiteralReply("4", 4, "0;Error 4711"), false},
        {"cut base64", LiteralReply("4", 4, std::string(14, ';') + "CGCJjoDV"), false},
        {"undecodable base64", LiteralReply("4", 4, std::string(14, ';') + "!!not base64!!"), false},
        {"another meeting", LiteralReply("4", 4, FetchReplyOf(MeetingWithKey(81000000777))), true},
        {"bytes that are no UTF-8", RawLiteralReply("4", 4, std::string(14, ';') + "CGCJjoDV\xC3\x28"), false},
        {"a reply of 100,000 fields", LiteralReply("4", 4, std::string(100000, ';') + "CGCJjoDV"), false},
        {"wait cancelled", R"({"kind": 4, "op": "4", "times": 1, "noReply": true})", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartClient(Script(c.rule));
        std::optional<CModalDriver> cancel;
        if (c.cancelled)
        {
            cancel.emplace();
            cancel->Then(
                CModalAnswer::Press(IDCANCEL).When([&](HWND) { return client.Events("request").size() >= 3; }));
            cancel->Then(UnlessItCloses());
        }
        // Made directly rather than through NewScheduler so the test can read the key from the
        // object.
        CComObject<CKivoScheduler>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        CComPtr<IKivoScheduler> scheduler(object);
        SetInfo(scheduler, L"null", Appointment(L"Kept key", 30));

        EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING)) << "the client made the meeting";
        EXPECT_EQ(L"81000000001", Text(object->GetMeetingKey()));
        CComBSTR keyOnly;
        // S_FALSE: the record holds the new meeting's number but no subject, so nothing of the
        // dropped meeting is taken.
        EXPECT_EQ(S_FALSE, scheduler->GetMeetingInfo(0, &keyOnly)) << "only the key is known";
        CMeetingInfo record;
        ASSERT_TRUE(record.ParseBase64(CMyString(keyOnly.m_str)));
        EXPECT_EQ(L"81000000001", Text(record.GetMeetingNumber()));
        EXPECT_TRUE(record.GetSubject().IsEmpty()) << "nothing of another meeting";
        EXPECT_EQ("6 1 4", ReceivedOperations(client)) << "not asked twice";

        // The retry updates the same meeting and reads it back.
        SetInfo(scheduler, L"null", Appointment(L"Kept key, moved", 45));
        // Holding the kept key, the retry is an update (2) of the same meeting, and this read-back
        // succeeds.
        EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
        EXPECT_EQ("6 1 4 2 4", ReceivedOperations(client)) << "never a second meeting";
        EXPECT_EQ(L"Kept key, moved", Text(SubjectOf(MeetingInfo(scheduler))));
        if (cancel)
            ReportProblems(*cancel);
    }
}

// A commit reply that does not fit its request changes nothing. One that names another meeting than the
// one updated is no reply to the update at all: the link drops it, and the user stops waiting.
TEST_F(SchedulerCommitTest, CommitRepliesThatDoNotFitChangeNothing)
{
    struct Case
    {
        const char* name;
        const wchar_t* key;
        std::string rule;
        bool dropped; // the reply names another meeting
    };
    // Replies to an update that name another meeting or a short number are dropped, so the user
    // cancels and the commit ends with E_ABORT and no error text. Create replies without a valid
    // 64-bit key, and replies that are no UTF-8, fail with resource 102.
    const Case cases[] = {
        {"update answered with another key", L"81000000777", LiteralReply("2", 2, "81000000778;"), true},
        {"update answered with a short number", L"81000000777", LiteralReply("2", 2, "7"), true},
        {"create answered without a key", L"", LiteralReply("1", 1, ";invitation"), false},
        {"create answered with no number", L"", LiteralReply("1", 1, "81x00;invitation"), false},
        {"create answered with zeros", L"", LiteralReply("1", 1, "000;"), false},
        {"create answered with a negative key", L"", LiteralReply("1", 1, "-5;"), false},
        {"create answered with a key beyond 64 bits", L"", LiteralReply("1", 1, "9223372036854775808;"), false},
        {"create answered with a number of another form", L"", LiteralReply("1", 1, "1e300;"), false},
        {"create answered with text after the key", L"", LiteralReply("1", 1, "81000000001 x;invitation"), false},
        {"create answered with a key of 100,000 digits", L"",
         LiteralReply("1", 1, std::string(100000, '8') + ";"), false},
        {"create answered with bytes that are no UTF-8", L"", RawLiteralReply("1", 1, "81000000001;caf\xC3"),
         false},
        {"update answered with bytes that are no UTF-8", L"81000000777",
         RawLiteralReply("2", 2, "81000000777\xFF;"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartClient(Script(c.rule));
        // With a key, the meeting is fetched (4) before the update (2); a create sends 1 after the
        // profile request.
        const std::string operations = *c.key ? "6 4 2" : "6 1";
        std::optional<CModalDriver> cancel;
        if (c.dropped)
        {
            cancel.emplace();
            cancel->Then(
                CModalAnswer::Press(IDCANCEL).When([&](HWND) { return ReceivedOperations(client) == operations; }));
            cancel->Then(UnlessItCloses());
        }
        CComObject<CKivoScheduler>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        CComPtr<IKivoScheduler> scheduler(object);
        SetInfo(scheduler, *c.key ? KeyInfo(c.key) : L"null", Appointment(L"Changed", 30));
        EXPECT_EQ(c.dropped ? E_ABORT : E_FAIL, scheduler->Commit(0, NOT_SHOW_SETTING));
        // A failed reply leaves the key as it was: empty for a create, the old key for an update.
        EXPECT_EQ(c.key, Text(object->GetMeetingKey())) << "the key is what it was";
        EXPECT_EQ(c.dropped ? std::wstring() : Resource(102), ActionError(scheduler));
        EXPECT_EQ(operations, ReceivedOperations(client)) << "no fetch of it";
        if (cancel)
            ReportProblems(*cancel);
    }
}

TEST_F(SchedulerCommitTest, ADeleteForgetsTheKeyOnlyWhenTheClientConfirmedIt)
{
    struct Case
    {
        const char* name;
        std::string rule;
        bool cancel; // no reply that could be the delete's comes (one that names another meeting is none)
    };
    // Another key, a wrong reply id, or no reply leaves the wait running until the user cancels.
    // Numbers that are no valid 64-bit key, text after the key, error texts that differ from the
    // one for a meeting already gone, and bytes that are no UTF-8 fail at once.
    const Case cases[] = {
        {"another key", LiteralReply("3", 3, "81000000778"), true},
        {"no number", LiteralReply("3", 3, "deleted"), false},
        {"wrong reply id", LiteralReply("3", 4, "81000000777"), true},
        {"no reply, cancelled", R"({"kind": 4, "op": "3", "times": 1, "noReply": true})", true},
        {"a key beyond 64 bits", LiteralReply("3", 3, "99999999999999999999"), false},
        {"a negative key", LiteralReply("3", 3, "-81000000777"), false},
        {"a key of 100,000 digits", LiteralReply("3", 3, std::string(100000, '7')), false},
        {"the key with text after it", LiteralReply("3", 3, "81000000777x"), false},
        {"gone, with more after it", LiteralReply("3", 3, "0;Error 3001;"), false},
        {"gone, another error number", LiteralReply("3", 3, "0;Error 30010"), false},
        {"bytes that are no UTF-8", RawLiteralReply("3", 3, "81000000777\xC3\x28"), false},
        {"gone, as bytes that are no UTF-8", RawLiteralReply("3", 3, "0;Error 3001\xFF"), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StartClient(Script(c.rule));
        std::optional<CModalDriver> cancel;
        if (c.cancel)
        {
            cancel.emplace();
            // Cancel is pressed as soon as the delete has been sent.
            cancel->Then(
                CModalAnswer::Press(IDCANCEL).When([&](HWND) { return !client.Events("request").empty(); }));
            cancel->Then(UnlessItCloses());
        }
        CComObject<CKivoScheduler>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        CComPtr<IKivoScheduler> scheduler(object);
        SetInfo(scheduler, KeyInfo(L"81000000777"), L"{}");
        EXPECT_EQ(E_FAIL, scheduler->Delete(0));
        EXPECT_EQ(L"81000000777", Text(object->GetMeetingKey()));
        // Asked again, the client deletes it.
        EXPECT_EQ(S_OK, scheduler->Delete(0));
        EXPECT_TRUE(object->GetMeetingKey().IsEmpty());
        // A delete needs neither the profile nor a fetch: only the two 3 requests are sent.
        EXPECT_EQ("3 3", ReceivedOperations(client));
        if (cancel)
            ReportProblems(*cancel);
    }
}

// The user stops waiting for a create; the client makes the meeting all the same and the link deletes
// it again, but the client never answers that delete. The user's own deletes, answered "already gone"
// (of a meeting that is not there) or with an error (of one that is), in any order and as often as they
// come, each end as the client said: gone forgets the key, an error shows its text and keeps the key.
// Such replies name no meeting; the link tells them from its own delete's by asking the client about
// both meetings. The same half a minute on: nothing waited for expires.
TEST_F(SchedulerCommitTest, DeletesEndAsAnsweredWhileTheLinksOwnDeleteGoesUnanswered)
{
    // kGone is the reply that counts as deleted; any other error, such as kRefused, shows its text
    // and keeps the key.
    constexpr char kGone[] = "0;Error 3001";
    constexpr char kRefused[] = "0;Error 4242";
    struct Case
    {
        const char* name;
        std::vector<const char*> replies; // to the user's deletes, in order
        bool late;                        // the user's deletes come half a minute after the link's
    };
    const Case cases[] = {
        {"gone, then refused", {kGone, kRefused}, false},
        {"refused, then gone", {kRefused, kGone}, false},
        {"gone, again and again", {kGone, kGone, kGone}, false},
        {"refused twice, gone, refused", {kRefused, kRefused, kGone, kRefused}, false},
        {"gone, refused, gone, half a minute after the link's delete", {kGone, kRefused, kGone}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Holds a clock the test moves forward, used for the half-minute cases.
        CTickClockScope clock;
        // The link's delete is handled (the meeting goes) but never answered.
        std::string rules = R"({"kind": 4, "op": "1", "times": 1, "hold": true},)"
                            R"({"kind": 4, "op": "3", "key": "81000000001", "noReply": true})";
        for (const char* reply : c.replies)
            rules += "," + LiteralReply("3", 3, reply);
        StartClient(Script(rules));
        CModalDriver waits;
        // Two requests (profile and the held create) mean the create's wait is up; Cancel gives it
        // up.
        waits.Then(
            CModalAnswer::Press(IDCANCEL).When([&](HWND) { return client.Events("request").size() >= 2; }));
        waits.Then(UnlessItCloses());

        // The create is given up; the client answers it only as the user goes on and reads a meeting.
        CComPtr<IKivoScheduler> given = NewScheduler(L"null", Appointment(L"Given up", 30));
        EXPECT_EQ(E_ABORT, given->Commit(0, NOT_SHOW_SETTING));
        // A fetch from a second scheduler lets the held create's reply arrive, after which the
        // link sends its own delete as request index 3.
        EXPECT_FALSE(MeetingInfo(NewScheduler(KeyInfo(L"81000000777"), L"{}")).empty());
        ASSERT_TRUE(client.WaitForEvents("request", 4));
        ASSERT_EQ("3;81000000001", ReceivedPayloads(client)[3]) << "the meeting nobody holds is deleted";
        if (c.late)
            clock.PassThirtyOneSeconds();

        CComObject<CKivoScheduler>* object = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
        CComPtr<IKivoScheduler> scheduler(object);
        size_t deletes = 1;
        for (const char* reply : c.replies)
        {
            SCOPED_TRACE(reply);
            const bool gone = std::string(reply) == kGone;
            // The client is right: the meeting it says is gone is not there, the one it refuses is.
            const wchar_t* key = gone ? L"81000000999" : L"81000000777";
            // The box count before this delete, so each refusal must add exactly one box.
            const size_t shown = boxes.Calls().size();
            SetInfo(scheduler, KeyInfo(key), L"{}");
            EXPECT_EQ(gone ? S_OK : E_FAIL, scheduler->Delete(0));
            EXPECT_TRUE(waits.Problems().empty()) << "the wait ended by itself";
            EXPECT_EQ(gone ? L"" : key, Text(object->GetMeetingKey()));
            ASSERT_EQ(shown + (gone ? 0 : 1), boxes.Calls().size());
            if (!gone)
            {
                EXPECT_EQ(L"Error 4242", boxes.Calls().back().text);
            }
            ++deletes;
        }
        const std::vector<std::string> payloads = ReceivedPayloads(client);
        // deletes started at 1 for the link's own delete, so every delete sent, the link's and
        // each user delete, appears once among the payloads starting with 3.
        EXPECT_EQ(deletes, static_cast<size_t>(std::count_if(payloads.begin(), payloads.end(), [](const std::string& p) {
                      return p[0] == '3';
                  })));
        // Unanswered, the link's delete took none of those replies: it still waits for its own.
        EXPECT_TRUE(PumpUntil([] { return g_KivoService->GetQueuedCount() == 0; }));
        EXPECT_GE(g_KivoService->GetOwnRequestCount(), 1u);
        ReportProblems(waits);
    }
}

TEST_F(SchedulerCommitTest, ReleasingTheLastReferenceInsideTheWaitDialogIsSafe)
{
    // The fetch reply is delayed 200 ms so that the wait dialog opens and the modal answer runs
    // inside it.
    StartClient(Script(R"({"kind": 4, "op": "4", "delayMs": 200})"));
    CComPtr<IKivoScheduler> scheduler = NewScheduler(KeyInfo(L"81000000777"), L"{}");
    // The raw pointer keeps the call going after the test's CComPtr lets go of its reference.
    IKivoScheduler* raw = scheduler;
    CModalDriver release;
    release.Then(CModalAnswer::Run([&](HWND) { scheduler.Release(); }));
    release.Then(UnlessItCloses());
    CComBSTR meeting;
    // The caller's reference goes while the call waits for the client; the call still ends cleanly.
    EXPECT_EQ(S_OK, raw->GetMeetingInfo(0, &meeting));
    EXPECT_EQ(L"Kept", Text(SubjectOf(std::wstring(meeting.m_str))));
    // Confirms the modal answer's release ran while the call was waiting.
    EXPECT_EQ(nullptr, scheduler.p);
    ReportProblems(release);
}

// Numbers that name no warning show nothing and say so; the duration warning and warnings the resource
// library has a text for are shown.
TEST_F(SchedulerCommitTest, WarningsThatDoNotExistAreRefused)
{
    CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Warnings", 30));
    // Ids that name no warning are refused, among them 65536 + 151, which differs from the
    // accepted 151; each refusal must store no warning_<id> value, and the 7 placed beforehand
    // shows whether anything was read.
    for (long id : {-1L, 0L, 0x7FFFFFFFL, 65536L, 65536L + 151L, 999L, 100L})
    {
        EXPECT_EQ(E_INVALIDARG, scheduler->WarningAsNeeded(id)) << id;
        CMyString name;
        name.Format(L"warning_%ld", id);
        DWORD value = 7;
        EXPECT_FALSE(RegGetDWORD(HKEY_CURRENT_USER, kPluginKey, name.GetString(), &value))
            << "nothing stored";
    }
    EXPECT_EQ(0u, WarningsShown());
    EXPECT_EQ(S_OK, scheduler->WarningAsNeeded(151));
    EXPECT_EQ(S_OK, scheduler->WarningAsNeeded(152));
    EXPECT_EQ(2u, WarningsShown());
}

// A commit the caller asked for wrongly fails before anything is sent, and its error text says why.
TEST_F(SchedulerCommitTest, ACommitAskedForWronglySaysWhatWasWrong)
{
    StartClient();
    CComObject<CKivoScheduler>* object = nullptr;
    ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&object));
    CComPtr<IKivoScheduler> early(object);
    // Commit before SetMeetingInfo fails with E_UNEXPECTED, and its text names the call that was
    // missing.
    EXPECT_EQ(E_UNEXPECTED, early->Commit(0, NOT_SHOW_SETTING));
    EXPECT_NE(std::wstring::npos, ActionError(early).find(L"SetMeetingInfo")) << ActionError(early);

    CComPtr<IKivoScheduler> odd = NewScheduler(L"{}", Appointment(L"Odd show type", 30));
    // An unknown show type is refused, and its number appears in the text.
    EXPECT_EQ(E_INVALIDARG, odd->Commit(0, static_cast<SETTING_DIALOG_SHOW_TYPE>(99)));
    EXPECT_NE(std::wstring::npos, ActionError(odd).find(L"99")) << ActionError(odd);
    // Neither wrong call sends anything, not even the profile request.
    EXPECT_EQ("", ReceivedOperations(client));
}

// Alternative hosts that cannot be saved leave the commit as it was and stay pending: the next commit
// saves them.
TEST_F(SchedulerCommitTest, HostsThatCannotBeSavedStayPending)
{
    StartClient();
    const std::wstring hostsFile = data.Path(L"alternateHosts.json");
    // Alternate hosts held globally, waiting to be saved.
    GetGlobalInfo().SetAlternateHosts({{L"Ann", L"ann@example.com"}});
    CComPtr<IKivoScheduler> scheduler = NewScheduler(L"{}", Appointment(L"Hosts", 30));
    {
        // Writes fail as if the disk were full for the duration of this block.
        testing_support::CFileWriteFaults full(testing_support::CFileWriteFaults::DiskFull, 11);
        EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING)) << "the meeting is made all the same";
    }
    // The meeting is made, but no hosts file exists and the hosts remain pending.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(hostsFile.c_str()));
    EXPECT_TRUE(GetGlobalInfo().HasPendingAlternateHosts());

    SetInfo(scheduler, L"", Appointment(L"Hosts, moved", 30));
    // With writes working again, the update saves the pending hosts.
    EXPECT_EQ(S_OK, scheduler->Commit(0, NOT_SHOW_SETTING));
    CMyString saved;
    ASSERT_TRUE(saved.ReadFromFile(hostsFile.c_str()));
    EXPECT_EQ(L"[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}]\n", Text(saved));
    EXPECT_EQ("6 1 4 2 4", ReceivedOperations(client));
    // Clears the global hosts so later tests start with none pending.
    GetGlobalInfo().SetAlternateHosts({});
}
