// The service of one attached appointment item.
#include "addin/appointment/AppointmentService.h"

#include "addin/core/AddinObjects.h"
#include "addin/core/OutlookConnector.h"
#include "addin/core/ProductObjects.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"

#include <cmath>

using namespace hostmodel;

namespace
{
constexpr double kOneSecond = 1.0 / 86400.0;

bool IsAppointment(IDispatch* item)
{
    CComPtr<IUnknown> appointment;
    return item &&
           SUCCEEDED(item->QueryInterface(IID_AppointmentItem, reinterpret_cast<void**>(&appointment)));
}

// The value of a property converted to `type`; an empty value when it cannot be read.
CComVariant ReadAs(IDispatch* item, LPCOLESTR name, VARTYPE type)
{
    CComVariant value;
    if (FAILED(DispGetProperty(item, name, &value)) || FAILED(value.ChangeType(type)))
        value.Clear();
    return value;
}

bool DatesWithinASecond(IDispatch* a, IDispatch* b, LPCOLESTR name)
{
    const CComVariant first = ReadAs(a, name, VT_DATE);
    const CComVariant second = ReadAs(b, name, VT_DATE);
    if (V_VT(&first) != VT_DATE || V_VT(&second) != VT_DATE)
        return false;
    return std::fabs(V_DATE(&first) - V_DATE(&second)) <= kOneSecond;
}
} // namespace

HRESULT CAppointmentService::Init(IDispatch* item)
{
    CAutoFunTrace trace(L"CAppointmentService::Init");
    m_item = item;
    CComPtr<IUnknown> product;
    if (FAILED(CreateProductObject(EProductObject::Appointment, &product)))
    {
        LOG_ERROR << L"CAppointmentService::Init" << L"pKivoAppt == NULL";
        return E_FAIL;
    }
    product->QueryInterface(IID_ICustAdviser, reinterpret_cast<void**>(&m_adviser));
    if (m_adviser)
        m_adviser->Advise(static_cast<IAppointmentService*>(this));
    product->QueryInterface(IID_ICustAppt, reinterpret_cast<void**>(&m_product));
    return S_OK;
}

HRESULT CAppointmentService::Uninit()
{
    CAutoFunTrace trace(L"CAppointmentService::Uninit");
    if (m_adviser)
        m_adviser->UnAdvise();
    m_item.Release();
    m_product.Release();
    return S_OK;
}

BOOL CAppointmentService::IsSameId(IDispatch* a, IDispatch* b)
{
    CAutoFunTrace trace(L"CAppointmentService::IsSameId");
    if (!IsAppointment(a) || !IsAppointment(b))
        return FALSE;
    const CComVariant first = ReadAs(a, L"EntryID", VT_BSTR);
    const CComVariant second = ReadAs(b, L"EntryID", VT_BSTR);
    const CComBSTR firstId(V_VT(&first) == VT_BSTR ? V_BSTR(&first) : nullptr);
    const CComBSTR secondId(V_VT(&second) == VT_BSTR ? V_BSTR(&second) : nullptr);
    if (firstId.Length() == 0 && secondId.Length() == 0)
    {
        CComVariant firstWindow;
        CComVariant secondWindow;
        if (FAILED(DispCallMethod(a, L"GetInspector", {}, &firstWindow)) ||
            FAILED(DispCallMethod(b, L"GetInspector", {}, &secondWindow)) ||
            V_VT(&firstWindow) != VT_DISPATCH || V_VT(&secondWindow) != VT_DISPATCH ||
            !V_DISPATCH(&firstWindow))
            return FALSE;
        return CComPtr<IDispatch>(V_DISPATCH(&firstWindow)).IsEqualObject(V_DISPATCH(&secondWindow));
    }
    return firstId == secondId;
}

BOOL CAppointmentService::IsSameItem(IDispatch* a, IDispatch* b)
{
    CAutoFunTrace trace(L"CAppointmentService::IsSameItem");
    if (!IsSameId(a, b))
        return FALSE;
    if (!DatesWithinASecond(a, b, L"Start") || !DatesWithinASecond(a, b, L"CreationTime"))
        return FALSE;
    const CComVariant first = ReadAs(a, L"RecurrenceState", VT_I4);
    const CComVariant second = ReadAs(b, L"RecurrenceState", VT_I4);
    return V_VT(&first) == VT_I4 && V_VT(&second) == VT_I4 && V_I4(&first) == V_I4(&second);
}

HRESULT CAppointmentService::GetCustObj(ICustAppt** out)
{
    if (!out)
        return E_POINTER;
    return m_product.CopyTo(out);
}

HRESULT CAppointmentService::GetText(LPCOLESTR name, BSTR* value) const
{
    if (!value)
        return E_POINTER;
    *value = nullptr;
    if (!m_item)
        return E_FAIL;
    CComVariant text;
    HRESULT hr = DispGetProperty(m_item, name, &text);
    if (SUCCEEDED(hr))
        hr = text.ChangeType(VT_BSTR);
    if (FAILED(hr))
        return hr;
    return CComBSTR(V_BSTR(&text)).CopyTo(value);
}

HRESULT CAppointmentService::PutText(LPCOLESTR name, BSTR value)
{
    if (!m_item)
        return E_FAIL;
    return DispPutProperty(m_item, name, CComVariant(value ? value : L""));
}

HRESULT CAppointmentService::get_Location(BSTR* pVal)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::get_Location");
        return GetText(L"Location", pVal);
    });
}

HRESULT CAppointmentService::put_Location(BSTR newVal)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::put_Location");
        return PutText(L"Location", newVal);
    });
}

HRESULT CAppointmentService::get_Subject(BSTR* pVal)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::get_Subject");
        return GetText(L"Subject", pVal);
    });
}

HRESULT CAppointmentService::put_Subject(BSTR newVal)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::put_Subject");
        return PutText(L"Subject", newVal);
    });
}

HRESULT CAppointmentService::Refresh()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::Refresh");
        if (COutlookConnector* connector = TheConnector())
            connector->UpdateUI();
        return S_OK;
    });
}

HRESULT CAppointmentService::GetApptInfo(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::CommitCustMailSeg(BSTR, BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::StoreData(BSTR, BSTR)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::GetStoreData(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::MakeUnsaved()
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::get_Owner(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::GetMeetingRooms(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::GetParentStoreData(BSTR, BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::CanIdentifySegment(BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::IsInviteChanged(BSTR, BSTR, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::CopyKivoSegmentToClipboard(BSTR)
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::CopyAllContentToClipboard()
{
    return E_NOTIMPL;
}

HRESULT CAppointmentService::GetInvitees(BSTR*)
{
    return E_NOTIMPL;
}
