// Shared by the tests of the scheduling component's proxies: an in-memory appointment service
// that records every change made through it, recording stand-ins for the component's scheduler and
// user-profile objects put in place of the loaded module, and committed meetings as the component
// hands them back.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KivoSchedulerLib.h"
#include "MernowLib.h"
#include "addin/core/SchedulerObjects.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "platform/atl/Atl.h"
#include "testing/RecordsTestSupport.h"
#include "support/MyString.h"

namespace addin_tests
{

// A null BSTR stands for an empty string here, so every record and map key gets "" rather than
// dereferencing a null pointer.
inline std::wstring Text(const wchar_t* text)
{
    return text ? text : L"";
}

// Hands the caller a new BSTR that the caller must free; a null out pointer gives E_POINTER. An
// empty text still yields a zero-length BSTR and S_OK, so only a failed allocation gives
// E_OUTOFMEMORY.
inline HRESULT CopyOut(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = ::SysAllocString(text.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// One appointment as the proxies see it through its service. `writes` lists every change made,
// in order: "StoreData <name>=<value>", "Location=<text>", "Subject=<text>", "Segment <segment> old
// <id>", "CopyAll", "CopySegment <id>".
class CFakeAppointmentService
    : public CComObjectRootEx<CComSingleThreadModel>,
      public IDispatchImpl<IAppointmentService, &IID_IAppointmentService, &LIBID_MernowLib>
{
public:
    // COM_INTERFACE_ENTRY2 answers IDispatch through IAppointmentService, so the service can be
    // passed as a plain IDispatch and queried back for IAppointmentService.
    BEGIN_COM_MAP(CFakeAppointmentService)
    COM_INTERFACE_ENTRY(IAppointmentService)
    COM_INTERFACE_ENTRY2(IDispatch, IAppointmentService)
    END_COM_MAP()

    static CComPtr<CComObject<CFakeAppointmentService>> Make()
    {
        // CreateInstance leaves the count at zero; the returned CComPtr takes the first reference,
        // so the object lives exactly as long as the test holds it. A failed creation is reported
        // as a test failure and yields a null pointer.
        CComObject<CFakeAppointmentService>* made = nullptr;
        EXPECT_EQ(S_OK, CComObject<CFakeAppointmentService>::CreateInstance(&made));
        return CComPtr<CComObject<CFakeAppointmentService>>(made);
    }

    // The document GetApptInfo hands back unchanged; a test replaces it to describe another
    // appointment.
    std::wstring apptInfo = L"{\n   \"duration\" : \"30\",\n   \"recurrenceState\" : \"notRecurring\",\n"
                            L"   \"subject\" : \"Review\"\n}\n";
    std::map<std::wstring, std::wstring> stored;
    std::map<std::wstring, std::wstring> parentStored; // answered only for occurrences
    bool occurrence = false;
    std::wstring location;
    std::wstring subject = L"Review";
    std::wstring owner; // empty: no owner (E_FAIL)
    std::wstring rooms = L"null\n";
    std::wstring invitees; // empty: the out argument stays untouched
    HRESULT segmentResult = S_OK; // what writing the invitation answers (no identifier on failure)
    bool segmentFound = true;
    bool inviteChanged = false;
    // Numbers the identifiers CommitCustMailSeg hands out: the first write gets "seg1", the second
    // "seg2", and so on for the object's life.
    int segmentsWritten = 0;
    std::vector<std::wstring> writes;
    std::vector<std::wstring> checks; // "CanIdentifySegment <id>", "IsInviteChanged <id>"

    // A name never stored and a name stored with an empty value both give "", unlike GetStoreData,
    // which fails on a missing name.
    std::wstring Stored(const std::wstring& name) const
    {
        const auto found = stored.find(name);
        return found == stored.end() ? std::wstring() : found->second;
    }

    STDMETHOD(GetApptInfo)(BSTR* out) override { return CopyOut(apptInfo, out); }
    // Every call is logged before any outcome is decided, so failed writes appear in `writes` too.
    STDMETHOD(CommitCustMailSeg)(BSTR segment, BSTR oldId, BSTR* newId) override
    {
        writes.push_back(L"Segment " + Text(segment) + L" old " + Text(oldId));
        // Returns without touching newId when segmentResult fails, or when an empty segment comes
        // with a non-empty old id. For example segment "x" with old "" writes "Segment x old " and
        // newId {"id":"seg1"}.
        if (FAILED(segmentResult) || (::SysStringLen(segment) == 0 && ::SysStringLen(oldId) != 0))
            return segmentResult;
        const HRESULT copied =
            CopyOut(L"{\"id\":\"seg" + std::to_wstring(++segmentsWritten) + L"\"}\n", newId);
        // A success code such as S_FALSE in segmentResult passes through after the identifier is
        // written.
        return FAILED(copied) ? copied : segmentResult;
    }
    STDMETHOD(StoreData)(BSTR name, BSTR value) override
    {
        writes.push_back(L"StoreData " + Text(name) + L"=" + Text(value));
        // A repeated name keeps only its last value here, while `writes` keeps every call.
        stored[Text(name)] = Text(value);
        return S_OK;
    }
    STDMETHOD(GetStoreData)(BSTR name, BSTR* value) override
    {
        const auto found = stored.find(Text(name));
        // A name never stored fails with E_FAIL and leaves the out argument untouched.
        return found == stored.end() ? E_FAIL : CopyOut(found->second, value);
    }
    STDMETHOD(MakeUnsaved)() override { return S_OK; }
    STDMETHOD(get_Location)(BSTR* out) override { return CopyOut(location, out); }
    STDMETHOD(put_Location)(BSTR text) override
    {
        location = Text(text);
        writes.push_back(L"Location=" + location);
        return S_OK;
    }
    STDMETHOD(get_Subject)(BSTR* out) override { return CopyOut(subject, out); }
    STDMETHOD(put_Subject)(BSTR text) override
    {
        subject = Text(text);
        writes.push_back(L"Subject=" + subject);
        return S_OK;
    }
    STDMETHOD(get_Owner)(BSTR* out) override { return owner.empty() ? E_FAIL : CopyOut(owner, out); }
    STDMETHOD(GetMeetingRooms)(BSTR* out) override { return CopyOut(rooms, out); }
    STDMETHOD(GetParentStoreData)(BSTR name, BSTR* value) override
    {
        const auto found = parentStored.find(Text(name));
        // Fails with E_FAIL unless the item is an occurrence and the parent holds the name; the
        // same names in `stored` are never consulted.
        return !occurrence || found == parentStored.end() ? E_FAIL : CopyOut(found->second, value);
    }
    STDMETHOD(CanIdentifySegment)(BSTR id, VARIANT_BOOL* found) override
    {
        checks.push_back(L"CanIdentifySegment " + Text(id));
        *found = segmentFound ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(IsInviteChanged)(BSTR id, BSTR, VARIANT_BOOL* changed) override
    {
        // The second argument is ignored; the answer comes only from inviteChanged.
        checks.push_back(L"IsInviteChanged " + Text(id));
        *changed = inviteChanged ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(CopyKivoSegmentToClipboard)(BSTR id) override
    {
        writes.push_back(L"CopySegment " + Text(id));
        return S_OK;
    }
    STDMETHOD(CopyAllContentToClipboard)() override
    {
        writes.push_back(L"CopyAll");
        return S_OK;
    }
    // An empty invitees still succeeds, so the caller sees S_OK with whatever it put in the out
    // argument beforehand.
    STDMETHOD(GetInvitees)(BSTR* out) override { return invitees.empty() ? S_OK : CopyOut(invitees, out); }
};

// What the recording scheduler objects were asked and what they answer. `calls`: "SetMeetingInfo",
// "Commit <show type>", "GetMeetingInfo", "Delete", "GetActionError", "WarningAsNeeded <id>".
struct SchedulerRecord
{
    std::vector<std::wstring> calls;
    // kivoInfos and apptInfos grow together, one entry per SetMeetingInfo call, so the same index
    // pairs them.
    std::vector<std::wstring> kivoInfos;
    std::vector<std::wstring> apptInfos;
    HRESULT commitResult = S_OK;
    HRESULT meetingInfoResult = S_OK;
    std::wstring meetingText;
    HRESULT deleteResult = S_OK;
    std::wstring actionError;
    // Counts scheduler objects the seam was asked to make, counted even when making one fails;
    // profile objects are not counted.
    int made = 0;
    // Up one per constructed scheduler and down one per destroyed one, so zero after a test means
    // every reference was released.
    int alive = 0;

    std::vector<std::wstring> Commits() const
    {
        std::vector<std::wstring> commits;
        for (const std::wstring& call : calls)
        {
            // rfind at position 0 is a prefix test: calls {"SetMeetingInfo", "Commit 1",
            // "GetMeetingInfo"} give {"Commit 1"}.
            if (call.rfind(L"Commit", 0) == 0)
                commits.push_back(call);
        }
        return commits;
    }
};
// One record, shared by every recording scheduler in every translation unit; CSchedulerObjectSeam
// resets it.
inline SchedulerRecord g_schedulerRecord;

class CRecordingScheduler : public CComObjectRootEx<CComSingleThreadModel>, public IKivoScheduler
{
public:
    BEGIN_COM_MAP(CRecordingScheduler)
    COM_INTERFACE_ENTRY(IKivoScheduler)
    END_COM_MAP()

    CRecordingScheduler() { ++g_schedulerRecord.alive; }
    ~CRecordingScheduler() { --g_schedulerRecord.alive; }

    STDMETHOD(SetMeetingInfo)(BSTR kivoInfo, BSTR apptInfo) override
    {
        Record(L"SetMeetingInfo");
        g_schedulerRecord.kivoInfos.push_back(Text(kivoInfo));
        g_schedulerRecord.apptInfos.push_back(Text(apptInfo));
        return S_OK;
    }
    STDMETHOD(GetMeetingInfo)(__int64, BSTR* out) override
    {
        Record(L"GetMeetingInfo");
        // A failing meetingInfoResult returns before the out argument is written; a success code
        // comes back after meetingText is copied out.
        if (FAILED(g_schedulerRecord.meetingInfoResult))
            return g_schedulerRecord.meetingInfoResult;
        const HRESULT copied = CopyOut(g_schedulerRecord.meetingText, out);
        return FAILED(copied) ? copied : g_schedulerRecord.meetingInfoResult;
    }
    STDMETHOD(Commit)(__int64, SETTING_DIALOG_SHOW_TYPE showType) override
    {
        // The show type is logged as its integer value.
        Record(L"Commit " + std::to_wstring(static_cast<int>(showType)));
        return g_schedulerRecord.commitResult;
    }
    STDMETHOD(Delete)(__int64) override
    {
        Record(L"Delete");
        return g_schedulerRecord.deleteResult;
    }
    STDMETHOD(Advise)(IUnknown*) override { return S_OK; }
    STDMETHOD(UnAdvise)() override { return S_OK; }
    STDMETHOD(GetActionError)(BSTR* out) override
    {
        Record(L"GetActionError");
        return CopyOut(g_schedulerRecord.actionError, out);
    }
    STDMETHOD(WarningAsNeeded)(long id) override
    {
        Record(L"WarningAsNeeded " + std::to_wstring(id));
        return S_OK;
    }

private:
    static void Record(const std::wstring& call) { g_schedulerRecord.calls.push_back(call); }
};

// What the recording user-profile objects were asked: "Advise", "Init <custom info>", "StartGet
// <bSilent>", "GetUserConfig", "UnAdvise".
struct ProfileObjectRecord
{
    std::vector<std::wstring> calls;
    HRESULT startGetResult = S_OK;
    std::wstring config;
    int alive = 0;
};
inline ProfileObjectRecord g_profileObjectRecord;

class CRecordingProfileObject : public CComObjectRootEx<CComSingleThreadModel>, public IKivoUserProfile
{
public:
    BEGIN_COM_MAP(CRecordingProfileObject)
    COM_INTERFACE_ENTRY(IKivoUserProfile)
    END_COM_MAP()

    CRecordingProfileObject() { ++g_profileObjectRecord.alive; }
    ~CRecordingProfileObject() { --g_profileObjectRecord.alive; }

    STDMETHOD(StartGet)(__int64, VARIANT_BOOL silent) override
    {
        // VARIANT_BOOL true is -1, so a silent request is logged as "StartGet -1" and a non-silent
        // one as "StartGet 0".
        Record(L"StartGet " + std::to_wstring(silent));
        return g_profileObjectRecord.startGetResult;
    }
    STDMETHOD(GetUserConfig)(BSTR* out) override
    {
        Record(L"GetUserConfig");
        return CopyOut(g_profileObjectRecord.config, out);
    }
    STDMETHOD(Advise)(IUnknown* sink) override
    {
        Record(L"Advise");
        m_sink = sink;
        return S_OK;
    }
    STDMETHOD(UnAdvise)() override
    {
        Record(L"UnAdvise");
        m_sink.Release();
        return S_OK;
    }
    STDMETHOD(Init)(BSTR customInfo) override
    {
        Record(L"Init " + Text(customInfo));
        return S_OK;
    }

    // Holds the advised sink so a test can call back into it; UnAdvise releases it.
    CComPtr<IUnknown> m_sink;

private:
    static void Record(const std::wstring& call) { g_profileObjectRecord.calls.push_back(call); }
};

template <class T> HRESULT MakeRecording(REFIID iid, void** out)
{
    CComObject<T>* made = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&made);
    if (FAILED(hr))
        return hr;
    // The object starts at count zero, so AddRef before QueryInterface makes the closing Release
    // destroy it when the query fails; on success the caller keeps the one reference
    // QueryInterface added (0, 1, 2, then 1).
    made->AddRef();
    hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
}

// The recording objects in place of the scheduling component while it lives; the records start
// empty. `available` false: no object can be made, as without the component.
class CSchedulerObjectSeam
{
public:
    // m_previous is set first, so the factory is swapped before both records start empty.
    explicit CSchedulerObjectSeam(bool available = true)
        : m_previous(SetSchedulerObjectFactory(available ? &Make : &Refuse))
    {
        g_schedulerRecord = SchedulerRecord();
        g_profileObjectRecord = ProfileObjectRecord();
    }
    // Puts the earlier factory back; the records keep whatever they hold.
    ~CSchedulerObjectSeam() { SetSchedulerObjectFactory(m_previous); }
    CSchedulerObjectSeam(const CSchedulerObjectSeam&) = delete;
    CSchedulerObjectSeam& operator=(const CSchedulerObjectSeam&) = delete;

private:
    static HRESULT Make(REFCLSID clsid, REFIID iid, void** out)
    {
        // `made` goes up before creation, so it counts attempts, including failed ones.
        if (IsEqualCLSID(clsid, CLSID_KivoScheduler))
        {
            ++g_schedulerRecord.made;
            return MakeRecording<CRecordingScheduler>(iid, out);
        }
        if (IsEqualCLSID(clsid, CLSID_KivoUserProfile))
            return MakeRecording<CRecordingProfileObject>(iid, out);
        // Any other class is answered as unavailable, so the proxies take the same path as when
        // the component lacks that class.
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    // Every class fails with E_FAIL, as if the component were absent.
    static HRESULT Refuse(REFCLSID, REFIID, void**) { return E_FAIL; }

    SchedulerObjectFactory m_previous;
};

// A committed meeting as the component hands it back: the base64 MeetingProto text.
struct MeetingFields
{
    // The key and the number in joinUrl and invitation agree, so a test reading any one of them
    // sees the same meeting.
    int64_t key = 81000000001;
    std::string subject = "Review";
    std::string joinUrl = "https://orvantel.example/j/81000000001";
    std::string invitation = "Join the meeting:\r\nhttps://orvantel.example/j/81000000001\r\n";
    std::string html = "<p>Join</p>";
    std::string hostId = "host-1";
};

inline std::wstring MeetingText(const MeetingFields& fields = MeetingFields())
{
    namespace pb = com::vandrel::webapp::proto;
    pb::MeetingProto meeting;
    meeting.set_meeting_key(fields.key);
    meeting.set_subject(fields.subject);
    meeting.set_join_url(fields.joinUrl);
    meeting.set_invitation_email(fields.invitation);
    // An empty html leaves invitation_html unset, so a test can describe a meeting without an HTML
    // invitation.
    if (!fields.html.empty())
        meeting.set_invitation_html(fields.html);
    meeting.set_host_id(fields.hostId);
    return Base64Text(meeting).GetString();
}

} // namespace addin_tests
