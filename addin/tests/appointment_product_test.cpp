// The product object of one appointment, advised with a recording appointment service and driving
// a recording online-meeting scheduler: which buttons show by the appointment's status, the
// delegate flag and the user's personal audio conferences; what the buttons, saves, deletions and
// pre-commands do and how they move the status; how control identifiers are read.
#include "addin/tests/AddinTestSupport.h"
#include "addin/tests/AppointmentTestSupport.h"
#include "addin/tests/GlobalStateTestSupport.h"

#include "addin/appointment/KivoAppt.h"
#include "addin/core/AddinState.h"
#include "testing/MessageBoxRecorder.h"

namespace
{
using namespace addin_tests;
using testing_support::CMessageBoxRecorder;

// Checks the product object against a recording appointment service and the scheduler that
// advising creates, with the user's conferences and bosses written into the configuration
// beforehand. Every test calls SetConfiguration before Advise, since the delegate flag and the
// conference buttons follow the configuration read at that point. Advise wires the product to the
// fixture's addin state and service, then keeps the newest recorded scheduler. TakeOperations
// hands back that scheduler's log and clears it, so each check sees only the calls since the
// previous one. Visibility reads the keys below, in order, as one '0'/'1' string: "1100101" means
// Group, Add, pac1 and PAC show while Setting, Cancel and pac2 do not.
const char* const kKeys[] = {"Group", "Add", "Setting", "Cancel", "pac1", "pac2", "PAC"};

class ProductTest : public testing::Test
{
protected:
    // The configuration is written empty before Init, and each test overwrites it before advising.
    // A failed ASSERT_TRUE on the folder ends SetUp, so no test body runs without a ready folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.IsReady());
        SetConfiguration({}, {});
        m_addinState.Init(m_folder.Module());
        m_service = CRecordingAppointmentService::Make();
        m_service->subject = L"Review";
        m_service->location = L"Room 5";
    }
    // m_adviser keeps its pointer after a test's own UnAdvise, so in the looping tests the last
    // product is un-advised a second time here.
    void TearDown() override
    {
        if (m_adviser)
            m_adviser->UnAdvise();
    }

    // The user's conferences (named after their dial-in lines "<name>, 100#") and the users the
    // user schedules for.
    static void SetConfiguration(const std::vector<std::string>& conferences,
                                 const std::vector<std::string>& bosses)
    {
        std::vector<Conference> list;
        // Conferences keep the given order; the tests below show the first name is the one pac1
        // and pacDefault put in, and the second the one for pac2.
        for (const std::string& name : conferences)
            list.push_back({name, "<p>" + name + "</p>", {name}, 100});
        g_proxyRecord.config = UserConfigText(ProfileWithBosses(bosses), ConferencesText(list));
        // The delegate flag is taken from the configuration last read.
        if (CAddinState* addinState = CAddinState::Instance())
            addinState->ReadUserProfile();
    }

    // A product object advised with the recording service.
    void Advise()
    {
        CComObject<CKivoAppt>* made = nullptr;
        ASSERT_EQ(S_OK, CComObject<CKivoAppt>::CreateInstance(&made));
        m_product = made;
        // The addin state is set before Advise, because advising reads the owner once and settles
        // the delegate flag that the tests then read through IsDelegateOrganizer.
        made->SetAddinState(&m_addinState);
        ASSERT_EQ(S_OK, made->QueryInterface(IID_ICustCtrl, reinterpret_cast<void**>(&m_control)));
        ASSERT_EQ(S_OK, made->QueryInterface(IID_ICustAppt, reinterpret_cast<void**>(&m_appt)));
        ASSERT_EQ(S_OK, made->QueryInterface(IID_ICustAdviser, reinterpret_cast<void**>(&m_adviser)));
        ASSERT_EQ(S_OK, m_adviser->Advise(m_service->Interface()));
        // Only the newest recorded scheduler is watched; it stays null when none has been
        // recorded, as when the scheduler factory returns E_NOTIMPL.
        m_scheduler = g_schedulers.empty() ? nullptr : g_schedulers.back().p;
    }

    bool Visible(const wchar_t* controlId)
    {
        VARIANT_BOOL visible = VARIANT_FALSE;
        EXPECT_EQ(S_OK, m_control->OnGetVisible(CComBSTR(controlId), &visible)) << controlId;
        return visible != VARIANT_FALSE;
    }
    // The visibility of the controls kKeys as '0' and '1'.
    std::string Visibility()
    {
        std::string bits;
        for (const char* key : kKeys)
            bits += Visible((L"ovAppnt_" + std::wstring(key, key + strlen(key))).c_str()) ? '1' : '0';
        return bits;
    }
    void Press(const wchar_t* controlId) { EXPECT_EQ(S_OK, m_control->OnDefaultAction(CComBSTR(controlId))); }
    std::vector<std::wstring> TakeOperations()
    {
        // calls also carries the Attach and Detach entries written by advising and un-advising,
        // which Operations leaves out; clearing calls drops those as well.
        std::vector<std::wstring> operations = m_scheduler->Operations();
        m_scheduler->calls.clear();
        return operations;
    }

    CAddinFolder m_folder;
    CProxySeam m_proxySeam;
    CSchedulerSeam m_schedulerSeam;
    // Members are destroyed in reverse order, so every COM pointer declared below m_com is
    // released before it uninitialises COM.
    CComInitialize m_com;
    CAddinState m_addinState;
    CMessageBoxRecorder m_boxes;
    CComPtr<CComObject<CRecordingAppointmentService>> m_service;
    CComPtr<CComObject<CKivoAppt>> m_product;
    CComPtr<ICustCtrl> m_control;
    CComPtr<ICustAppt> m_appt;
    CComPtr<ICustAdviser> m_adviser;
    CRecordingScheduler* m_scheduler = nullptr;
};

TEST_F(ProductTest, ButtonsShowByStatusDelegateAndConferences)
{
    // Visibility of Group, Add, Setting, Cancel, pac1, pac2, PAC.
    const struct
    {
        const char* name;
        bool occurrence;
        bool meeting;
        bool delegate;
        std::vector<std::string> conferences;
        // Status 0 comes with an occurrence even when the scheduler also reports a meeting key, 1
        // means no meeting and 2 a meeting. The delegate flag hides the conference buttons only at
        // status 1: the occurrence and meeting rows show the same buttons with and without it.
        int status;
        const char* visible;
    } cases[] = {
        {"no meeting", false, false, false, {"One", "Two"}, 1, "1100111"},
        {"no meeting, one conference", false, false, false, {"One"}, 1, "1100101"},
        {"no meeting, no conference", false, false, false, {}, 1, "1100000"},
        {"no meeting, delegate", false, false, true, {"One", "Two"}, 1, "1100000"},
        {"occurrence of a meeting series", true, false, false, {"One", "Two"}, 0, "0000111"},
        {"occurrence, delegate", true, false, true, {"One"}, 0, "0000101"},
        {"occurrence, no conference", true, true, false, {}, 0, "0000000"},
        {"meeting", false, true, false, {"One", "Two"}, 2, "1011000"},
        {"meeting, delegate", false, true, true, {"One", "Two"}, 2, "1011000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_schedulerAnswers.seriesOccurrence = c.occurrence;
        g_schedulerAnswers.hasMeetingKey = c.meeting;
        SetConfiguration(c.conferences, {"boss@example.com"});
        m_service->owner =
            OwnerJson({"me@example.com", c.delegate ? "BOSS@example.com" : "other@example.com"});
        // The same service is advised in every case, so its counters are reset to count only this
        // product's owner reads and refresh requests.
        m_service->refreshes = 0;
        m_service->ownerReads = 0;
        Advise();
        EXPECT_EQ(1, m_service->ownerReads) << "the scheduler's reading serves the delegate flag";
        EXPECT_EQ(c.delegate, m_product->IsDelegateOrganizer());
        EXPECT_EQ(c.status, m_product->GetStatus());
        EXPECT_EQ(c.visible, Visibility());
        EXPECT_EQ(1, m_service->refreshes) << "the ribbon is asked again";
        // Each product is un-advised before the next Advise on the same service.
        m_adviser->UnAdvise();
    }
}

TEST_F(ProductTest, WithoutAnOwnerOrProfileTheOrganizerIsNoDelegate)
{
    SetConfiguration({"One"}, {"boss@example.com"});
    // With one conference and no owner text, the buttons match the non-delegate row "no meeting,
    // one conference".
    m_service->owner.clear();
    Advise();
    EXPECT_FALSE(m_product->IsDelegateOrganizer());
    EXPECT_EQ("1100101", Visibility());
}

TEST_F(ProductTest, ButtonsMoveTheStatusOnlyWhenTheSchedulerSucceeds)
{
    SetConfiguration({"One", "Two"}, {});
    Advise();
    ASSERT_EQ(1, m_product->GetStatus());
    // Advising alone reaches the scheduler only as Attach, and the status starts at 1 with no
    // meeting.
    EXPECT_EQ((std::vector<std::wstring>{L"Attach"}), m_scheduler->calls);
    m_scheduler->calls.clear();

    // Without a meeting the options and cancel buttons, saves and deletions do nothing.
    Press(L"ovAppnt_Setting");
    Press(L"ovAppnt_Cancel");
    EXPECT_EQ(S_OK, m_appt->OnCommit());
    EXPECT_EQ(S_OK, m_appt->OnDelete());
    EXPECT_TRUE(TakeOperations().empty());

    // A cancelled add leaves the status; a successful one attaches the meeting, keeping the
    // conference buttons as they were and hiding the conference menu.
    m_scheduler->answers.onAttach = E_ABORT;
    Press(L"ovAppnt_Add");
    EXPECT_EQ(1, m_product->GetStatus());
    m_scheduler->answers.onAttach = S_OK;
    // The refresh count is taken after the cancelled add, so the check below sees exactly one
    // ribbon refresh, for the successful add.
    const int refreshes = m_service->refreshes;
    Press(L"ovAppnt_Add");
    EXPECT_EQ((std::vector<std::wstring>{L"OnAttach 0", L"OnAttach 0"}), TakeOperations());
    EXPECT_EQ(2, m_product->GetStatus());
    // "1011110": Group, Setting, Cancel, pac1 and pac2 show, while Add and PAC are hidden.
    EXPECT_EQ("1011110", Visibility());
    EXPECT_EQ(refreshes + 1, m_service->refreshes);

    // With a meeting: add commits again, options show, saves commit with the scheduler's answer.
    Press(L"ovAppnt_Add");
    Press(L"ovAppnt_Setting");
    // A save passes the scheduler's E_ABORT back unchanged and leaves the status at 2.
    m_scheduler->answers.onCommit = E_ABORT;
    EXPECT_EQ(E_ABORT, m_appt->OnCommit());
    EXPECT_EQ((std::vector<std::wstring>{L"OnAttach 0", L"OnChangeSetting", L"OnCommit"}), TakeOperations());
    EXPECT_EQ(2, m_product->GetStatus());

    // A failed cancel or deletion keeps the meeting; a successful one ends it.
    m_scheduler->answers.onDetach = E_FAIL;
    Press(L"ovAppnt_Cancel");
    EXPECT_EQ(E_FAIL, m_appt->OnDelete());
    EXPECT_EQ(2, m_product->GetStatus());
    m_scheduler->answers.onDetach = S_FALSE;
    Press(L"ovAppnt_Cancel");
    EXPECT_EQ(1, m_product->GetStatus());
    EXPECT_EQ("1100111", Visibility());
    EXPECT_EQ((std::vector<std::wstring>{L"OnDetach", L"OnDetach", L"OnDetach"}), TakeOperations());

    // onAttach is still S_OK, so this add makes a meeting again for the deletion to end.
    Press(L"ovAppnt_Add");
    m_scheduler->answers.onDetach = S_OK;
    EXPECT_EQ(S_OK, m_appt->OnDelete());
    EXPECT_EQ(1, m_product->GetStatus());
    EXPECT_EQ((std::vector<std::wstring>{L"OnAttach 0", L"OnDetach"}), TakeOperations());
}

TEST_F(ProductTest, ControlIdentifiersLoseTheirPrefixAndClicksIgnoreCase)
{
    SetConfiguration({}, {});
    // The first eight characters, the length of "ovAppnt_", are dropped whatever they are, so
    // "xxxxxxxxadd" becomes "add" and "ovAppntAdd" becomes "dd". Clicks match "add" ignoring case,
    // while visibility matches only the exact "Add".
    const struct
    {
        const wchar_t* id;
        bool visible;
        bool adds;
    } cases[] = {
        {L"ovAppnt_Add", true, true},    {L"ovAppnt_ADD", false, true},
        {L"xxxxxxxxadd", false, true},   {L"Add", true, true},
        {L"ovAppnt_", false, false},     {L"ovAppntAdd", false, false},
        {L"ovAppnt_Group", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        g_schedulerAnswers.onAttach = E_ABORT; // the status stays 1
        Advise();
        EXPECT_EQ(c.visible, Visible(c.id));
        Press(c.id);
        EXPECT_EQ(c.adds ? std::vector<std::wstring>{L"OnAttach 0"} : std::vector<std::wstring>{},
                  TakeOperations());
        m_adviser->UnAdvise();
    }
    Advise();
    // A null out-pointer is refused with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, m_control->OnGetVisible(CComBSTR(L"ovAppnt_Add"), nullptr));
    EXPECT_TRUE(Visible(L"Add")) << "an identifier no longer than the prefix is used whole";
}

TEST_F(ProductTest, PreCommandsReachTheirScheduler)
{
    SetConfiguration({"One"}, {});
    // Command names match ignoring case and reach the scheduler in one spelling, TOKIVOMEETING as
    // toKivoMeeting. Only toKivoMeeting answered S_OK makes a meeting, since S_FALSE leaves status
    // 1 here, unlike the detach answers. updateKivoMeeting keeps the status, and unknown or empty
    // commands return S_OK without reaching the scheduler.
    const struct
    {
        const wchar_t* command;
        HRESULT answer;
        HRESULT result;
        const wchar_t* operation; // null: the scheduler is not asked
        int status;
    } cases[] = {
        {L"toKivoMeeting", S_OK, S_OK, L"ExecutePreCommand toKivoMeeting", 2},
        {L"TOKIVOMEETING", S_OK, S_OK, L"ExecutePreCommand toKivoMeeting", 2},
        {L"toKivoMeeting", E_ABORT, E_ABORT, L"ExecutePreCommand toKivoMeeting", 1},
        {L"toKivoMeeting", S_FALSE, S_FALSE, L"ExecutePreCommand toKivoMeeting", 1},
        {L"updatekivomeeting", S_OK, S_OK, L"ExecutePreCommand updateKivoMeeting", 1},
        {L"SchedulePAC2", S_OK, S_OK, nullptr, 1},
        {L"somethingElse", S_OK, S_OK, nullptr, 1},
        {L"", S_OK, S_OK, nullptr, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        // The answer is set before Advise so that the scheduler made for this case answers with
        // it.
        g_schedulerAnswers.preCommand = c.answer;
        Advise();
        EXPECT_EQ(c.result, m_appt->ExecutePreCommand(CComBSTR(c.command)));
        EXPECT_EQ(c.operation ? std::vector<std::wstring>{c.operation} : std::vector<std::wstring>{},
                  TakeOperations());
        EXPECT_EQ(c.status, m_product->GetStatus());
        m_adviser->UnAdvise();
    }
    EXPECT_EQ(1u, m_boxes.Calls().size()) << "the user has no second conference";

    // Once un-advised nothing reaches the schedulers or the appointment.
    const std::wstring location = m_service->location;
    EXPECT_EQ(S_OK, m_appt->ExecutePreCommand(CComBSTR(L"toKivoMeeting")));
    EXPECT_EQ(S_OK, m_appt->ExecutePreCommand(CComBSTR(L"SchedulePAC1")));
    EXPECT_EQ(S_OK, m_control->OnDefaultAction(CComBSTR(L"ovAppnt_Add")));
    EXPECT_TRUE(m_scheduler->Operations().empty());
    EXPECT_EQ(L"Detach", m_scheduler->calls.back());
    EXPECT_EQ(location, m_service->location);
}

TEST_F(ProductTest, ConferenceButtonsAndCommandsPutTheirConferenceIn)
{
    SetConfiguration({"First", "Second"}, {});
    const struct
    {
        const wchar_t* control;
        bool isCommand;
        const wchar_t* conference;
    } cases[] = {{L"ovAppnt_pac1", false, L"First"},
                 {L"ovAppnt_pacDefault", false, L"First"},
                 {L"ovAppnt_PAC2", false, L"Second"},
                 {L"SchedulePAC1", true, L"First"},
                 {L"schedulepac2", true, L"Second"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        // Each case appends to the location, so it is reset before advising.
        m_service->location = L"Room 5";
        Advise();
        if (c.isCommand)
            EXPECT_EQ(S_OK, m_appt->ExecutePreCommand(CComBSTR(c.control)));
        else
            Press(c.control);
        // The dial-in line is appended after a space, so pac1 gives "Room 5 First, 100#"; no
        // scheduler call is made and no message box is shown.
        EXPECT_EQ(L"Room 5 " + std::wstring(c.conference) + L", 100#", m_service->location);
        EXPECT_TRUE(TakeOperations().empty());
        EXPECT_EQ(1, m_product->GetStatus());
        m_adviser->UnAdvise();
    }
    EXPECT_TRUE(m_boxes.Calls().empty());
}

TEST_F(ProductTest, WithoutAnOnlineMeetingSchedulerTheAppointmentKeepsNoMeeting)
{
    // With the factory answering E_NOTIMPL the product has no scheduler: Add changes nothing,
    // toKivoMeeting returns E_NOTIMPL, saves still succeed, and the conference buttons still fill
    // in the location.
    SetOnlineMeetingSchedulerFactory([](IUnknown**, IOnlineMeetingScheduler**) { return E_NOTIMPL; });
    SetConfiguration({"One"}, {});
    Advise();
    EXPECT_EQ(nullptr, m_scheduler);
    EXPECT_EQ(1, m_product->GetStatus());
    Press(L"ovAppnt_Add");
    EXPECT_EQ(1, m_product->GetStatus());
    EXPECT_EQ(E_NOTIMPL, m_appt->ExecutePreCommand(CComBSTR(L"toKivoMeeting")));
    EXPECT_EQ(1, m_product->GetStatus());
    EXPECT_EQ(S_OK, m_appt->OnCommit());
    Press(L"ovAppnt_pac1");
    EXPECT_EQ(L"Room 5 One, 100#", m_service->location);
}
} // namespace
