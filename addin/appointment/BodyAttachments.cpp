// Attachment positions of an appointment item.
#include "addin/appointment/BodyAttachments.h"

#include "platform/host/HostObjectModel.h"
#include "support/Log.h"

CBodyAttachments::CBodyAttachments()
{
    CAutoFunTrace trace(L"CBodyAttachments::CBodyAttachments");
}

CBodyAttachments::~CBodyAttachments()
{
    CAutoFunTrace trace(L"CBodyAttachments::~CBodyAttachments");
    // Releases the item and the attachments even when Uninit was never called.
    Uninit();
}

int CBodyAttachments::Init(IDispatch* item, int start, int end)
{
    CAutoFunTrace trace(L"CBodyAttachments::Init");
    // Released first, so a failed Init leaves no item behind.
    m_spItem.Release();
    if (!item ||
        FAILED(item->QueryInterface(hostmodel::IID_AppointmentItem, reinterpret_cast<void**>(&m_spItem))))
        return 0;
    CComPtr<IDispatch> attachments;
    if (FAILED(DispGetDispatch(m_spItem, L"Attachments", &attachments)) || !attachments)
        return 0;
    CComVariant count;
    if (FAILED(DispGetProperty(attachments, L"Count", &count)) || FAILED(count.ChangeType(VT_I4)))
        return 0;
    // The collection counts from 1; index 0 yields nothing.
    for (LONG index = 0; index <= V_I4(&count); ++index)
    {
        CComVariant attachment;
        CComVariant position;
        if (FAILED(DispGetIndexedProperty(attachments, L"Item", CComVariant(index), &attachment)) ||
            V_VT(&attachment) != VT_DISPATCH || !V_DISPATCH(&attachment))
            continue;
        if (FAILED(DispGetProperty(V_DISPATCH(&attachment), L"Position", &position)) ||
            FAILED(position.ChangeType(VT_I4)))
            continue;
        m_spAttachments.emplace_back(V_DISPATCH(&attachment));
        m_positions.push_back(V_I4(&position));
    }
    m_start = start;
    m_end = end;
    // Returns 0 only for a missing item, collection or count. Once these are read, the result is
    // always 1.
    return MoveAttachmentsToRangeStart(m_start, m_end);
}

int CBodyAttachments::MoveAttachmentsToRangeStart(int& start, int& end)
{
    CAutoFunTrace trace(L"CBodyAttachments::MoveAttachmentsToRangeStart");
    std::vector<IDispatch*> inside;
    for (size_t i = 0; i < m_positions.size(); ++i)
    {
        const auto position = static_cast<unsigned>(m_positions[i]);
        if (position > static_cast<unsigned>(start) && position <= static_cast<unsigned>(end))
            inside.push_back(m_spAttachments[i]);
    }
    // Attachments with positions in (start, end] are packed onto start, start+1 and so on. With
    // start 10, end 20 and positions 5, 12 and 18, the attachments at 12 and 18 move to 10 and 11,
    // and start comes back as 12. end is left unchanged.
    for (IDispatch* attachment : inside)
    {
        DispPutProperty(attachment, L"Position", CComVariant(static_cast<LONG>(start)));
        ++start;
    }
    return 1;
}

int CBodyAttachments::GetAttachmentPos(std::vector<int>& positions) const
{
    CAutoFunTrace trace(L"CBodyAttachments::GetAttachmentPos");
    // Returns the positions as Init read them. Moves made since then do not change them.
    positions = m_positions;
    return 1;
}

int CBodyAttachments::Uninit()
{
    CAutoFunTrace trace(L"CBodyAttachments::Uninit");
    // Clears everything Init filled, leaving the object ready for another Init.
    m_positions.clear();
    m_spItem.Release();
    m_spAttachments.clear();
    return 1;
}
