#include "scheduler/KivoScheduler.h"

#include "scheduler/records/JsonText.h"
#include "support/Log.h"

namespace
{

// A new BSTR of the text (empty, never null, for an empty text).
HRESULT CopyText(const CMyString& text, BSTR* out)
{
    *out = ::SysAllocString(text.GetString());
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace

CKivoScheduler::CKivoScheduler()
{
    CAutoFunTrace trace(L"CKivoScheduler::CKivoScheduler");
}

CKivoScheduler::~CKivoScheduler()
{
    CAutoFunTrace trace(L"CKivoScheduler::~CKivoScheduler");
}

void CKivoScheduler::SetKivoInfo(const CMyString& text)
{
    Json::Value info;
    if (text.IsEmpty() || !ParseJson(text, info))
        return;
    const Json::Value* key = FindMember(info, "meetingKey");
    if (key && key->isString())
        m_meetingKey = ReadText(*key);
}

void CKivoScheduler::SetApptInfo(const CMyString& text)
{
    Json::Value appointment;
    if (text.IsEmpty() || !ParseJson(text, appointment))
        return;
    if (const Json::Value* owner = FindMember(appointment, "owner"))
    {
        m_owner = WriteCompactJsonText(*owner);
        appointment.removeMember("owner");
    }
    if (const Json::Value* invitees = FindMember(appointment, "invitees"))
    {
        m_invitees = WriteCompactJsonText(*invitees);
        appointment.removeMember("invitees");
    }
    else
    {
        m_invitees = L"[]";
    }
    m_appointment = WriteCompactJsonText(appointment);
}

STDMETHODIMP CKivoScheduler::SetMeetingInfo(BSTR kivoInfo, BSTR apptInfo)
{
    CAutoFunTrace trace(L"CKivoScheduler::SetMeetingInfo");
    return AtlGuardedCall([&] {
        if (kivoInfo)
            SetKivoInfo(CMyString(kivoInfo));
        if (apptInfo)
            SetApptInfo(CMyString(apptInfo));
        return S_OK;
    });
}

STDMETHODIMP CKivoScheduler::GetMeetingInfo(__int64, BSTR* lpbstrMeetingInfo)
{
    CAutoFunTrace trace(L"CKivoScheduler::GetMeetingInfo");
    if (!lpbstrMeetingInfo)
        return E_INVALIDARG;
    *lpbstrMeetingInfo = nullptr;
    return AtlGuardedCall([&] {
        // Fetching the held key's meeting comes with the scheduling operations.
        if (m_meetingMessage.IsEmpty() && !m_meetingKey.IsEmpty())
            return E_NOTIMPL;
        return CopyText(m_meetingMessage, lpbstrMeetingInfo);
    });
}

STDMETHODIMP CKivoScheduler::Commit(__int64, SETTING_DIALOG_SHOW_TYPE)
{
    CAutoFunTrace trace(L"CKivoScheduler::Commit");
    return E_NOTIMPL;
}

STDMETHODIMP CKivoScheduler::Delete(__int64)
{
    CAutoFunTrace trace(L"CKivoScheduler::Delete");
    // Without a meeting there is nothing to delete.
    return m_meetingKey.IsEmpty() ? S_OK : E_NOTIMPL;
}

STDMETHODIMP CKivoScheduler::Advise(IUnknown* pSink)
{
    CAutoFunTrace trace(L"CKivoScheduler::Advise");
    m_sink.Release();
    if (pSink)
        pSink->QueryInterface(IID_IKivoSchedulerSink, reinterpret_cast<void**>(&m_sink));
    return S_OK;
}

STDMETHODIMP CKivoScheduler::UnAdvise()
{
    CAutoFunTrace trace(L"CKivoScheduler::UnAdvise");
    m_sink.Release();
    return S_OK;
}

STDMETHODIMP CKivoScheduler::GetActionError(BSTR* lpbstrError)
{
    CAutoFunTrace trace(L"CKivoScheduler::GetActionError");
    if (!lpbstrError)
        return S_OK;
    *lpbstrError = nullptr;
    return AtlGuardedCall([&] { return CopyText(m_actionError, lpbstrError); });
}

STDMETHODIMP CKivoScheduler::WarningAsNeeded(long)
{
    CAutoFunTrace trace(L"CKivoScheduler::WarningAsNeeded");
    return E_NOTIMPL;
}
