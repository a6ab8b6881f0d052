// The invitation segment of an appointment's body.
#include "addin/appointment/Body.h"

#include "addin/appointment/NativeEditor.h"
#include "addin/appointment/WordEditor.h"
#include "platform/host/HostObjectModel.h"
#include "support/Log.h"

CBody::CBody(IDispatch* item, const BodyEditorSettings& settings)
{
    CAutoFunTrace trace(L"CBody::CBody");
    // Without an appointment item m_editor stays null. Every operation then reports failure, and
    // IsInviteChanged reports a change.
    if (!item ||
        FAILED(item->QueryInterface(hostmodel::IID_AppointmentItem, reinterpret_cast<void**>(&m_spItem))))
    {
        LOG_ERROR << L"m_spItem is null";
        return;
    }
    if (settings.forcePlaintext)
    {
        // When plain text is forced, the inspector is never asked for.
        m_editor = std::make_unique<CNativeEditor>(m_spItem);
        return;
    }
    CComPtr<IDispatch> inspector;
    CComVariant window;
    if (SUCCEEDED(DispCallMethod(m_spItem, L"GetInspector", {}, &window)) && V_VT(&window) == VT_DISPATCH)
        inspector = V_DISPATCH(&window);
    if (!inspector)
    {
        LOG_INFO << L"spInspector is null";
        m_editor = std::make_unique<CNativeEditor>(m_spItem);
        return;
    }
    // The word-processor editor is chosen only when the inspector holds a document. Otherwise the
    // item's plain Body is edited.
    if (CWordEditor::HasWordDocument(inspector))
        m_editor = std::make_unique<CWordEditor>(inspector, settings);
    else
        m_editor = std::make_unique<CNativeEditor>(m_spItem);
}

CBody::~CBody()
{
    CAutoFunTrace trace(L"CBody::~CBody");
}

int CBody::AppendSegment(const CMyString& segment, CMyString& segmentId)
{
    CAutoFunTrace trace(L"CBody::AppendSegment");
    if (!m_editor || !m_editor->Append(segment))
        return 0;
    // GetID's result is returned, so a segment whose identifier cannot be read counts as 0.
    return m_editor->GetID(segmentId);
}

int CBody::UpdateSegment(const CMyString& segment, CMyString& segmentId)
{
    CAutoFunTrace trace(L"CBody::UpdateSegment");
    if (!m_editor)
        return kSegmentFailed;
    // An empty identifier means there is no segment yet. Any nonzero result from AppendSegment
    // maps to kSegmentDone.
    if (segmentId.IsEmpty())
        return AppendSegment(segment, segmentId) ? kSegmentDone : kSegmentFailed;
    // Points the editor at the stored segment. Init's result is not checked here, so Update
    // decides the outcome.
    m_editor->Init(segmentId);
    const int result = m_editor->Update(segment);
    if (result == kSegmentAdded)
        LOG_WARNING << L"the previous segment cannot be found, it stays and the new one is added";
    // Only the two results that wrote something refresh segmentId from the editor. A failed
    // refresh turns them into kSegmentFailed.
    if ((result == kSegmentDone || result == kSegmentAdded) && !m_editor->GetID(segmentId))
        return kSegmentFailed;
    return result;
}

int CBody::RemoveSegment(CMyString& segmentId)
{
    CAutoFunTrace trace(L"CBody::RemoveSegment");
    if (!m_editor)
        return kSegmentFailed;
    m_editor->Init(segmentId);
    const int result = m_editor->Remove();
    // Only a removal clears the identifier. A segment that was not found keeps its identifier.
    if (result == kSegmentDone)
        segmentId.Empty();
    else if (result == kSegmentNotFound)
        LOG_INFO << L"the segment cannot be found, the body stays as it is";
    return result;
}

int CBody::CanIdentifySegment(const CMyString& segmentId)
{
    CAutoFunTrace trace(L"CBody::CanIdentifySegment");
    // If Init fails, the answer is 0 without searching the body.
    if (!m_editor || !m_editor->Init(segmentId))
        return 0;
    return m_editor->IsSegmentPresent() ? 1 : 0;
}

int CBody::IsInviteChanged(const CMyString& segmentId, const CMyString& segment)
{
    if (!m_editor)
        return 1;
    m_editor->Init(segmentId);
    return m_editor->IsInviteChanged(segment);
}

HRESULT CBody::CopyAllContentToClipboard()
{
    return m_editor && m_editor->CopyAllContentToClipboard() ? S_OK : E_FAIL;
}

HRESULT CBody::CopyKivoSegmentToClipboard(const CMyString& segmentId)
{
    // The identifier goes straight to the editor, without Init.
    return m_editor && m_editor->CopyKivoSegmentToClipboard(segmentId) ? S_OK : E_FAIL;
}
