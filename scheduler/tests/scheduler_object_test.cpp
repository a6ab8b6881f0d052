// The scheduler object's own state: what SetMeetingInfo keeps, the sink, the error text and the
// answers that need no meeting client.
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "scheduler/GlobalInfo.h"
#include "scheduler/KivoScheduler.h"
#include "testing/RecordsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// A sink object as the add-in would pass it, and an object that is no sink.
class CSinkDouble : public CComObjectRootEx<CComSingleThreadModel>, public IKivoSchedulerSink
{
public:
    BEGIN_COM_MAP(CSinkDouble)
    COM_INTERFACE_ENTRY(IKivoSchedulerSink)
    END_COM_MAP()
    STDMETHOD(Notify)(SINK_TYPE, BSTR) override { return S_OK; }
};

class CNotASink : public CComObjectRootEx<CComSingleThreadModel>, public IDispatch
{
public:
    BEGIN_COM_MAP(CNotASink)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(GetTypeInfoCount)(UINT*) override { return E_NOTIMPL; }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

class SchedulerObjectTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // CreateInstance leaves the count at zero, so the AddRef/Release pair keeps it above zero
        // while m_scheduler takes its own reference (1, 2, then 1). Afterwards m_scheduler holds
        // the only reference, and m_object is a non-owning pointer used for the getters that are
        // not on the interface.
        ASSERT_EQ(S_OK, CComObject<CKivoScheduler>::CreateInstance(&m_object));
        m_object->AddRef();
        m_scheduler = m_object;
        m_object->Release();
    }

    // A null argument goes to SetMeetingInfo as a null BSTR rather than an empty one, so tests can
    // tell "not given" from an empty text. The CComBSTR locals own both strings until the call
    // returns, and a failed ASSERT returns only from this helper.
    void SetInfo(const wchar_t* kivoInfo, const wchar_t* apptInfo, HRESULT expected = S_OK)
    {
        CComBSTR kivo(kivoInfo);
        CComBSTR appt(apptInfo);
        ASSERT_EQ(expected, m_scheduler->SetMeetingInfo(kivoInfo ? kivo.m_str : nullptr,
                                                       apptInfo ? appt.m_str : nullptr));
    }

    CComObject<CKivoScheduler>* m_object = nullptr;
    CComPtr<IKivoScheduler> m_scheduler;
};

// SetMeetingInfo takes owner and invitees out of the appointment into their own texts, and writes
// the rest back with keys sorted and a trailing newline, as the expected strings show.
TEST_F(SchedulerObjectTest, SetMeetingInfoSeparatesOwnerAndInvitees)
{
    SetInfo(LR"({"meetingKey":"81234567890"})",
            LR"({"subject":"Review","duration":"45","owner":[{"smtp":"boss@example.com"}],)"
            LR"("invitees":[{"displayName":"Ann","email":"ann@example.com"}],"recurrence":false})");
    EXPECT_EQ(L"81234567890", std::wstring(m_object->GetMeetingKey()));
    EXPECT_EQ(L"{\"duration\":\"45\",\"recurrence\":false,\"subject\":\"Review\"}\n",
              std::wstring(m_object->GetAppointment()));
    EXPECT_EQ(L"[{\"smtp\":\"boss@example.com\"}]\n", std::wstring(m_object->GetOwner()));
    EXPECT_EQ(L"[{\"displayName\":\"Ann\",\"email\":\"ann@example.com\"}]\n",
              std::wstring(m_object->GetInvitees()));

    // A later appointment without them keeps the owner and resets the invitees.
    SetInfo(nullptr, LR"({"subject":"Moved"})");
    // A null kivoInfo leaves the stored key alone.
    EXPECT_EQ(L"81234567890", std::wstring(m_object->GetMeetingKey()));
    EXPECT_EQ(L"{\"subject\":\"Moved\"}\n", std::wstring(m_object->GetAppointment()));
    EXPECT_EQ(L"[{\"smtp\":\"boss@example.com\"}]\n", std::wstring(m_object->GetOwner()));
    // The reset value is "[]" without the newline that the serialized arrays carry, so it is set
    // directly, not written out from JSON.
    EXPECT_EQ(L"[]", std::wstring(m_object->GetInvitees()));
}

TEST_F(SchedulerObjectTest, TextsThatDoNotApplyChangeNothing)
{
    SetInfo(LR"({"meetingKey":"4711"})", LR"({"subject":"Kept"})");
    // Every case must leave key 4711 and the appointment as they were. The first four are refused
    // with E_INVALIDARG. The rest are accepted with S_OK but carry no usable string key (null,
    // missing, numeric or empty), while the empty appointment text leaves the old appointment in
    // place.
    const struct
    {
        const wchar_t* kivoInfo;
        const wchar_t* apptInfo;
        HRESULT result;
    } cases[] = {
        // A text that is no JSON (or an appointment that is no object) is refused whole: the key
        // beside it is not taken either.
        {LR"({"meetingKey":"4712"})", L"not json", E_INVALIDARG},
        {L"{\"meetingKey\":\"4712", nullptr, E_INVALIDARG},
        {LR"({"meetingKey":"4712"})", L"[{\"subject\":\"x\"}]", E_INVALIDARG},
        {LR"({"meetingKey":"4712"})", L"null", E_INVALIDARG},
        {L"null", L"", S_OK},
        {L"{}", L"", S_OK},
        {LR"({"meetingKey":4712})", nullptr, S_OK},
        {L"", nullptr, S_OK},
        {LR"({"meetingKey":null})", nullptr, S_OK},
    };
    for (const auto& c : cases)
    {
        SetInfo(c.kivoInfo, c.apptInfo, c.result);
        // Every case gives a non-null kivoInfo, so streaming it into the failure message is
        // defined.
        EXPECT_EQ(L"4711", std::wstring(m_object->GetMeetingKey())) << c.kivoInfo;
        EXPECT_EQ(L"{\"subject\":\"Kept\"}\n", std::wstring(m_object->GetAppointment())) << c.kivoInfo;
    }
    // A key that is no number is kept as given: operations refuse it later, with an error text.
    SetInfo(LR"({"meetingKey":"1;2"})", nullptr);
    // The key is stored exactly as given, separator included.
    EXPECT_EQ(L"1;2", std::wstring(m_object->GetMeetingKey()));
}

TEST_F(SchedulerObjectTest, SinkIsKeptOnlyWhenItIsOne)
{
    CComObject<CSinkDouble>* sink = nullptr;
    ASSERT_EQ(S_OK, CComObject<CSinkDouble>::CreateInstance(&sink));
    // The CComPtr brings the sink's count from zero to one, the baseline for the counts checked
    // below.
    CComPtr<IUnknown> sinkUnknown(sink->GetUnknown());
    CComObject<CNotASink>* other = nullptr;
    ASSERT_EQ(S_OK, CComObject<CNotASink>::CreateInstance(&other));
    CComPtr<IUnknown> otherUnknown(other->GetUnknown());

    EXPECT_EQ(S_OK, m_scheduler->Advise(sinkUnknown));
    EXPECT_TRUE(m_object->HasSink());
    // Worked count: 1 from sinkUnknown, plus 1 taken by Advise, plus 1 from this probe AddRef,
    // which the next Release undoes.
    EXPECT_EQ(3u, sinkUnknown->AddRef()) << "ours, the object's and this one";
    sinkUnknown->Release();
    EXPECT_EQ(S_OK, m_scheduler->UnAdvise());
    EXPECT_FALSE(m_object->HasSink());
    // After UnAdvise the count is back to 1, and the probe makes it 2.
    EXPECT_EQ(2u, sinkUnknown->AddRef()) << "released by UnAdvise";
    sinkUnknown->Release();

    // Advise answers S_OK for an object without the sink interface and for null alike, yet keeps
    // nothing. UnAdvise with no sink also answers S_OK.
    EXPECT_EQ(S_OK, m_scheduler->Advise(otherUnknown));
    EXPECT_FALSE(m_object->HasSink());
    EXPECT_EQ(S_OK, m_scheduler->Advise(nullptr));
    EXPECT_EQ(S_OK, m_scheduler->UnAdvise());
}

TEST_F(SchedulerObjectTest, AnswersWithoutTheMeetingClient)
{
    CComBSTR error;
    EXPECT_EQ(S_OK, m_scheduler->GetActionError(&error));
    // With no action run yet, the error is an allocated empty BSTR, not a null one.
    EXPECT_TRUE(error.m_str != nullptr);
    EXPECT_EQ(0u, error.Length());
    EXPECT_EQ(E_INVALIDARG, m_scheduler->GetActionError(nullptr));
    // Nothing handed over yet: a commit would schedule an empty appointment.
    EXPECT_EQ(E_UNEXPECTED, m_scheduler->Commit(0, NOT_SHOW_SETTING));
    SetInfo(nullptr, L"{\"subject\":\"x\"}");
    // Once an appointment is set, the show type is checked, and 9 is refused as out of range.
    EXPECT_EQ(E_INVALIDARG, m_scheduler->Commit(0, static_cast<SETTING_DIALOG_SHOW_TYPE>(9)));

    EXPECT_EQ(E_INVALIDARG, m_scheduler->GetMeetingInfo(0, nullptr));
    CComBSTR meeting;
    EXPECT_EQ(S_OK, m_scheduler->GetMeetingInfo(0, &meeting)) << "no key, no meeting: an empty text";
    EXPECT_EQ(0u, meeting.Length());
    EXPECT_EQ(S_OK, m_scheduler->Delete(0)) << "no key: nothing to delete";
}

// Which appointment changes count: every difference of the text, or (when the user's profile asks
// for it) only the members that the meeting keeps.
TEST(AppointmentChangeTest, WholeTextOrTheMeetingsMembers)
{
    // Builds a profile with only user_options2 set, serializes it, Base64-encodes the bytes and
    // hands them to the global info as {"proto": ...}. This state is shared across the process,
    // which is why the test ends with useProfile(0).
    const auto useProfile = [](int64_t secondOptionWord) {
        com::vandrel::webapp::proto::UserProfile profile;
        profile.set_user_options2(secondOptionWord);
        GetGlobalInfo().SetProfile(
            CMyString(("{\"proto\":\"" + Base64Encode(profile.SerializeAsString()) + "\"}").c_str()));
    };
    const wchar_t kBase[] =
        LR"({"subject":"Review","startTime":"100","duration":"30","recurrence":false,"location":"A"})";
    struct Case
    {
        const wchar_t* previous;
        const wchar_t* current;
        bool wholeText;
        bool members;
    };
    // Worked case: location A to B differs as text (true) but is not a member the meeting keeps
    // (false). Unparsable or empty texts count as changed in both modes.
    const Case cases[] = {
        {kBase, kBase, false, false},
        {kBase,
         LR"({"subject":"Review","startTime":"100","duration":"30","recurrence":false,"location":"B"})", true,
         false},
        {kBase,
         LR"({"subject":"Review","startTime":"100","duration":"45","recurrence":false,"location":"A"})", true,
         true},
        {kBase, LR"({"subject":"Review","startTime":"100","duration":"30","recurrence":true,"location":"A"})",
         true, true},
        {kBase, LR"({"subject":"Other","startTime":"100","duration":"30","recurrence":false})", true, true},
        {kBase, LR"({"startTime":"100"})", true, false}, // members missing on one side are not compared
        {kBase, L"not json", true, true},
        {L"", kBase, true, true},
    };
    // A word of 0 selects whole-text comparison. Setting bit 32 of user_options2 makes
    // IsAppointmentChanged compare only the kept members.
    for (int64_t word : {int64_t(0), int64_t(1) << 32})
    {
        useProfile(word);
        const bool wholeText = word == 0;
        for (const Case& c : cases)
            EXPECT_EQ(wholeText ? c.wholeText : c.members,
                      CKivoScheduler::IsAppointmentChanged(c.previous, c.current))
                << c.previous << L" / " << c.current << L" / whole text " << wholeText;
    }
    // Restores whole-text mode so later tests see the profile as it was before.
    useProfile(0);
}

} // namespace
