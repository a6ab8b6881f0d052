// The personal-audio-conference scheduler.
#include "addin/appointment/PACMeetingScheduler.h"

#include <json/value.h>

#include "addin/core/AddinState.h"
#include "records/JsonText.h"
#include "support/Log.h"
#include "support/MessageBoxSeam.h"

namespace
{
// String resource identifiers, loaded from the add-in state's resources for the message box.
constexpr UINT kCaptionText = 101;
constexpr UINT kNoConferenceText = 118;

void ShowNoConference(CAddinState* addinState)
{
    // Without an add-in state the message box still appears, with an empty text and an empty
    // caption.
    const CMyString text = addinState ? addinState->Resources().LoadString(kNoConferenceText) : CMyString();
    const CMyString caption = addinState ? addinState->Resources().LoadString(kCaptionText) : CMyString();
    ShowMessageBox(::GetActiveWindow(), text.GetString(), caption.GetString(), MB_OK);
}
} // namespace

HRESULT CPACMeetingScheduler::Attach(IAppointmentService* service)
{
    CAutoFunTrace trace(L"CPACMeetingScheduler::Attach");
    m_service = service;
    return S_OK;
}

void CPACMeetingScheduler::Detach()
{
    CAutoFunTrace trace(L"CPACMeetingScheduler::Detach");
    m_service.Release();
}

bool CPACMeetingScheduler::EnsurePacList()
{
    CAutoFunTrace trace(L"CPACMeetingScheduler::EnsurePacList");
    CAddinState* addinState = m_addinState.Get();
    // With no state there is no list to refresh, but the result is still true.
    if (!addinState)
        return true;
    // The global state keeps only a list that was read; no list means none was read yet.
    const PacMeetingList* list = addinState->GetPACList();
    // A missing list or one with empty source text means none was read yet, so the profile is
    // fetched again. The result does not tell the caller whether that worked.
    if (!list || list->GetSourceText().IsEmpty())
        addinState->RefreshUserProfile();
    return true;
}

HRESULT CPACMeetingScheduler::OnAttach(int index)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CPACMeetingScheduler::OnAttach");
        EnsurePacList();
        CAddinState* addinState = m_addinState.Get();
        const PacMeetingList* list = addinState ? addinState->GetPACList() : nullptr;
        // A negative index, one at or beyond the count, or a missing list only shows the message.
        // The call still answers S_OK.
        if (!list || index < 0 || index >= list->GetCount())
        {
            LOG_WARNING << L"no personal audio conference [" << index << L"]";
            ShowNoConference(addinState);
            return S_OK;
        }
        // The segment is built from the conference's HTML and its name.
        const CMyString segment = BuildPacSegment(list->GetHtml(index), list->GetName(index));
        const CComBSTR line(list->GetDialinLine(index).GetString());
        // The message box above may have let the appointment go; keep it for this call.
        CComPtr<IAppointmentService> service = m_service;
        if (service)
        {
            CComBSTR ignoredSegmentId;
            // Neither the result of the commit nor the segment identifier is checked. The dial-in
            // line is appended to the location either way.
            service->CommitCustMailSeg(CComBSTR(segment.GetString()), nullptr, &ignoredSegmentId);
            AppendToLocation(line);
        }
        return S_OK;
    });
}

HRESULT CPACMeetingScheduler::OnDetach()
{
    return S_FALSE;
}

HRESULT CPACMeetingScheduler::OnChangeSetting()
{
    return S_FALSE;
}

HRESULT CPACMeetingScheduler::OnCommit()
{
    return S_FALSE;
}

HRESULT CPACMeetingScheduler::ExecutePreCommand(const CMyString&)
{
    return S_FALSE;
}

CMyString CPACMeetingScheduler::BuildPacSegment(const CMyString& html, const CMyString& text)
{
    // The value starts as null and becomes an object at the first member set. With both texts
    // empty it is written as "null".
    Json::Value segment(Json::nullValue);
    if (!html.IsEmpty())
        segment["html"] = html.ToUtf8();
    if (!text.IsEmpty())
        segment["txt"] = text.ToUtf8();
    return WriteCompactJsonText(segment);
}

void CPACMeetingScheduler::AppendToLocation(BSTR line)
{
    CAutoFunTrace trace(L"CPACMeetingScheduler::AppendToLocation");
    CComPtr<IAppointmentService> service = m_service;
    if (!service)
        return;
    CComBSTR current;
    service->get_Location(&current);
    // A null location from the service is treated as empty text.
    CMyString location(current.m_str ? current.m_str : L"");
    location.TrimRight();
    // For a location of "Room 1  " and the line "555", the result is "Room 1 555". For an empty
    // location, " 555" is trimmed to "555".
    location += L" ";
    location += line ? line : L"";
    location.TrimLeft();
    location.TrimRight();
    service->put_Location(CComBSTR(location.GetString()));
}
