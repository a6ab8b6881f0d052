// What is sent comes back: a meeting's options go through the whole road (the scheduler object, the
// options window the user works in, the stand-in meeting client that keeps them), are fetched back
// into a new scheduler object and continued unchanged. What is sent passes the check a fetch meets,
// the meeting kept is the same after the second commit as after the first, and everything the user
// saw accepted in the window was sent. The measured cases as a table, and the same over generated
// accounts, meetings and user actions.
//
// More generated cases by hand: OV_PROPERTY_SEEDS=<n> runs n seeds, OV_PROPERTY_SEED=<s> one seed
// (testing/PropertyRun.h); a failure prints its seed and the smallest case found.

#include "options/window/BuddySelectBoxElementUI.h"
#include "options/window/BuddySelectBoxUI.h"
#include "options/window/SelectCountries.h"
#include "options/window/SelectCountryItem.h"
#include "options/window/SettingWindow.h"
#include "options/window/TrackingFieldRow.h"
#include "options/window/tests/OptionsTestSupport.h"
#include "records/AudioOption.h"
#include "records/MeetingInfo.h"
#include "records/MeetingOptionsCheck.h"
#include "records/ServiceLimits.h"
#include "scheduler/tests/SchedulerCommitFixture.h"
#include "testing/PropertyRun.h"
#include "testing/ActionTally.h"
#include "testing/MessagePump.h"
#include "testing/NativeEditInput.h"
#include "testing/ToolkitKeys.h"
#include "uitoolkit/controls/NativeEditUI.h"
#include "uitoolkit/controls/RichEditUI.h"
#include "uitoolkit/core/ContainerUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace scheduler_testing;
using testing_support::FindNamed;
namespace limits = service_limits;

constexpr char kMeetingKey[] = "81000000777";
constexpr int kEveryGate =
    kCapabilityAlternateHosts | kCapabilityMuteOnEntry | kCapabilityAutoRecording | kCapabilityDialinCountries;

// --- What the meeting client holds ------------------------------------------------------------------

using Account = options_testing::ProfileSetup;
using AccountField = options_testing::TrackingFieldSetup;

// The account of these tests: no duration limit (alternative hosts offered), recording and signed-in
// users allowed, join domains restricted unless a case says otherwise.
Account BaseAccount()
{
    namespace bits = options_testing::bits;
    Account account;
    account.durationLimited = false;
    account.wordA = options_testing::Bit(bits::kCloudRecordingAllowed) |
                    options_testing::Bit(bits::kLocalRecordingAllowed) |
                    options_testing::Bit(bits::kRequireSignedInUsers) | options_testing::Bit(bits::kRestrictJoinDomains);
    return account;
}

void SetAccountBit(Account& account, int bit, bool on)
{
    const int64_t mask = options_testing::Bit(bit);
    account.wordA = on ? (account.wordA | mask) : (account.wordA & ~mask);
}

// The client's script: the account, and meeting kMeetingKey with these options when given.
std::string ClientScript(const Account& account, const Json::Value* setting)
{
    Json::Value script(Json::objectValue);
    script["profile"] = account.config;
    script["profile"]["supportFeatureOptions"] = 1;
    script["profile"]["proto"] = options_testing::ProfileProto(account);
    script["meetings"] = Json::Value(Json::arrayValue);
    if (setting)
    {
        Json::Value meeting(Json::objectValue);
        meeting["meetingKey"] = kMeetingKey;
        meeting["apptInfo"]["subject"] = "Round trip";
        meeting["setting"] = *setting;
        script["meetings"].append(meeting);
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, script);
}

std::string Email(size_t number, size_t length = 0)
{
    const std::string email = "host" + std::to_string(number) + "@example.com";
    if (length <= email.size())
        return email;
    return "host" + std::to_string(number) + "." + std::string(length - email.size() - 1, 'h') + "@example.com";
}

std::string CountryCode(size_t number)
{
    return "C" + std::to_string(1000 + number);
}

// --- What the user sees in the window ---------------------------------------------------------------

UiKit::CPaintManagerUI* Manager(HWND window)
{
    return testing_support::PaintManagerOf(window);
}

template <class T>
T* Named(HWND window, const wchar_t* name)
{
    return dynamic_cast<T*>(FindNamed(window, name));
}

std::wstring NoteText(HWND window, const wchar_t* name)
{
    UiKit::CControlUI* note = FindNamed(window, name);
    return note && note->IsVisible() ? note->GetText().GetData() : L"";
}

bool ContinueEnabled(HWND window)
{
    UiKit::CControlUI* button = FindNamed(window, L"btn_continue");
    return button && button->IsEnabled();
}

CBuddySelectBoxUI* Picker(HWND window)
{
    return Named<CBuddySelectBoxUI>(window, L"selectedbox_alternatehost");
}

std::vector<CBuddySelectBoxElementUI*> Elements(HWND window)
{
    std::vector<CBuddySelectBoxElementUI*> elements;
    CBuddySelectBoxUI* picker = Picker(window);
    for (int i = 0; picker && i < picker->GetCount(); ++i)
    {
        if (auto* element = dynamic_cast<CBuddySelectBoxElementUI*>(picker->GetItemAt(i)))
            elements.push_back(element);
    }
    return elements;
}

// The text typed at the end of what the people picker's edit holds.
void TypeIntoPicker(HWND window, const std::string& text)
{
    CBuddySelectBoxUI* picker = Picker(window);
    ASSERT_TRUE(picker && picker->GetEdit());
    picker->GetEdit()->SetFocus();
    CMyString typed(picker->GetEdit()->GetText().GetData());
    typed += Utf8Text(text);
    picker->GetEdit()->SetText(typed.GetString());
}

// Types the start of an address and takes the first suggestion with Return.
void ChooseSuggestion(HWND window, const std::string& start)
{
    TypeIntoPicker(window, start);
    testing_support::DeliverKey(window, VK_RETURN);
}

// The edit's text replaced, as typing over it would.
void Retype(HWND window, const wchar_t* name, const CMyString& text)
{
    auto* edit = Named<UiKit::CRichEditUI>(window, name);
    ASSERT_NE(nullptr, edit) << CMyString(name).ToUtf8();
    edit->SetText(text.GetString());
}

// The user clicks the named option into the state; a test that asks for one the window does not offer
// fails.
void SetChecked(HWND window, const wchar_t* name, bool checked)
{
    auto* box = Named<UiKit::COptionUI>(window, name);
    ASSERT_TRUE(box && box->IsVisible() && box->IsEnabled()) << CMyString(name).ToUtf8() << " is not offered";
    box->Selected(checked);
}

// The options window object of the window the user works in.
CUiSettingWnd* OptionsWindow(HWND window)
{
    return dynamic_cast<CUiSettingWnd*>(UiKit::CWindowWnd::FromHandle(window));
}

// The combo box of each tracking row, in the rows' order: found through the rows the window keeps,
// since a box that shows a value has that value as its window text.
std::vector<HWND> TrackingCombos(HWND window)
{
    std::vector<HWND> combos;
    if (CUiSettingWnd* options = OptionsWindow(window))
    {
        for (const auto& row : options->GetTrackingRows())
            combos.push_back(row->GetCombo());
    }
    return combos;
}

void TypeTrackingValue(HWND window, HWND combo, const std::wstring& text)
{
    ::SetWindowTextW(combo, text.c_str());
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_EDITCHANGE),
                   reinterpret_cast<LPARAM>(combo));
}

void ChooseTrackingValue(HWND window, HWND combo, int item)
{
    ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(kTrackingFieldComboId, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(combo));
}

// The password typed into its edit, over whatever the edit held, as keys reach its native window.
void TypePassword(HWND window, const std::wstring& typed)
{
    auto* edit = Named<UiKit::CNativeEditUI>(window, L"edit_pwd");
    ASSERT_NE(nullptr, edit);
    const HWND native = testing_support::FocusNativeEdit(edit);
    ASSERT_NE(nullptr, native);
    ::SendMessageW(native, EM_SETSEL, 0, -1);
    testing_support::TypeChars(native, typed);
}

bool IsShownAndEnabled(const UiKit::CControlUI* control)
{
    return control && control->IsVisible() && control->IsEnabled();
}

// Makes the named control shown by ticking the option a user ticks for it; false when it stays hidden.
bool Reveal(HWND window, const wchar_t* control, const wchar_t* option)
{
    if (IsShownAndEnabled(FindNamed(window, control)))
        return true;
    auto* box = Named<UiKit::COptionUI>(window, option);
    if (IsShownAndEnabled(box) && !box->IsSelected())
        box->Selected(true);
    return IsShownAndEnabled(FindNamed(window, control));
}

bool HasUnpairedSurrogate(const std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1]))
            ++i;
        else if (IS_HIGH_SURROGATE(text[i]) || IS_LOW_SURROGATE(text[i]))
            return true;
    }
    return false;
}

std::wstring ComboText(HWND combo)
{
    wchar_t text[4096] = {};
    ::GetWindowTextW(combo, text, 4096);
    return text;
}

// The country picker, opened from the window's link; null when it does not open.
HWND OpenCountryPicker(HWND window)
{
    UiKit::CControlUI* link = FindNamed(window, L"link_country_select");
    if (!link || !link->IsVisible())
        return nullptr;
    Manager(window)->SendNotify(link, UiKit::UiNotify::kLink);
    HWND picker = ::FindWindowW(L"CSelectCountriesForTelephony", nullptr);
    return picker && ::IsWindowVisible(picker) ? picker : nullptr;
}

std::vector<CSelectCountryItem*> CountryRows(HWND picker)
{
    std::vector<CSelectCountryItem*> rows;
    auto* list = Named<UiKit::CListUI>(picker, L"list_countries");
    for (int i = 0; list && i < list->GetCount(); ++i)
    {
        if (auto* row = dynamic_cast<CSelectCountryItem*>(list->GetItemAt(i)))
            rows.push_back(row);
    }
    return rows;
}

// The user clicks the row's box (nothing happens to a disabled one).
void ClickCountry(CSelectCountryItem* row)
{
    if (row->IsEnabled() && row->GetCheckBox())
        row->GetCheckBox()->Selected(!row->GetCheckBox()->IsSelected());
}

std::vector<CMyString> CheckedCountries(HWND picker)
{
    std::vector<CMyString> codes;
    for (CSelectCountryItem* row : CountryRows(picker))
    {
        if (row->GetCheckBox() && row->GetCheckBox()->IsSelected())
            codes.push_back(row->GetCode());
    }
    return codes;
}

// Done, and the picker gone as its closing message is handled.
void CountriesDone(HWND picker)
{
    Manager(picker)->SendNotify(FindNamed(picker, L"btn_done"), UiKit::UiNotify::kClick);
    testing_support::PumpUntil([picker] { return !::IsWindow(picker) || !::IsWindowVisible(picker); }, 5000);
}

// What the window showed as accepted when the user pressed Continue.
struct Seen
{
    bool continued = false;
    std::wstring continueNote;
    std::wstring leftOutNote;
    std::set<std::string> hosts;
    // The tracking rows the user changed, and what each row's box held at Continue.
    std::set<size_t> changedRows;
    std::vector<std::wstring> trackingValues;
    bool countriesChosen = false;
    std::set<std::string> countries;
    // The person elements the picker showed, and those among them with no address to show.
    size_t elements = 0;
    size_t blankElements = 0;
    // The audio option selected (-1: none shown), and the password as its edit held it after the user
    // typed one.
    int audioOption = -1;
    bool passwordTyped = false;
    bool passwordOn = false;
    std::wstring password;
    // A generated step that could not be applied, and why; the steps after it are not taken.
    std::string unapplied;
};

// Every person element of the laid-out window lies within the people picker's panel.
// Every host lies within the picker's scrolled content: shown whole once the picker is scrolled to it.
bool AllHostsInReach(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    CBuddySelectBoxUI* picker = Picker(window);
    if (!picker || Elements(window).empty())
        return false;
    const RECT& area = picker->GetPos();
    const LONG above = picker->GetScrollPos(true).cy;
    const LONG below = picker->GetScrollRange(true).cy - above;
    for (CBuddySelectBoxElementUI* element : Elements(window))
    {
        const RECT& pos = element->GetPos();
        if (pos.top < area.top - above || pos.bottom > area.bottom + below)
            return false;
    }
    return true;
}

// The window laid out as it is now, and scrolled to its end, where the buttons are.
void ScrollToEnd(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    if (auto* scroller = Named<UiKit::CContainerUI>(window, L"scroller"))
        scroller->EndDown();
}

// Notes what the window holds, then Continue when it is on, else Cancel.
void ContinueOrCancel(HWND window, Seen& seen)
{
    seen.continueNote = NoteText(window, kContinueNoteName);
    seen.leftOutNote = NoteText(window, kLeftOutNoteName);
    for (CBuddySelectBoxElementUI* element : Elements(window))
    {
        ++seen.elements;
        CMyString shown = element->GetEmail();
        shown.TrimSpaces();
        seen.blankElements += shown.IsEmpty() ? 1 : 0;
        if (!element->IsMarkedRefused())
            seen.hosts.insert(element->GetEmail().ToUtf8());
    }
    for (int option = kAudioTelephony; option <= kAudioThirdParty; ++option)
    {
        static const wchar_t* const names[] = {L"radiobtn_audio_telephony", L"radiobtn_audio_voip",
                                               L"radiobtn_audio_both", L"radiobtn_audio_3rd"};
        auto* radio = Named<UiKit::COptionUI>(window, names[option]);
        if (radio && radio->IsVisible() && radio->IsSelected())
            seen.audioOption = option;
    }
    if (auto* box = Named<UiKit::COptionUI>(window, L"chk_password"))
        seen.passwordOn = box->IsSelected();
    if (UiKit::CControlUI* edit = FindNamed(window, L"edit_pwd"))
        seen.password = edit->GetText().GetData();
    // An address typed without a separator stays typed until Continue takes it as a person.
    if (CBuddySelectBoxUI* picker = Picker(window))
    {
        std::vector<CMyString> typed;
        CMyString(picker->GetEdit()->GetText().GetData()).Split(L";", typed);
        for (CMyString piece : typed)
        {
            piece.TrimSpaces();
            if (!piece.IsEmpty())
                seen.hosts.insert(piece.ToUtf8());
        }
    }
    for (const HWND combo : TrackingCombos(window))
        seen.trackingValues.push_back(ComboText(combo));
    ScrollToEnd(window);
    seen.continued = ContinueEnabled(window);
    EXPECT_TRUE(testing_support::SendClickNamed(window, seen.continued ? L"btn_continue" : L"btn_cancel"));
}

std::string TextOf(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, value);
}

// --- The road, twice ---------------------------------------------------------------------------------

class OptionsRoundTripTest : public SchedulerCommitTest
{
public:
    struct Outcome
    {
        HRESULT first = E_UNEXPECTED;
        HRESULT second = E_UNEXPECTED;
        Seen seen;
        Json::Value sent;
        std::string sentCheck; // why the check refused what was sent; empty when it passed
        std::wstring firstError;
        std::wstring keptAfterFirst;
        std::wstring keptAfterSecond;
        std::string operations;
        // The alternative hosts the meeting held when the window opened.
        Json::Value heldHosts;
    };

    // The meeting (kMeetingKey, or a new one without a setting) committed with the window, where the
    // user acts; then fetched back into a new scheduler object and continued unchanged.
    Outcome CommitAndFetchBack(const Account& account, const Json::Value* setting,
                               const std::function<void(HWND, Seen&)>& user)
    {
        Outcome outcome;
        if (setting)
            outcome.heldHosts = (*setting)["alternateHosts"];
        StartClient(ClientScript(account, setting));
        windows.Then(kOptionsWindowClass, [&](HWND window) {
            user(window, outcome.seen);
            ContinueOrCancel(window, outcome.seen);
        });
        CComPtr<IKivoScheduler> first =
            NewScheduler(setting ? KeyInfo(CMyString(kMeetingKey).GetString()) : L"{}", Appointment(L"Round trip", 30));
        outcome.first = first->Commit(0, SHOW_SETTING_ANYWAY);
        outcome.operations = ReceivedOperations(client);
        outcome.firstError = ActionError(first);
        if (outcome.first != S_OK)
            return outcome;
        outcome.sent = LastCommittedSetting();
        CMyString reason;
        if (!CheckMeetingOptions(Utf8Text(TextOf(outcome.sent)), reason))
            outcome.sentCheck = reason.ToUtf8();
        const CMyString kept(MeetingInfo(first).c_str());
        CMeetingInfo record;
        record.ParseBase64(kept);
        outcome.keptAfterFirst = record.ToJson().GetString();

        windows.Then(kOptionsWindowClass, [](HWND window) {
            Seen unchanged;
            ContinueOrCancel(window, unchanged);
        });
        CComPtr<IKivoScheduler> second =
            NewScheduler(KeyInfo(record.GetMeetingNumber().GetString()), Appointment(L"Round trip", 30));
        outcome.second = second->Commit(0, SHOW_SETTING_ANYWAY);
        if (outcome.second != S_OK)
            return outcome;
        CMeetingInfo again;
        again.ParseBase64(CMyString(MeetingInfo(second).c_str()));
        outcome.keptAfterSecond = again.ToJson().GetString();
        return outcome;
    }

    // What every commit that the user continued must show; an empty text when it does.
    static std::string Broken(const Outcome& outcome);
};

// What the window sends of the alternative hosts: those it showed accepted, each once, and the held ones
// it did not show as they came: blank ones, and repeats of a host that is sent.
std::multiset<std::string> ExpectedSentHosts(const Json::Value& held, const std::set<std::string>& shown)
{
    std::multiset<std::string> expected(shown.begin(), shown.end());
    std::set<std::string> first;
    for (const Json::Value& entry : held)
    {
        const std::string host = entry.asString();
        CMyString visible = Utf8Text(host);
        visible.TrimSpaces();
        if (visible.IsEmpty())
            expected.insert(host);
        else if (!first.insert(host).second && shown.count(host) != 0)
            expected.insert(host);
    }
    return expected;
}

// The audio option sent is the one the window showed, and the audio switches sent with it agree with it.
std::string AudioBroken(const OptionsRoundTripTest::Outcome& outcome)
{
    const int sent = outcome.sent["audioOption"].asInt();
    if (outcome.seen.audioOption >= 0 && sent != outcome.seen.audioOption)
        return "the audio option sent (" + std::to_string(sent) + ") is not the one the window showed (" +
               std::to_string(outcome.seen.audioOption) + ")";
    if (!HasAudioSwitches(outcome.sent))
        return "";
    AudioSwitches switches;
    if (!ReadAudioSwitches(outcome.sent, switches) ||
        AudioOptionOf(switches) != sent)
        return "the audio switches sent disagree with the audio option " + std::to_string(sent) + ": " +
               TextOf(outcome.sent["enable3rdPartyAudio"]) + " " + TextOf(outcome.sent["enableTelephony"]) + " " +
               TextOf(outcome.sent["enableVoIP"]);
    return "";
}

// Whether the reason Continue is off names the field it speaks of (a tracking field by its label).
bool NamesAField(const std::wstring& note)
{
    for (const wchar_t* field : {L"password", L"join domains", L"3rd-party audio", L"alternative host",
                                 L"marked field", L"give \u201C"})
    {
        if (note.find(field) != std::wstring::npos)
            return true;
    }
    return false;
}

std::string OptionsRoundTripTest::Broken(const Outcome& outcome)
{
    if (!outcome.seen.unapplied.empty())
        return "a generated step could not be applied: " + outcome.seen.unapplied;
    if (outcome.seen.blankElements > 0)
        return "the people picker showed a person without an address";
    if (!outcome.seen.continued)
    {
        if (outcome.seen.continueNote.empty())
            return "Continue was off and nothing said why";
        if (!NamesAField(outcome.seen.continueNote))
            return "Continue was off and its reason names no field: " +
                   CMyString(outcome.seen.continueNote.c_str()).ToUtf8();
        return outcome.first == E_ABORT ? "" : "a cancelled window did not end the commit";
    }
    if (outcome.first != S_OK)
        return "the first commit failed (" + std::to_string(outcome.first) +
               "): " + CMyString(outcome.firstError.c_str()).ToUtf8();
    if (!outcome.sentCheck.empty())
        return "what was sent fails the check a fetch meets: " + outcome.sentCheck;
    if (outcome.second != S_OK)
        return "the meeting fetched back could not be updated: " + std::to_string(outcome.second);
    if (outcome.keptAfterFirst != outcome.keptAfterSecond)
        return "opened again without changes, the meeting changed:\n  " +
               CMyString(outcome.keptAfterFirst.c_str()).ToUtf8().substr(0, 2000) + "\n  " +
               CMyString(outcome.keptAfterSecond.c_str()).ToUtf8().substr(0, 2000);
    std::multiset<std::string> sentHosts;
    for (const Json::Value& host : outcome.sent["alternateHosts"])
        sentHosts.insert(host.asString());
    if (outcome.sent.isMember("alternateHosts") &&
        sentHosts != ExpectedSentHosts(outcome.heldHosts, outcome.seen.hosts))
        return "the alternative hosts sent are not those the window showed accepted and the held ones it did "
               "not show";
    if (std::string why = AudioBroken(outcome); !why.empty())
        return why;
    if (outcome.seen.passwordTyped && outcome.seen.passwordOn)
    {
        if (HasUnpairedSurrogate(outcome.seen.password))
            return "the password edit holds half a character";
        if (Utf8Text(outcome.sent["meetingPassword"].asString()).GetString() != outcome.seen.password)
            return "the password sent is not the one the window showed";
    }
    const Json::Value& fields = outcome.sent["trackingFields"];
    for (const size_t row : outcome.seen.changedRows)
    {
        const Json::Value& entry = fields[static_cast<Json::ArrayIndex>(row)];
        if (row < outcome.seen.trackingValues.size() &&
            Utf8Text(entry["mtValue"].asString()).GetString() != outcome.seen.trackingValues[row])
            return "tracking field " + std::to_string(row) + " was sent with another value than the window showed";
    }
    for (const size_t row : outcome.seen.changedRows)
    {
        if (row >= outcome.seen.trackingValues.size())
            return "tracking row " + std::to_string(row) + " was changed but not seen at Continue";
    }
    if (outcome.seen.countriesChosen)
    {
        std::set<std::string> sentCountries;
        for (const Json::Value& code : outcome.sent["availableDialinCountry"]["selectedCountries"])
            sentCountries.insert(code.asString());
        if (sentCountries != outcome.seen.countries)
            return "the countries sent are not those chosen";
    }
    return "";
}

// --- The measured cases --------------------------------------------------------------------------------

Account FieldsAccount(size_t count)
{
    Account account = BaseAccount();
    for (size_t i = 0; i < count; ++i)
        account.trackingFields.push_back(AccountField{"a" + std::to_string(i), "Field " + std::to_string(i), "X^^^Y"});
    return account;
}

Json::Value KeptFields(size_t count)
{
    Json::Value setting(Json::objectValue);
    for (size_t i = 0; i < count; ++i)
    {
        Json::Value field(Json::objectValue);
        field["id"] = "old" + std::to_string(i);
        field["mtValue"] = "kept " + std::to_string(i);
        field["trackingField"] = "Old field " + std::to_string(i);
        setting["trackingFields"].append(field);
    }
    return setting;
}

// A measured case: its account, the options of meeting kMeetingKey (null: a new meeting), what the
// user does in the window, and what then must hold besides what always holds (Broken).
struct MeasuredCase
{
    const char* name;
    std::function<void(Account&, Json::Value&)> make;
    std::function<void(HWND, Seen&)> user;
    std::function<void(const OptionsRoundTripTest::Outcome&)> expect;
};

// The account defines `account` fields and the meeting carries `kept` others: the account's and as many
// others as a meeting has room for go out, in order, and the window names those left out.
MeasuredCase TrackingFieldsCase(const char* name, size_t account, size_t kept)
{
    return MeasuredCase{
        name,
        [account, kept](Account& a, Json::Value& setting) {
            a = FieldsAccount(account);
            setting = KeptFields(kept);
        },
        [](HWND, Seen&) {},
        [account, kept](const OptionsRoundTripTest::Outcome& o) {
            const size_t sent = std::min(account + kept, limits::kMeetingTrackingFields);
            ASSERT_EQ(sent, o.sent["trackingFields"].size());
            EXPECT_EQ("old" + std::to_string(sent - account - 1), o.sent["trackingFields"][static_cast<Json::ArrayIndex>(sent - 1)]["id"].asString())
                << "the first of the meeting's own, in their order";
            if (account + kept <= limits::kMeetingTrackingFields)
            {
                EXPECT_TRUE(o.seen.leftOutNote.empty()) << o.seen.leftOutNote;
                return;
            }
            const std::wstring counts = std::to_wstring(kept) + L" tracking fields your account no longer uses";
            EXPECT_NE(std::wstring::npos, o.seen.leftOutNote.find(counts)) << o.seen.leftOutNote;
            const std::wstring leftOut = L" " + std::to_wstring(account + kept - sent) + L" of them";
            EXPECT_NE(std::wstring::npos, o.seen.leftOutNote.find(leftOut)) << o.seen.leftOutNote;
        }};
}

// The cases measured on the scheduling road, each through the window and back.
TEST_F(OptionsRoundTripTest, WhatIsSentComesBack)
{
    CCapabilitiesScope capabilities(kEveryGate);
    using Case = MeasuredCase;
    const Case cases[] = {
        TrackingFieldsCase("30 fields of the account and 30 it no longer defines", 30, 30),
        TrackingFieldsCase("50 fields of the account and 50 it no longer defines", 50, 50),
        TrackingFieldsCase("50 fields of the account and 100 it no longer defines: 50 left out, said before Continue",
                           50, 100),
        {"a dial-in country message present but empty",
         [](Account&, Json::Value& setting) { setting["availableDialinCountry"] = Json::Value(Json::objectValue); },
         [](HWND, Seen&) {}, [](const Outcome&) {}},
        {"300 countries offered and one chosen that is not among them",
         [](Account& account, Json::Value& setting) {
             for (size_t i = 0; i < limits::kDialinCountries; ++i)
                 account.config["availableDialinCountry"]["allCountries"].append(CountryCode(i));
             account.config["availableDialinCountry"]["hash"] = "h";
             setting["availableDialinCountry"]["hash"] = "h";
             setting["availableDialinCountry"]["selectedCountries"].append("XX");
         },
         [](HWND window, Seen&) {
             const HWND picker = OpenCountryPicker(window);
             ASSERT_NE(nullptr, picker);
             const std::vector<CSelectCountryItem*> rows = CountryRows(picker);
             ASSERT_EQ(limits::kDialinCountries + 1, rows.size()) << "the chosen one has a row";
             for (CSelectCountryItem* row : rows)
             {
                 if (!row->GetCheckBox()->IsSelected())
                     ClickCountry(row);
             }
             EXPECT_EQ(limits::kDialinCountries, CheckedCountries(picker).size()) << "the picker stops";
             EXPECT_NE(std::wstring::npos, NoteText(picker, kCountriesFullNoteName).find(L"300"));
             // The one the account no longer offers is unchecked, and another takes its place.
             for (CSelectCountryItem* row : rows)
             {
                 if (row->GetCode() == CMyString(L"XX"))
                 {
                     EXPECT_TRUE(row->IsEnabled());
                     ClickCountry(row);
                 }
             }
             for (CSelectCountryItem* row : rows)
             {
                 if (!row->GetCheckBox()->IsSelected() && row->GetCode() != CMyString(L"XX"))
                     ClickCountry(row);
             }
             EXPECT_TRUE(NoteText(picker, kCountriesFullNoteName).size() > 0);
             CountriesDone(picker);
         },
         [](const Outcome& o) {
             const Json::Value& sent = o.sent["availableDialinCountry"]["selectedCountries"];
             EXPECT_EQ(limits::kDialinCountries, sent.size());
             for (const Json::Value& code : sent)
                 EXPECT_NE("XX", code.asString());
         }},
        {"a typed address longer than an address may be",
         [](Account&, Json::Value&) {},
         [](HWND window, Seen&) {
             TypeIntoPicker(window, Email(1, limits::kEmail + 1) + ";");
             ASSERT_EQ(1u, Elements(window).size());
             EXPECT_TRUE(Elements(window)[0]->IsMarkedRefused());
             EXPECT_FALSE(ContinueEnabled(window));
             EXPECT_NE(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"254"));
             Picker(window)->Remove(Elements(window)[0]);
             EXPECT_TRUE(ContinueEnabled(window));
             EXPECT_TRUE(NoteText(window, kContinueNoteName).empty());
             TypeIntoPicker(window, Email(2, limits::kEmail) + ";");
         },
         [](const Outcome& o) {
             ASSERT_EQ(1u, o.sent["alternateHosts"].size());
             EXPECT_EQ(Email(2, limits::kEmail), o.sent["alternateHosts"][0].asString());
         }},
        {"300 hosts held and one more typed",
         [](Account&, Json::Value& setting) {
             for (size_t i = 0; i < limits::kAlternateHosts; ++i)
                 setting["alternateHosts"].append(Email(i));
             // One the address check would not take: held, it goes back as it came.
             setting["alternateHosts"][0] = "held-without-domain";
         },
         [](HWND window, Seen&) {
             EXPECT_TRUE(AllHostsInReach(window)) << "every host in reach, none cut off below the picker's content";
             EXPECT_TRUE(ContinueEnabled(window)) << "held hosts never block";
             EXPECT_NE(std::wstring::npos, NoteText(window, kHostsFullNoteName).find(L"300"));
             TypeIntoPicker(window, "added@example.com;");
             EXPECT_EQ(limits::kAlternateHosts, Elements(window).size()) << "the full picker takes nobody";
             EXPECT_FALSE(ContinueEnabled(window));
             EXPECT_NE(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"added@example.com"));
             // One held host removed: the typed one takes its place.
             Picker(window)->Remove(Elements(window)[5]);
             TypeIntoPicker(window, ";");
             EXPECT_TRUE(ContinueEnabled(window)) << NoteText(window, kContinueNoteName);
         },
         [](const Outcome& o) {
             EXPECT_EQ(limits::kAlternateHosts, o.sent["alternateHosts"].size());
             EXPECT_EQ(1u, o.seen.hosts.count("added@example.com"));
             EXPECT_EQ(1u, o.seen.hosts.count("held-without-domain"));
         }},
        {"an address too long, typed while the picker is full, and a host removed",
         [](Account&, Json::Value& setting) {
             for (size_t i = 0; i < limits::kAlternateHosts; ++i)
                 setting["alternateHosts"].append(Email(i));
         },
         [](HWND window, Seen&) {
             TypeIntoPicker(window, Email(900, limits::kEmail + 1) + ";");
             Picker(window)->Remove(Elements(window)[0]);
             EXPECT_FALSE(ContinueEnabled(window)) << "the typed address would not be sent";
             EXPECT_NE(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"254"));
             Picker(window)->GetEdit()->SetText(L"");
             EXPECT_TRUE(ContinueEnabled(window)) << NoteText(window, kContinueNoteName);
         },
         [](const Outcome& o) { EXPECT_EQ(limits::kAlternateHosts - 1, o.sent["alternateHosts"].size()); }},
        {"a blank alternative host held beside a kept one: no element for it, and it goes back as it came",
         [](Account&, Json::Value& setting) {
             setting["alternateHosts"].append("");
             setting["alternateHosts"].append("kept@example.com");
             setting["alternateHosts"].append("kept@example.com");
         },
         [](HWND window, Seen&) {
             ASSERT_EQ(1u, Elements(window).size()) << "one element, for the one address";
             EXPECT_EQ(CMyString(L"kept@example.com"), Elements(window)[0]->GetEmail());
             EXPECT_TRUE(ContinueEnabled(window)) << NoteText(window, kContinueNoteName);
         },
         [](const Outcome& o) {
             std::multiset<std::string> sent;
             for (const Json::Value& host : o.sent["alternateHosts"])
                 sent.insert(host.asString());
             EXPECT_EQ((std::multiset<std::string>{"", "kept@example.com", "kept@example.com"}), sent);
         }},
        {"the held host removed: its repeat goes with it, the blank one stays",
         [](Account&, Json::Value& setting) {
             setting["alternateHosts"].append("gone@example.com");
             setting["alternateHosts"].append(" ");
             setting["alternateHosts"].append("gone@example.com");
         },
         [](HWND window, Seen&) {
             ASSERT_EQ(1u, Elements(window).size());
             Picker(window)->Remove(Elements(window)[0]);
         },
         [](const Outcome& o) {
             ASSERT_EQ(1u, o.sent["alternateHosts"].size());
             EXPECT_EQ(" ", o.sent["alternateHosts"][0].asString());
         }},
        {"telephone audio chosen for a meeting with both: computer audio goes off with it",
         [](Account&, Json::Value& setting) { setting["audioOption"] = kAudioBoth; },
         [](HWND window, Seen&) { SetChecked(window, L"radiobtn_audio_telephony", true); },
         [](const Outcome& o) {
             EXPECT_EQ(kAudioTelephony, o.sent["audioOption"].asInt());
             EXPECT_FALSE(o.sent["enableVoIP"].asBool());
             EXPECT_TRUE(o.sent["enableTelephony"].asBool());
             EXPECT_FALSE(o.sent["enable3rdPartyAudio"].asBool());
         }},
        {"3rd-party audio held on an account that no longer allows it: both, and 3rd-party audio off",
         [](Account& account, Json::Value& setting) {
             account.config["enableThirdPartyAudio"] = false;
             setting["audioOption"] = kAudioThirdParty;
             setting["thirdPartyAudio"] = "Dial 555 0100";
         },
         [](HWND, Seen&) {},
         [](const Outcome& o) {
             EXPECT_EQ(kAudioBoth, o.sent["audioOption"].asInt());
             EXPECT_FALSE(o.sent["enable3rdPartyAudio"].asBool());
             EXPECT_TRUE(o.sent["enableTelephony"].asBool());
             EXPECT_TRUE(o.sent["enableVoIP"].asBool());
         }},
        {"a password typed across the edit's limit with a character outside the basic plane",
         [](Account&, Json::Value&) {},
         [](HWND window, Seen& seen) {
             ASSERT_TRUE(Reveal(window, L"edit_pwd", L"chk_password"));
             TypePassword(window, L"123456789\U0001F600");
             seen.passwordTyped = true;
             EXPECT_EQ(std::wstring(L"123456789"), std::wstring(FindNamed(window, L"edit_pwd")->GetText().GetData()))
                 << "the character that does not fit is not typed, neither half of it";
             TypePassword(window, L"12345678\U0001F600");
             EXPECT_EQ(std::wstring(L"12345678\U0001F600"),
                       std::wstring(FindNamed(window, L"edit_pwd")->GetText().GetData()))
                 << "one that fits is typed whole";
         },
         [](const Outcome& o) {
             EXPECT_TRUE(o.seen.continued) << CMyString(o.seen.continueNote.c_str()).ToUtf8();
             EXPECT_EQ("12345678\xF0\x9F\x98\x80", o.sent["meetingPassword"].asString());
         }},
        {"an address typed into the full picker keeps the separator typed after it",
         [](Account&, Json::Value& setting) {
             for (size_t i = 0; i < limits::kAlternateHosts; ++i)
                 setting["alternateHosts"].append(Email(i));
         },
         [](HWND window, Seen&) {
             TypeIntoPicker(window, "extra@example.com;");
             EXPECT_EQ(limits::kAlternateHosts, Elements(window).size());
             Picker(window)->Remove(Elements(window)[7]);
             TypeIntoPicker(window, "not an address;");
             EXPECT_EQ(std::wstring(L"not an address;"), std::wstring(Picker(window)->GetEdit()->GetText().GetData()))
                 << "the address is taken; what stays typed keeps its separator";
             TypeIntoPicker(window, "late@example.com");
             EXPECT_EQ(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"addresslate"))
                 << NoteText(window, kContinueNoteName);
             EXPECT_NE(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"\u201Cnot an address\u201D"))
                 << NoteText(window, kContinueNoteName);
             Picker(window)->GetEdit()->SetText(L"");
         },
         [](const Outcome& o) {
             EXPECT_EQ(limits::kAlternateHosts, o.sent["alternateHosts"].size());
             EXPECT_EQ(1u, o.seen.hosts.count("extra@example.com"));
         }},
        {"typed text holding a chosen address within another keeps the other whole",
         [](Account&, Json::Value&) {},
         [](HWND window, Seen&) {
             TypeIntoPicker(window, "not an address;a@example.com;xa@example.com;");
             EXPECT_EQ(std::wstring(L"not an address;"), std::wstring(Picker(window)->GetEdit()->GetText().GetData()));
             ASSERT_EQ(2u, Elements(window).size());
             EXPECT_EQ(CMyString(L"xa@example.com"), Elements(window)[1]->GetEmail());
             Picker(window)->GetEdit()->SetText(L"");
         },
         [](const Outcome& o) { EXPECT_EQ(2u, o.sent["alternateHosts"].size()); }},
        {"default join domains the window's pattern refuses, with signed-in users on",
         [](Account& account, Json::Value& setting) {
             account.joinDomains = "eng.corp.example.com";
             SetAccountBit(account, options_testing::bits::kSignedInUsersDefault, true);
             setting = Json::Value();
         },
         [](HWND window, Seen&) {
             EXPECT_TRUE(ContinueEnabled(window)) << NoteText(window, kContinueNoteName);
             Retype(window, L"edit_siuwsd", L"eng.corp.example.com;x");
             EXPECT_FALSE(ContinueEnabled(window));
             EXPECT_NE(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"join domains"));
             Retype(window, L"edit_siuwsd", L"eng.corp.example.com");
             EXPECT_TRUE(ContinueEnabled(window)) << "as it came";
         },
         [](const Outcome& o) { EXPECT_EQ("eng.corp.example.com", o.sent["restrictJoinDomains"].asString()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Account account = BaseAccount();
        Json::Value setting(Json::objectValue);
        c.make(account, setting);
        const Outcome outcome = CommitAndFetchBack(account, setting.isNull() ? nullptr : &setting, c.user);
        EXPECT_EQ("", Broken(outcome));
        c.expect(outcome);
    }
}

// The people picker full, addresses typed past its room, hosts removed: what the window shows typed is
// sent, or Continue is off and names what would be left.
TEST_F(OptionsRoundTripTest, WhatIsTypedIsSentOrHoldsContinueOff)
{
    CCapabilitiesScope capabilities(kEveryGate);
    struct Step
    {
        const char* typed; // null: the picker's first host removed
    };
    struct Case
    {
        const char* name;
        size_t blankOrRepeated; // of the 300 held hosts, this many blank or repeated
        std::vector<Step> steps;
        const char* leftOut;    // the address Continue names as left out; null: Continue goes through
    };
    const char* const two = "a@example.com;b@example.com;";
    const Case cases[] = {
        {"two typed into the full picker, one host removed", 0, {{two}, {nullptr}}, "b@example.com"},
        {"one typed, one host removed", 0, {{"a@example.com;"}, {nullptr}}, nullptr},
        {"two typed, two hosts removed", 0, {{two}, {nullptr}, {nullptr}}, nullptr},
        {"typed, a host removed, typed again", 0, {{"a@example.com;"}, {nullptr}, {"b@example.com;"}},
         "b@example.com"},
        {"the last address without a separator", 0, {{"a@example.com;b@example.com"}, {nullptr}}, "b@example.com"},
        {"blank and repeated held hosts take room: two typed, one removed", 2, {{two}, {nullptr}}, "b@example.com"},
        {"blank and repeated held hosts take room: two typed, two removed", 2, {{two}, {nullptr}, {nullptr}}, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Json::Value setting(Json::objectValue);
        for (size_t i = 0; i < limits::kAlternateHosts; ++i)
            setting["alternateHosts"].append(Email(i));
        // At the end, so that removing the first hosts takes no repeat with them.
        for (size_t i = 0; i < c.blankOrRepeated; ++i)
            setting["alternateHosts"][static_cast<Json::ArrayIndex>(limits::kAlternateHosts - 1 - i)] =
                i % 2 ? Email(10) : "";
        const Outcome outcome = CommitAndFetchBack(BaseAccount(), &setting, [&c](HWND window, Seen&) {
            for (const Step& step : c.steps)
            {
                if (step.typed)
                    TypeIntoPicker(window, step.typed);
                else
                    Picker(window)->Remove(Elements(window)[0]);
            }
        });
        EXPECT_EQ("", Broken(outcome));
        if (c.leftOut)
        {
            EXPECT_FALSE(outcome.seen.continued) << "Continue is on while an address would be left out";
            const std::wstring named = L"\u201C" + std::wstring(Utf8Text(c.leftOut).GetString()) + L"\u201D";
            EXPECT_NE(std::wstring::npos, outcome.seen.continueNote.find(named))
                << CMyString(outcome.seen.continueNote.c_str()).ToUtf8();
            continue;
        }
        ASSERT_TRUE(outcome.seen.continued) << CMyString(outcome.seen.continueNote.c_str()).ToUtf8();
        std::set<std::string> sent;
        for (const Json::Value& host : outcome.sent["alternateHosts"])
            sent.insert(host.asString());
        EXPECT_EQ(1u, sent.count("a@example.com"));
        EXPECT_EQ(c.steps.front().typed == std::string(two) ? 1u : 0u, sent.count("b@example.com"));
        EXPECT_EQ(limits::kAlternateHosts, outcome.sent["alternateHosts"].size());
    }
}

// A saved suggestion longer than an address may be, chosen: marked, and Continue says why.
TEST_F(OptionsRoundTripTest, AChosenSuggestionTheMeetingWillNotTakeIsMarked)
{
    CCapabilitiesScope capabilities(kEveryGate);
    const std::string longHost = Email(7, limits::kEmail + 1);
    CMyString saved;
    saved.FromUtf8(("[{\"displayName\":\"Too long\",\"email\":\"" + longHost + "\"}]").c_str());
    ASSERT_TRUE(saved.WriteToFile(data.Path(L"alternateHosts.json").c_str()));
    Json::Value setting(Json::objectValue);
    const Outcome outcome = CommitAndFetchBack(BaseAccount(), &setting, [&](HWND window, Seen&) {
        ChooseSuggestion(window, "host7.");
        ASSERT_EQ(1u, Elements(window).size()) << "chosen";
        EXPECT_TRUE(Elements(window)[0]->IsMarkedRefused());
        EXPECT_FALSE(ContinueEnabled(window));
        EXPECT_NE(std::wstring::npos, NoteText(window, kContinueNoteName).find(L"remove")) << "and how to go on";
    });
    EXPECT_FALSE(outcome.seen.continued);
    EXPECT_EQ("", Broken(outcome));
    EXPECT_EQ("6 4", outcome.operations) << "nothing sent";
}

// Options that would lose the meeting's fields are not sent unseen: a commit without the window is
// refused and says why; the add-in's button shows the window even when the user chose not to see it.
TEST_F(OptionsRoundTripTest, OptionsThatLeaveSomethingOutAreSentOnlyAfterTheWindow)
{
    CCapabilitiesScope capabilities(kEveryGate);
    const Json::Value setting = KeptFields(100);
    StartClient(ClientScript(FieldsAccount(10), &setting));
    CComPtr<IKivoScheduler> silent = NewScheduler(KeyInfo(L"81000000777"), Appointment(L"Moved", 30));
    EXPECT_EQ(E_FAIL, silent->Commit(0, NOT_SHOW_SETTING));
    EXPECT_EQ("6 4", ReceivedOperations(client)) << "nothing sent";
    EXPECT_NE(std::wstring::npos, ActionError(silent).find(L"tracking fields")) << ActionError(silent);
    EXPECT_NE(std::wstring::npos, ActionError(silent).find(L"meeting options")) << ActionError(silent);

    showSetting.Set(0);
    Seen seen;
    windows.Then(kOptionsWindowClass, [&](HWND window) { ContinueOrCancel(window, seen); });
    CComPtr<IKivoScheduler> button = NewScheduler(KeyInfo(L"81000000777"), Appointment(L"Moved", 30));
    EXPECT_EQ(S_OK, button->Commit(0, SHOW_SETTING_AS_NEEDED));
    EXPECT_EQ(1u, OptionsShown());
    EXPECT_FALSE(seen.leftOutNote.empty());
    EXPECT_EQ(limits::kMeetingTrackingFields, LastCommittedSetting()["trackingFields"].size());
}

// --- The same over generated cases ---------------------------------------------------------------------

// One thing the user does in the window; a and b choose among what the window shows at that moment.
struct Action
{
    enum Kind
    {
        ToggleBox,
        ChooseAudio,
        RetypeDomains,
        RetypeAudioText,
        TypeHost,
        ChooseHost,
        RemoveHost,
        ChooseCountries,
        TrackingText,
        TrackingItem,
        TypePassword,
        KindCount
    } kind;
    unsigned a;
    unsigned b;
};

const char* const kActionNames[] = {"toggle a box",   "choose audio",  "retype domains",   "retype audio text",
                                    "type a host",    "choose a host", "remove a host",    "choose countries",
                                    "type a value",   "choose a value", "type a password"};
static_assert(std::size(kActionNames) == Action::KindCount, "a name for every action");

// Besides the steps, the situations of the rules the generated meetings are made to reach.
constexpr char kTypedIntoFullPicker[] = "type a host into a full picker";
constexpr char kHeldHostNotShown[] = "hold a blank or repeated host";
constexpr char kAudioNoLongerAllowed[] = "hold 3rd-party audio the account no longer allows";
constexpr char kTypedPastRoom[] = "type more addresses than the picker has room for";
constexpr char kRemovedWhileTyped[] = "remove a host while addresses wait typed";

std::vector<std::string> GeneratedKinds()
{
    std::vector<std::string> kinds(std::begin(kActionNames), std::end(kActionNames));
    kinds.insert(kinds.end(), {kTypedIntoFullPicker, kHeldHostNotShown, kAudioNoLongerAllowed, kTypedPastRoom,
                               kRemovedWhileTyped});
    return kinds;
}

struct RoundTripCase
{
    Account account = BaseAccount();
    bool existing = true;
    Json::Value setting = Json::Value(Json::objectValue);
    std::vector<Action> actions;
};

using testing_support::GeneratedSize;
using testing_support::GeneratedText;

bool IsBlankHost(const std::string& host)
{
    CMyString visible = Utf8Text(host);
    visible.TrimSpaces();
    return visible.IsEmpty();
}

// The held hosts the picker shows: each that is more than blanks, once.
size_t ShownHeldHosts(const Json::Value& hosts)
{
    std::set<std::string> shown;
    for (const Json::Value& host : hosts)
    {
        if (!IsBlankHost(host.asString()))
            shown.insert(host.asString());
    }
    return shown.size();
}

bool HoldsUnshownHost(const RoundTripCase& c)
{
    return c.existing && ShownHeldHosts(c.setting["alternateHosts"]) != c.setting["alternateHosts"].size();
}

bool HoldsAudioNoLongerAllowed(const RoundTripCase& c)
{
    return c.existing && c.setting["audioOption"].asInt() == kAudioThirdParty &&
           !c.account.config["enableThirdPartyAudio"].asBool();
}

// What the window offers the user as the steps go by: the elements there are at least (the held ones
// shown, less those removed), and whether a host was typed or chosen yet.
struct StepState
{
    size_t removableHosts = 0;
    bool typedHost = false;
    bool chosenHost = false;

    explicit StepState(const RoundTripCase& c)
        : removableHosts(c.existing ? ShownHeldHosts(c.setting["alternateHosts"]) : 0)
    {
    }

    void After(Action::Kind kind)
    {
        removableHosts -= kind == Action::RemoveHost ? 1 : 0;
        typedHost = typedHost || kind == Action::TypeHost;
        chosenHost = chosenHost || kind == Action::ChooseHost;
    }
};

// The kinds of step the window offers this case's user now: each generated step can be applied, and one
// that then cannot fails the case.
std::vector<Action::Kind> OfferedKinds(const RoundTripCase& c, const StepState& state)
{
    std::vector<Action::Kind> kinds = {Action::ToggleBox, Action::ChooseAudio, Action::TypeHost, Action::TypePassword};
    if (c.account.wordA & options_testing::Bit(options_testing::bits::kRestrictJoinDomains))
        kinds.push_back(Action::RetypeDomains);
    if (c.account.config["enableThirdPartyAudio"].asBool())
        kinds.push_back(Action::RetypeAudioText);
    // The suggestions answer the whole typed text: a person is chosen before anything is typed.
    if (!state.typedHost && !state.chosenHost)
        kinds.push_back(Action::ChooseHost);
    if (state.removableHosts > 0)
        kinds.push_back(Action::RemoveHost);
    if (c.account.config["availableDialinCountry"]["allCountries"].size() >= 2)
        kinds.push_back(Action::ChooseCountries);
    if (!c.account.trackingFields.empty())
        kinds.push_back(Action::TrackingText);
    for (const AccountField& field : c.account.trackingFields)
    {
        if (!field.values.empty())
        {
            kinds.push_back(Action::TrackingItem);
            break;
        }
    }
    return kinds;
}

// Whether every step of the case is one the window offers when it comes: what the generator makes, and
// what a smaller case must stay to be tried.
bool StepsOffered(const RoundTripCase& c)
{
    StepState state(c);
    for (const Action& action : c.actions)
    {
        const std::vector<Action::Kind> kinds = OfferedKinds(c, state);
        if (std::find(kinds.begin(), kinds.end(), action.kind) == kinds.end())
            return false;
        state.After(action.kind);
    }
    return true;
}

void GenerateActions(std::mt19937& random, RoundTripCase& c)
{
    StepState state(c);
    const size_t count = 1 + random() % 8;
    for (size_t i = 0; i < count; ++i)
    {
        const std::vector<Action::Kind> kinds = OfferedKinds(c, state);
        const Action action{kinds[random() % kinds.size()], static_cast<unsigned>(random()),
                            static_cast<unsigned>(random())};
        state.After(action.kind);
        c.actions.push_back(action);
    }
    // A picker the held hosts fill is typed into before anything else: nobody is chosen from the
    // suggestions after that.
    const Json::Value& hosts = c.setting["alternateHosts"];
    const size_t shown = c.existing ? ShownHeldHosts(hosts) : 0;
    const size_t unshown = c.existing ? hosts.size() - shown : 0;
    if (shown > 0 && shown + unshown == limits::kAlternateHosts)
    {
        c.actions.erase(std::remove_if(c.actions.begin(), c.actions.end(),
                                       [](const Action& action) { return action.kind == Action::ChooseHost; }),
                        c.actions.end());
        c.actions.insert(c.actions.begin(), Action{Action::TypeHost, static_cast<unsigned>(random()), 0});
        // Now and then several addresses at once, and a host or two removed after them, anywhere.
        if (random() % 2)
            c.actions.front().b = 4 + random() % 4;
        for (unsigned removals = random() % 3; removals > 0 && state.removableHosts > 0; --removals)
        {
            const size_t at = 1 + random() % c.actions.size();
            c.actions.insert(c.actions.begin() + static_cast<long>(at),
                             Action{Action::RemoveHost, static_cast<unsigned>(random()), 0});
            --state.removableHosts;
        }
    }
}

Json::Value GeneratedHosts(std::mt19937& random)
{
    Json::Value hosts(Json::arrayValue);
    // A picker the held hosts fill more often than the sizes alone would give it.
    const size_t count = random() % 3 == 0 ? limits::kAlternateHosts : GeneratedSize(random, limits::kAlternateHosts);
    const bool unshown = random() % 3 == 0;
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned kind = unshown ? random() % 12 : 2 + random() % 10;
        if (kind == 0)
            hosts.append(i % 2 ? "" : "  ");
        else if (kind == 1 && i > 0)
            hosts.append(hosts[static_cast<Json::ArrayIndex>(random() % i)]);
        else
            hosts.append(random() % 20 == 0 ? "held host " + std::to_string(i) : Email(i));
    }
    return hosts;
}

RoundTripCase GenerateCase(std::mt19937& random)
{
    RoundTripCase c;
    const size_t accountFields = GeneratedSize(random, limits::kTrackingFields);
    for (size_t i = 0; i < accountFields; ++i)
    {
        AccountField field;
        // Now and then an id the account gives twice.
        field.id = i > 0 && random() % 8 == 0 ? c.account.trackingFields.back().id : "a" + std::to_string(i);
        field.label = GeneratedText(random, 1 + random() % 12);
        field.values = random() % 4 ? "One^^^Two^^^" + GeneratedText(random, random() % 8) : "";
        field.value = random() % 3 == 0 ? GeneratedText(random, random() % 20) : "";
        field.required = random() % 4 == 0;
        if (field.required && field.value.empty())
            field.value = "set";
        c.account.trackingFields.push_back(field);
    }
    static const char* const domains[] = {"", "example.com", "eng.corp.example.com", "a.example.com;b.example.org"};
    c.account.joinDomains = domains[random() % std::size(domains)];
    SetAccountBit(c.account, options_testing::bits::kRestrictJoinDomains, random() % 4 != 0);
    SetAccountBit(c.account, options_testing::bits::kSignedInUsersDefault, random() % 2 == 0);
    c.account.config["enableThirdPartyAudio"] = random() % 2 == 0;
    c.account.config["thirdPartyAudio"] = GeneratedText(random, random() % 30);
    const size_t offered = GeneratedSize(random, limits::kDialinCountries);
    Json::Value& countries = c.account.config["availableDialinCountry"];
    countries["hash"] = "h" + std::to_string(random() % 100);
    for (size_t i = 0; i < offered; ++i)
        countries["allCountries"].append(CountryCode(i));
    countries["selectedCountries"].append(offered ? CountryCode(0) : std::string("US"));

    c.existing = random() % 5 != 0;
    if (c.existing)
    {
        Json::Value& s = c.setting;
        s["enableJBH"] = random() % 2 == 0;
        s["enableHostVideo"] = random() % 2 == 0;
        s["muteOnEntry"] = random() % 2 == 0;
        // 3rd-party audio more often than the others: against accounts that do and do not allow it.
        s["audioOption"] = static_cast<int>(std::min(3u, static_cast<unsigned>(random() % 5)));
        if (random() % 2)
            s["thirdPartyAudio"] = GeneratedText(random, random() % 40);
        if (random() % 2)
            s["meetingPassword"] = GeneratedText(random, 1 + random() % limits::kPassword);
        s["isSignedInUsersMeetingOn"] = random() % 2 == 0;
        s["restrictJoinDomains"] = domains[random() % std::size(domains)];
        const size_t room = limits::kMeetingTrackingFields;
        const size_t fields = std::min(room, GeneratedSize(random, room));
        for (size_t i = 0; i < fields; ++i)
        {
            Json::Value field(Json::objectValue);
            const bool accounts = !c.account.trackingFields.empty() && random() % 3 == 0;
            field["id"] = accounts ? c.account.trackingFields[random() % c.account.trackingFields.size()].id : "m" + std::to_string(i);
            field["mtValue"] = GeneratedText(random, random() % 30);
            field["trackingField"] = GeneratedText(random, random() % 10);
            field["required"] = random() % 2 == 0;
            s["trackingFields"].append(field);
        }
        const Json::Value hosts = GeneratedHosts(random);
        if (!hosts.empty())
            s["alternateHosts"] = hosts;
        // Now and then a chosen country the account does not offer.
        const Json::Value chosen = options_testing::GeneratedDialinChoice(
            random, countries["hash"].asString(),
            [&random](size_t i) { return random() % 10 == 0 ? "Z" + std::to_string(i) : CountryCode(i); });
        if (!chosen.isNull())
            s["availableDialinCountry"] = chosen;
    }
    GenerateActions(random, c);
    return c;
}

const wchar_t* const kBoxes[] = {L"chk_joinbeforehost", L"chk_muteuponentry", L"chk_signedinuser", L"chk_auto_record",
                                 L"chk_password"};
const wchar_t* const kAudioOptions[] = {L"radiobtn_audio_telephony", L"radiobtn_audio_voip", L"radiobtn_audio_both",
                                        L"radiobtn_audio_3rd"};

// The named options the window shows enabled now.
std::vector<UiKit::COptionUI*> ShownOptions(HWND window, const std::vector<const wchar_t*>& names)
{
    std::vector<UiKit::COptionUI*> options;
    for (const wchar_t* name : names)
    {
        auto* option = Named<UiKit::COptionUI>(window, name);
        if (IsShownAndEnabled(option))
            options.push_back(option);
    }
    return options;
}

// Addresses no other step types: a few, or (b % 8 == 7) some twenty to thirty-five at once.
std::string DistinctAddresses(const Action& action)
{
    const unsigned count = action.b % 8 == 7 ? 20 + action.a % 16 : 1 + action.a % 3;
    std::string text;
    for (unsigned i = 0; i < count; ++i)
        text += "t" + std::to_string(action.a % 1000000) + "-" + std::to_string(i) + "@example.com;";
    return text;
}

size_t TypedAddressCount(const std::string& text)
{
    std::vector<CMyString> pieces;
    Utf8Text(text).Split(L";", pieces);
    return static_cast<size_t>(
        std::count_if(pieces.begin(), pieces.end(), [](CMyString piece) {
            piece.TrimSpaces();
            return piece.IsValidEmail();
        }));
}

std::string TypeHostStep(HWND window, const Action& action, testing_support::ActionTally& tally)
{
    CBuddySelectBoxUI* picker = Picker(window);
    if (!picker || !picker->IsVisible())
        return "the people picker is not shown";
    static const char* const typed[] = {"new@example.com;", "not an address;", "late@example.com"};
    const unsigned variant = action.b % 8;
    const std::string text = variant >= 4  ? DistinctAddresses(action)
                             : variant == 3 ? Email(900, limits::kEmail + 1) + ";"
                                            : typed[variant];
    if (picker->IsFull())
        tally.Applied(kTypedIntoFullPicker);
    if (TypedAddressCount(text) > picker->GetRoom())
        tally.Applied(kTypedPastRoom);
    TypeIntoPicker(window, text);
    // What stays typed keeps the separator the user typed after it.
    const std::wstring left = picker->GetEdit()->GetText().GetData();
    if (text.back() == ';' && !left.empty() && left.back() != L';')
        return "the separator typed after \"" + text + "\" was lost: the edit holds \"" + CMyString(left.c_str()).ToUtf8() + "\"";
    return "";
}

std::string ChooseHostStep(HWND window)
{
    CBuddySelectBoxUI* picker = Picker(window);
    if (!picker || !picker->IsVisible())
        return "the people picker is not shown";
    // A full picker offers nobody: the user makes room first.
    if (picker->IsFull() && !Elements(window).empty())
        picker->Remove(Elements(window).back());
    ChooseSuggestion(window, "ann");
    for (CBuddySelectBoxElementUI* element : Elements(window))
    {
        if (element->GetEmail() == CMyString(L"ann@example.com"))
            return "";
    }
    return "choosing the suggestion for \"ann\" added nobody";
}

std::string ChooseCountriesStep(HWND window, const Action& action, Seen& seen)
{
    HWND picker = OpenCountryPicker(window);
    // The countries are offered with telephone audio: the user picks it first.
    if (!picker)
    {
        const std::vector<UiKit::COptionUI*> telephone =
            ShownOptions(window, {L"radiobtn_audio_both", L"radiobtn_audio_telephony"});
        if (!telephone.empty())
            telephone.front()->Selected(true);
        picker = OpenCountryPicker(window);
    }
    if (!picker)
        return "the country picker does not open";
    const std::vector<CSelectCountryItem*> rows = CountryRows(picker);
    if (rows.empty())
    {
        CountriesDone(picker);
        return "the country picker shows no country";
    }
    for (unsigned i = 0; i < 1 + action.b % 400; ++i)
        ClickCountry(rows[(action.a + i * 7) % rows.size()]);
    seen.countriesChosen = true;
    seen.countries.clear();
    for (const CMyString& code : CheckedCountries(picker))
        seen.countries.insert(code.ToUtf8());
    CountriesDone(picker);
    return "";
}

std::string TrackingStep(HWND window, const Action& action, Seen& seen)
{
    const std::vector<HWND> combos = TrackingCombos(window);
    std::vector<size_t> rows;
    for (size_t i = 0; i < combos.size(); ++i)
    {
        const bool offersItems = ::SendMessageW(combos[i], CB_GETCOUNT, 0, 0) > 0;
        if (action.kind == Action::TrackingText || offersItems)
            rows.push_back(i);
    }
    if (rows.empty())
        return action.kind == Action::TrackingText ? "no tracking row is shown" : "no tracking row offers a value";
    const size_t row = rows[action.a % rows.size()];
    if (action.kind == Action::TrackingText)
    {
        TypeTrackingValue(window, combos[row], action.b % 2 ? L"typed" : L"");
    }
    else
    {
        const LRESULT items = ::SendMessageW(combos[row], CB_GETCOUNT, 0, 0);
        ChooseTrackingValue(window, combos[row], static_cast<int>(action.b % static_cast<unsigned>(items)));
    }
    seen.changedRows.insert(row);
    return "";
}

std::string TypePasswordStep(HWND window, const Action& action, Seen& seen)
{
    // Across the edit's limit of 10 with a character outside the basic plane, at it, and short.
    static const wchar_t* const typed[] = {L"123456789\U0001F600", L"12345678\U0001F600",
                                           L"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
                                           L"\u00E9t\u00E9 \U00020BB7"};
    if (!Reveal(window, L"edit_pwd", L"chk_password"))
        return "the password edit is not enabled";
    TypePassword(window, typed[action.b % std::size(typed)]);
    seen.passwordTyped = true;
    return "";
}

// Applies the step as the user would; why it could not be, or nothing when it was.
std::string Perform(HWND window, const Action& action, Seen& seen, testing_support::ActionTally& tally)
{
    switch (action.kind)
    {
    case Action::ToggleBox: {
        const std::vector<UiKit::COptionUI*> boxes = ShownOptions(window, {std::begin(kBoxes), std::end(kBoxes)});
        if (boxes.empty())
            return "no box is shown";
        UiKit::COptionUI* box = boxes[action.a % boxes.size()];
        box->Selected(!box->IsSelected());
        return "";
    }
    case Action::ChooseAudio: {
        const std::vector<UiKit::COptionUI*> options =
            ShownOptions(window, {std::begin(kAudioOptions), std::end(kAudioOptions)});
        if (options.empty())
            return "no audio option is shown";
        options[action.a % options.size()]->Selected(true);
        return "";
    }
    case Action::RetypeDomains: {
        static const wchar_t* const domains[] = {L"example.com", L"eng.corp.example.com", L"bad domain", L""};
        if (!Reveal(window, L"edit_siuwsd", L"chk_signedinuser"))
            return "the join domains edit is not shown";
        Retype(window, L"edit_siuwsd", domains[action.b % 4]);
        return "";
    }
    case Action::RetypeAudioText:
        if (!Reveal(window, L"edit_3rdPartyAudio", L"radiobtn_audio_3rd"))
            return "the 3rd-party audio edit is not shown";
        Retype(window, L"edit_3rdPartyAudio", action.b % 3 ? L"Dial +1 555 0100" : L"");
        return "";
    case Action::TypeHost:
        return TypeHostStep(window, action, tally);
    case Action::ChooseHost:
        return ChooseHostStep(window);
    case Action::RemoveHost: {
        const std::vector<CBuddySelectBoxElementUI*> elements = Elements(window);
        if (elements.empty())
            return "the people picker shows nobody to remove";
        CMyString typed(Picker(window)->GetEdit()->GetText().GetData());
        typed.TrimSpaces();
        if (!typed.IsEmpty())
            tally.Applied(kRemovedWhileTyped);
        Picker(window)->Remove(elements[action.a % elements.size()]);
        return "";
    }
    case Action::ChooseCountries:
        return ChooseCountriesStep(window, action, seen);
    case Action::TrackingText:
    case Action::TrackingItem:
        return TrackingStep(window, action, seen);
    case Action::TypePassword:
        return TypePasswordStep(window, action, seen);
    default:
        return "an action of no kind";
    }
}

// The case's steps in order, each counted once applied; the first that cannot be applied ends them.
void PerformAll(HWND window, const RoundTripCase& c, Seen& seen, testing_support::ActionTally& tally)
{
    for (size_t i = 0; i < c.actions.size(); ++i)
    {
        const Action& action = c.actions[i];
        const std::string why = Perform(window, action, seen, tally);
        if (!why.empty())
        {
            seen.unapplied = "step " + std::to_string(i + 1) + " (" + kActionNames[action.kind] + "): " + why;
            return;
        }
        tally.Applied(kActionNames[action.kind]);
    }
}

std::string DescribeCase(const RoundTripCase& c)
{
    std::ostringstream text;
    text << "  account: " << c.account.trackingFields.size() << " tracking fields, join domains \"" << c.account.joinDomains
         << "\", options word " << c.account.wordA
         << ", 3rd-party audio " << TextOf(c.account.config["enableThirdPartyAudio"]) << ", "
         << c.account.config["availableDialinCountry"]["allCountries"].size() << " countries offered\n";
    if (c.existing)
    {
        Json::Value others = c.setting;
        for (const char* list : {"trackingFields", "alternateHosts"})
            others.removeMember(list);
        const Json::Value& hosts = c.setting["alternateHosts"];
        text << "  meeting: " << c.setting["trackingFields"].size() << " tracking fields, " << hosts.size()
             << " alternative hosts (" << hosts.size() - ShownHeldHosts(hosts) << " blank or repeated), and "
             << TextOf(others).substr(0, 1200) << "\n";
    }
    else
    {
        text << "  a new meeting\n";
    }
    text << "  actions:";
    for (const Action& action : c.actions)
        text << " (" << kActionNames[action.kind] << " " << action.a << " " << action.b << ")";
    return text.str();
}

std::vector<RoundTripCase> SmallerCases(const RoundTripCase& c)
{
    std::vector<RoundTripCase> smaller;
    for (size_t i = 0; i < c.actions.size(); ++i)
    {
        RoundTripCase without = c;
        without.actions.erase(without.actions.begin() + static_cast<long>(i));
        smaller.push_back(without);
    }
    for (const char* list : {"trackingFields", "alternateHosts"})
    {
        const Json::Value& entries = c.setting[list];
        if (entries.size() > 0)
        {
            RoundTripCase half = c;
            half.setting[list] = Json::Value(Json::arrayValue);
            for (Json::ArrayIndex i = 0; i < entries.size() / 2; ++i)
                half.setting[list].append(entries[i]);
            smaller.push_back(half);
        }
    }
    if (!c.account.trackingFields.empty())
    {
        RoundTripCase half = c;
        half.account.trackingFields.resize(c.account.trackingFields.size() / 2);
        smaller.push_back(half);
    }
    const Json::Value& offered = c.account.config["availableDialinCountry"]["allCountries"];
    if (offered.size() > 1)
    {
        RoundTripCase half = c;
        Json::Value& all = half.account.config["availableDialinCountry"]["allCountries"];
        all = Json::Value(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < offered.size() / 2; ++i)
            all.append(offered[i]);
        smaller.push_back(half);
    }
    // A smaller case whose steps the window would not offer would fail for that alone.
    smaller.erase(std::remove_if(smaller.begin(), smaller.end(), [](const RoundTripCase& s) { return !StepsOffered(s); }),
                  smaller.end());
    return smaller;
}

// The meeting's tracking fields the account does not define go back as they came, in their order, as
// many as there is room for; when some are left out, the window said so.
std::string KeptFieldsBroken(const RoundTripCase& c, const OptionsRoundTripTest::Outcome& outcome)
{
    if (!outcome.seen.continued || c.account.trackingFields.empty())
        return "";
    std::vector<std::string> kept;
    std::map<std::string, size_t> ofId;
    for (const AccountField& field : c.account.trackingFields)
        ++ofId[field.id];
    for (const Json::Value& entry : c.setting["trackingFields"])
    {
        const std::string id = entry["id"].asString();
        if (ofId[id] > 0)
            --ofId[id];
        else
            kept.push_back(id);
    }
    const Json::Value& sent = outcome.sent["trackingFields"];
    const size_t room = limits::kMeetingTrackingFields - c.account.trackingFields.size();
    const size_t expected = std::min(room, kept.size());
    if (sent.size() != c.account.trackingFields.size() + expected)
        return "sent " + std::to_string(sent.size()) + " tracking fields, not the account's " +
               std::to_string(c.account.trackingFields.size()) + " and " + std::to_string(expected) + " kept";
    for (size_t i = 0; i < expected; ++i)
    {
        if (sent[static_cast<Json::ArrayIndex>(c.account.trackingFields.size() + i)]["id"].asString() != kept[i])
            return "a kept tracking field went back out of its place";
    }
    if ((expected < kept.size()) == outcome.seen.leftOutNote.empty())
        return expected < kept.size() ? "tracking fields were left out and nothing said so"
                                      : "the window said fields are left out, and none were";
    return "";
}

// Generated accounts, meetings and user steps through the window and back: what is sent comes back, and
// what the window showed is what it sent. Every generated step is applied or fails its case; the run
// says how many of each kind it applied and fails for a kind it never applied.
TEST_F(OptionsRoundTripTest, WhatIsSentComesBackForGeneratedMeetingsAndActions)
{
    CCapabilitiesScope capabilities(kEveryGate);
    testing_support::CheckTalliedProperty<RoundTripCase>(
        {"what is sent comes back", 50001u, 12, 24}, GeneratedKinds(), &GenerateCase, &SmallerCases,
        [this](const RoundTripCase& c, testing_support::ActionTally& tally, std::string& why) {
            if (HoldsUnshownHost(c))
                tally.Applied(kHeldHostNotShown);
            if (HoldsAudioNoLongerAllowed(c))
                tally.Applied(kAudioNoLongerAllowed);
            const Outcome outcome = CommitAndFetchBack(
                c.account, c.existing ? &c.setting : nullptr,
                [&c, &tally](HWND window, Seen& seen) { PerformAll(window, c, seen, tally); });
            why = Broken(outcome);
            if (why.empty())
                why = KeptFieldsBroken(c, outcome);
            return why.empty();
        },
        &DescribeCase);
}

} // namespace
