// The service of one attached appointment item.
#include "addin/appointment/AppointmentService.h"

#include "addin/appointment/ApptHelper.h"
#include "addin/appointment/Body.h"
#include "addin/appointment/KivoAppt.h"
#include "addin/core/AddinState.h"
#include "addin/core/ItemValues.h"
#include "addin/core/ProductObjects.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"
#include "support/Result.h"

#include <cmath>

using namespace hostmodel;

namespace
{
// DATE values count days, so one second is 1/86400 of a day; DatesWithinASecond compares against
// this.
constexpr double kOneSecond = 1.0 / 86400.0;
// RecurrenceState values for which GetParentStoreData reads from the parent item;
// RecurrenceStateName maps the same numbers to "occurrence" and "exception".
constexpr LONG kOccurrence = 2;
constexpr LONG kException = 3;

// The body editors as the add-in's settings have them.
BodyEditorSettings CurrentBodySettings(const CAddinStateRef& state)
{
    BodyEditorSettings settings;
    // Without add-in state, or once it is gone, the default settings are used.
    if (CAddinState* addinState = state.Get())
        settings.forcePlaintext = addinState->IsForcePlaintext();
    return settings;
}

// What became of the invitation, as the interface tells it: S_OK written, removed or already as
// wanted; S_FALSE when the previous invitation could not be found and stays in the body (the new one
// was added, or nothing was removed) for the user to remove by hand; E_FAIL when a write failed and
// the body and identifier are as they were.
HRESULT SegmentResultCode(int result)
{
    switch (result)
    {
    case kSegmentDone:
    case kSegmentUnchanged:
        return S_OK;
    case kSegmentAdded:
    case kSegmentNotFound:
        return S_FALSE;
    default:
        return E_FAIL;
    }
}

// True only when both items give a date for `name` and they differ by at most one second; a
// missing date on either side gives false, so two items lacking the property never match.
bool DatesWithinASecond(IDispatch* a, IDispatch* b, LPCOLESTR name)
{
    const CComVariant first = ReadItemValue(a, name, VT_DATE);
    const CComVariant second = ReadItemValue(b, name, VT_DATE);
    if (V_VT(&first) != VT_DATE || V_VT(&second) != VT_DATE)
        return false;
    // Example: starts of 0.5 and 0.5 + 0.5/86400 days (half a second apart) match; two seconds
    // apart (2/86400) they do not.
    return std::fabs(V_DATE(&first) - V_DATE(&second)) <= kOneSecond;
}
} // namespace

HRESULT CAppointmentService::Init(IDispatch* item, CLoadedRibbons* ribbons, CAddinStateRef addinState)
{
    CAutoFunTrace trace(L"CAppointmentService::Init");
    // All fields are set before the product object is created, so on failure the item is still
    // kept and Uninit lets go of it.
    m_ribbons = ribbons;
    m_addinState = addinState;
    m_item = item;
    // The lambda captures the parameter `addinState` by reference, so it is only valid while
    // Create runs.
    const HRESULT hr = m_product.Create<CKivoAppt>(
        EProductObject::Appointment, static_cast<IAppointmentService*>(this), L"appointment product advise",
        [&addinState](CKivoAppt& product) noexcept { product.SetAddinState(addinState); });
    if (FAILED(hr))
        LOG_ERROR << L"CAppointmentService::Init" << L"the appointment's product object cannot be created";
    return hr;
}

HRESULT CAppointmentService::Uninit()
{
    CAutoFunTrace trace(L"CAppointmentService::Uninit");
    // The product object is un-advised before the item is released; afterwards GetCustObj gives
    // null and GetText and PutText return E_FAIL.
    m_product.UnadviseAndRelease();
    m_item.Release();
    return S_OK;
}

CAppointmentService::CItemProbe::CItemProbe(IDispatch* item)
    : m_item(item), m_appointment(IsAppointmentItem(item))
{
    // Items that are not appointments keep an empty entry identifier; IsSameId rejects them before
    // looking at it.
    if (!m_appointment)
        return;
    const CComVariant id = ReadItemValue(item, L"EntryID", VT_BSTR);
    // A missing or non-text EntryID, as on an item not yet saved, leaves the identifier empty.
    m_entryId = V_VT(&id) == VT_BSTR ? V_BSTR(&id) : nullptr;
}

IDispatch* CAppointmentService::CItemProbe::Window() const
{
    if (!m_windowRead)
    {
        // Set before the call, so a failed GetInspector is not retried and Window keeps returning
        // null.
        m_windowRead = true;
        CComVariant window;
        if (SUCCEEDED(DispCallMethod(m_item, L"GetInspector", {}, &window)) && V_VT(&window) == VT_DISPATCH)
            m_window = V_DISPATCH(&window);
    }
    return m_window;
}

BOOL CAppointmentService::IsSameId(IDispatch* a, IDispatch* b)
{
    return IsSameId(CItemProbe(a), CItemProbe(b));
}

BOOL CAppointmentService::IsSameId(const CItemProbe& a, const CItemProbe& b)
{
    CAutoFunTrace trace(L"CAppointmentService::IsSameId");
    if (!a.IsAppointment() || !b.IsAppointment())
        return FALSE;
    // Windows are compared only when both identifiers are empty; one empty and one not falls
    // through to the string compare and gives FALSE.
    if (a.EntryId().Length() == 0 && b.EntryId().Length() == 0)
    {
        IDispatch* firstWindow = a.Window();
        // IsEqualObject compares COM identities, so two interface pointers on the same window
        // match; the probe caches b's window after the first read.
        return firstWindow && b.Window() && CComPtr<IDispatch>(firstWindow).IsEqualObject(b.Window());
    }
    return a.EntryId() == b.EntryId();
}

BOOL CAppointmentService::IsSameItem(IDispatch* a, IDispatch* b)
{
    return IsSameItem(CItemProbe(a), CItemProbe(b));
}

BOOL CAppointmentService::IsSameItem(const CItemProbe& other) const
{
    return IsSameItem(CItemProbe(m_item), other);
}

BOOL CAppointmentService::IsSameItem(const CItemProbe& a, const CItemProbe& b)
{
    CAutoFunTrace trace(L"CAppointmentService::IsSameItem");
    if (!IsSameId(a, b))
        return FALSE;
    // A matching identifier is not enough: start and creation time must agree within a second, and
    // both recurrence states must be readable and equal.
    if (!DatesWithinASecond(a.Item(), b.Item(), L"Start") || !DatesWithinASecond(a.Item(), b.Item(), L"CreationTime"))
        return FALSE;
    const CComVariant first = ReadItemValue(a.Item(), L"RecurrenceState", VT_I4);
    const CComVariant second = ReadItemValue(b.Item(), L"RecurrenceState", VT_I4);
    return V_VT(&first) == VT_I4 && V_VT(&second) == VT_I4 && V_I4(&first) == V_I4(&second);
}

HRESULT CAppointmentService::GetCustObj(ICustAppt** out)
{
    if (!out)
        return E_POINTER;
    *out = m_product.Get();
    if (*out)
        (*out)->AddRef();
    return S_OK;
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
    // A null BSTR is written as an empty string.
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
        // Without ribbons the refresh does nothing and still reports S_OK.
        if (m_ribbons)
            m_ribbons->InvalidateAll();
        return S_OK;
    });
}

HRESULT CAppointmentService::CommitCustMailSeg(BSTR bstrCustMailSeg, BSTR bstrOldSegId, BSTR* lpbstrNewSegId)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::CommitCustMailSeg");
        CBody body(m_item, CurrentBodySettings(m_addinState));
        const CMyString segment(bstrCustMailSeg ? bstrCustMailSeg : L"");
        CMyString id(bstrOldSegId ? bstrOldSegId : L"");
        // An empty segment with an old identifier removes that invitation; an empty segment
        // without one goes to UpdateSegment like any other text.
        const bool remove = segment.IsEmpty() && !id.IsEmpty();
        // UpdateSegment receives `id` and may rewrite it with the new invitation's identifier.
        const int result = remove ? body.RemoveSegment(id) : body.UpdateSegment(segment, id);
        // The new identifier goes out only after a write that did not fail and left an identifier;
        // a removal never writes it. Example: old id "A" not found in the body, new segment added
        // and `id` rewritten gives S_FALSE together with the new identifier.
        if (!remove && result != kSegmentFailed && !id.IsEmpty() && lpbstrNewSegId)
            *lpbstrNewSegId = id.AllocSysString();
        return SegmentResultCode(result);
    });
}

HRESULT CAppointmentService::StoreData(BSTR bstrName, BSTR bstrValue)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::StoreData");
        return CApptHelper(m_item).Set(bstrName, bstrValue);
    });
}

HRESULT CAppointmentService::GetStoreData(BSTR bstrName, BSTR* lpbstrValue)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::GetStoreData");
        return CApptHelper(m_item).Get(bstrName, lpbstrValue);
    });
}

HRESULT CAppointmentService::GetParentStoreData(BSTR bstrName, BSTR* lpbstrValue)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::GetParentStoreData");
        const CComVariant state = ReadItemValue(m_item, L"RecurrenceState", VT_I4);
        // Only occurrences and exceptions read from a parent; any other state, or one that cannot
        // be read, gives E_FAIL.
        if (V_VT(&state) != VT_I4 || (V_I4(&state) != kOccurrence && V_I4(&state) != kException))
            return E_FAIL;
        CComPtr<IDispatch> parent;
        // The parent must itself be an appointment, and the named value is then read from it
        // instead of from this item.
        if (FAILED(DispGetDispatch(m_item, L"Parent", &parent)) || !IsAppointmentItem(parent))
            return E_FAIL;
        return CApptHelper(parent).Get(bstrName, lpbstrValue);
    });
}

HRESULT CAppointmentService::MakeUnsaved()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::MakeUnsaved");
        if (!m_item)
            return S_OK;
        const CComVariant billing = ReadItemValue(m_item, L"BillingInformation", VT_BSTR);
        // A missing or null BillingInformation is taken as empty text.
        const CMyString text(V_VT(&billing) == VT_BSTR && V_BSTR(&billing) ? V_BSTR(&billing) : L"");
        CMyString changed = text;
        changed += L" ";
        // The value is written with an extra trailing space and then written back as it was, so
        // the property ends unchanged while the item has been written to twice; a failure of
        // either write is ignored.
        DispPutProperty(m_item, L"BillingInformation", CComVariant(changed.GetString()));
        DispPutProperty(m_item, L"BillingInformation", CComVariant(text.GetString()));
        return S_OK;
    });
}

HRESULT CAppointmentService::CanIdentifySegment(BSTR segmentId, VARIANT_BOOL* bFind)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::CanIdentifySegment");
        if (!bFind)
            return E_POINTER;
        CBody body(m_item, CurrentBodySettings(m_addinState));
        *bFind = body.CanIdentifySegment(CMyString(segmentId ? segmentId : L"")) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CAppointmentService::IsInviteChanged(BSTR bstrSegId, BSTR newSegment, VARIANT_BOOL* bChanged)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::IsInviteChanged");
        if (!bChanged)
            return E_POINTER;
        CBody body(m_item, CurrentBodySettings(m_addinState));
        *bChanged = body.IsInviteChanged(CMyString(bstrSegId ? bstrSegId : L""),
                                         CMyString(newSegment ? newSegment : L""))
                        ? VARIANT_TRUE
                        : VARIANT_FALSE;
        return S_OK;
    });
}

HRESULT CAppointmentService::CopyKivoSegmentToClipboard(BSTR bstrSegId)
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::CopyKivoSegmentToClipboard");
        CBody body(m_item, CurrentBodySettings(m_addinState));
        // Every result other than S_OK, S_FALSE included, is reported as E_FAIL.
        return body.CopyKivoSegmentToClipboard(CMyString(bstrSegId ? bstrSegId : L"")) == S_OK ? S_OK : E_FAIL;
    });
}

HRESULT CAppointmentService::CopyAllContentToClipboard()
{
    return AtlGuardedCall([&] {
        CAutoFunTrace trace(L"CAppointmentService::CopyAllContentToClipboard");
        CBody body(m_item, CurrentBodySettings(m_addinState));
        return body.CopyAllContentToClipboard() == S_OK ? S_OK : E_FAIL;
    });
}
