// Shared by the tests of the appointment side: a recording online-meeting scheduler made through
// the product object's scheduler factory seam, a recording appointment service to advise product
// objects and schedulers with, and the user configuration texts with personal audio conferences
// and the users the signed-in user schedules for.
//
//     CSchedulerSeam seam;                                // for the life of a test
//     g_schedulerAnswers.hasMeetingKey = true;            // what the next schedulers answer
//     ... open appointments, press buttons, save ...
//     g_schedulers[0]->calls                              // "Attach", "OnCommit", ...
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

#include "MernowLib.h"
#include "addin/appointment/InternalKivoScheduler.h"
#include "addin/core/VtableDispatch.h"
#include "addin/tests/GlobalStateTestSupport.h"
#include "framework/common/VandrelWebServiceModule/meeting.pb.h"
#include "platform/atl/Atl.h"
#include "records/JsonText.h"

namespace addin_tests
{

// What the recording schedulers answer; set before the product object is advised.
struct SchedulerAnswers
{
    bool hasMeetingKey = false;
    bool seriesOccurrence = false;
    HRESULT onAttach = S_OK;
    HRESULT onDetach = S_OK;
    HRESULT onChangeSetting = S_OK;
    HRESULT onCommit = S_OK;
    HRESULT preCommand = S_OK;
    // Runs inside every operation but Attach and Detach, as a modal window of the scheduling
    // component would (with the call's name).
    std::function<void(const std::wstring&)> during;
};
inline SchedulerAnswers g_schedulerAnswers;

// Records what the product object asks of it. A Detach that comes while one of its operations
// runs is recorded as "Detach while busy".
class CRecordingScheduler : public CComObjectRootEx<CComSingleThreadModel>,
                            public IDispatchVtableOnly<IKivoSchedulerProxy>,
                            public IOnlineMeetingScheduler
{
public:
    BEGIN_COM_MAP(CRecordingScheduler)
    COM_INTERFACE_ENTRY(IKivoSchedulerProxy)
    END_COM_MAP()

    HRESULT Attach(IAppointmentService* attached) override
    {
        service = attached;
        CComBSTR text;
        if (service)
            service->get_Subject(&text);
        subject = text.m_str ? text.m_str : L"";
        CComBSTR ownerText;
        if (service)
            service->get_Owner(&ownerText);
        owner = ownerText.m_str ? ownerText.m_str : L"";
        calls.push_back(L"Attach");
        return S_OK;
    }
    void Detach() override
    {
        calls.push_back(busy > 0 ? L"Detach while busy" : L"Detach");
        service.Release();
    }
    HRESULT OnAttach(int index) override
    {
        return Run(L"OnAttach " + std::to_wstring(index), answers.onAttach);
    }
    HRESULT OnDetach() override { return Run(L"OnDetach", answers.onDetach); }
    HRESULT OnChangeSetting() override { return Run(L"OnChangeSetting", answers.onChangeSetting); }
    HRESULT OnCommit() override { return Run(L"OnCommit", answers.onCommit); }
    HRESULT ExecutePreCommand(const CMyString& command) override
    {
        return Run(L"ExecutePreCommand " + std::wstring(command.GetString()), answers.preCommand);
    }
    bool HasMeetingKey() const override { return answers.hasMeetingKey; }
    bool IsSeriesMeetingOccurrence() override { return answers.seriesOccurrence; }
    CMyString GetOwner() const override { return owner.c_str(); }

    // The calls other than Attach and Detach.
    std::vector<std::wstring> Operations() const
    {
        std::vector<std::wstring> found;
        for (const std::wstring& call : calls)
        {
            if (call.rfind(L"Attach", 0) != 0 && call.rfind(L"Detach", 0) != 0)
                found.push_back(call);
        }
        return found;
    }

    SchedulerAnswers answers = g_schedulerAnswers;
    CComPtr<IAppointmentService> service;
    std::wstring subject;
    std::wstring owner; // as Attach read it
    std::vector<std::wstring> calls;
    int busy = 0;

private:
    HRESULT Run(const std::wstring& call, HRESULT result)
    {
        calls.push_back(call);
        ++busy;
        if (answers.during)
            answers.during(call);
        --busy;
        return result;
    }
};

inline std::vector<CComPtr<CComObject<CRecordingScheduler>>> g_schedulers;

inline HRESULT CreateRecordingScheduler(IUnknown** owner, IOnlineMeetingScheduler** scheduler)
{
    CComObject<CRecordingScheduler>* made = nullptr;
    const HRESULT hr = CComObject<CRecordingScheduler>::CreateInstance(&made);
    if (FAILED(hr))
        return hr;
    g_schedulers.push_back(made);
    *owner = made->GetUnknown();
    (*owner)->AddRef();
    *scheduler = made;
    return S_OK;
}

// The scheduler made for the appointment with that subject (when it was attached); null when none.
inline CComObject<CRecordingScheduler>* SchedulerOf(const std::wstring& subject)
{
    for (const auto& scheduler : g_schedulers)
    {
        if (scheduler->subject == subject)
            return scheduler;
    }
    return nullptr;
}

// The scheduler of the appointment's current product object: the newest made for that subject; null
// when none was.
inline CComObject<CRecordingScheduler>* CurrentSchedulerOf(const std::wstring& subject)
{
    for (auto it = g_schedulers.rbegin(); it != g_schedulers.rend(); ++it)
    {
        if ((*it)->subject == subject)
            return *it;
    }
    return nullptr;
}

// The recording schedulers in place of the product's own for the life of the object; the answers
// start at their defaults.
class CSchedulerSeam
{
public:
    CSchedulerSeam() : m_previous(SetOnlineMeetingSchedulerFactory(&CreateRecordingScheduler))
    {
        g_schedulerAnswers = SchedulerAnswers();
        g_schedulers.clear();
    }
    ~CSchedulerSeam()
    {
        SetOnlineMeetingSchedulerFactory(m_previous);
        g_schedulers.clear();
        g_schedulerAnswers = SchedulerAnswers();
    }
    CSchedulerSeam(const CSchedulerSeam&) = delete;
    CSchedulerSeam& operator=(const CSchedulerSeam&) = delete;

private:
    OnlineMeetingSchedulerFactory m_previous;
};

// An appointment as a product object or scheduler sees it through its service: answers the
// location, subject and owner it holds and records the changes.
class CRecordingAppointmentService : public CComObjectRootEx<CComSingleThreadModel>,
                                     public IDispatchVtableOnly<IAppointmentService>,
                                     public IDispatchVtableOnly<IRibbonCtrlService>
{
public:
    BEGIN_COM_MAP(CRecordingAppointmentService)
    COM_INTERFACE_ENTRY(IAppointmentService)
    COM_INTERFACE_ENTRY2(IDispatch, IAppointmentService)
    COM_INTERFACE_ENTRY(IRibbonCtrlService)
    END_COM_MAP()

    static CComPtr<CComObject<CRecordingAppointmentService>> Make()
    {
        CComObject<CRecordingAppointmentService>* made = nullptr;
        CComObject<CRecordingAppointmentService>::CreateInstance(&made);
        return CComPtr<CComObject<CRecordingAppointmentService>>(made);
    }
    IAppointmentService* Interface() { return this; }

    STDMETHOD(GetApptInfo)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(CommitCustMailSeg)(BSTR segment, BSTR oldSegmentId, BSTR* newSegmentId) override
    {
        segments.push_back({Text(segment), oldSegmentId ? std::wstring(L"id ") + oldSegmentId : L"no id"});
        if (newSegmentId)
            *newSegmentId = ::SysAllocString(L"{\"segment\":1}");
        return S_OK;
    }
    STDMETHOD(StoreData)(BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(GetStoreData)(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(MakeUnsaved)() override { return E_NOTIMPL; }
    STDMETHOD(get_Location)(BSTR* value) override { return CComBSTR(location.c_str()).CopyTo(value); }
    STDMETHOD(put_Location)(BSTR value) override
    {
        location = Text(value);
        ++locationPuts;
        return S_OK;
    }
    STDMETHOD(get_Subject)(BSTR* value) override { return CComBSTR(subject.c_str()).CopyTo(value); }
    STDMETHOD(put_Subject)(BSTR value) override
    {
        subject = Text(value);
        return S_OK;
    }
    STDMETHOD(get_Owner)(BSTR* value) override
    {
        ++ownerReads;
        if (owner.empty())
            return E_FAIL;
        return CComBSTR(owner.c_str()).CopyTo(value);
    }
    STDMETHOD(GetMeetingRooms)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(GetParentStoreData)(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(CanIdentifySegment)(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(IsInviteChanged)(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(CopyKivoSegmentToClipboard)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(CopyAllContentToClipboard)() override { return E_NOTIMPL; }
    STDMETHOD(GetInvitees)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(Refresh)() override
    {
        ++refreshes;
        return S_OK;
    }

    struct Segment
    {
        std::wstring text;
        std::wstring oldId;
    };

    std::wstring location;
    std::wstring subject;
    std::wstring owner; // the Owner JSON; empty: the read fails
    std::vector<Segment> segments;
    int locationPuts = 0;
    int refreshes = 0;
    int ownerReads = 0; // the host is asked for the owner once per opening

private:
    static std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }
};

// One personal audio conference of a conference-list reply.
struct Conference
{
    std::string text;
    std::string html;
    std::vector<std::string> countries; // their dial-in texts
    int64_t number = 0;
};

// The base64 Response text with these conferences.
inline CMyString ConferencesText(const std::vector<Conference>& conferences)
{
    namespace pb = com::vandrel::webapp::proto;
    pb::Response response;
    response.set_field_1(0);
    for (const Conference& conference : conferences)
    {
        pb::PACMeeting* meeting = response.mutable_pac_info()->add_pac_meetings();
        meeting->set_txt(conference.text);
        if (!conference.html.empty())
            meeting->set_html(conference.html);
        for (const std::string& country : conference.countries)
            meeting->add_dialin_countries()->set_dial_text(country);
        if (conference.number)
            meeting->set_meeting_number(conference.number);
    }
    return Base64Text(response);
}

// The profile JSON of user "u" who schedules for the users with these e-mail addresses.
inline std::string ProfileWithBosses(const std::vector<std::string>& bossEmails)
{
    Json::Value root;
    ParseJson(ProfileJson("u"), root);
    Json::Value bosses(Json::arrayValue);
    for (const std::string& email : bossEmails)
    {
        Json::Value boss(Json::objectValue);
        boss["email"] = email;
        boss["displayName"] = "Boss " + email;
        bosses.append(boss);
    }
    root["bosses"] = bosses;
    return WriteCompactJson(root);
}

// The Owner JSON of a mailbox with these addresses.
inline std::wstring OwnerJson(const std::vector<std::string>& addresses)
{
    Json::Value owner(Json::arrayValue);
    for (const std::string& address : addresses)
    {
        Json::Value entry(Json::objectValue);
        entry["smtp"] = address;
        owner.append(entry);
    }
    return WriteCompactJsonText(owner).GetString();
}

} // namespace addin_tests
