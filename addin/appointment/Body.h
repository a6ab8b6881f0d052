#pragma once

// The single entry through which the appointment service inserts, replaces, locates, compares,
// removes and copies the invitation segment of an appointment's body. Built over the item for one
// request and destroyed after it; it picks the editor: the item's plain Body when plain text is
// forced, the item has no inspector or the inspector does not edit with the word processor, and the
// word processor's document otherwise.
//
//     CBody body(item, settings);             // settings.forcePlaintext from the add-in's settings
//     CMyString id = storedId;                // the appointment's "ovInfo"
//     body.UpdateSegment(segment, id);        // id now names the written segment
//
// No operation removes a character of the user's text outside the segment. A stored segment that
// cannot be found with confidence is left where it is: the new segment is added, and the result
// says so, for the user to be told. A failed write leaves the body and the identifier as they were.

#include <memory>

#include "addin/appointment/BodySegment.h"
#include "platform/atl/Atl.h"

class CBody
{
public:
    CBody(IDispatch* item, const BodyEditorSettings& settings);
    CBody(const CBody&) = delete;
    CBody& operator=(const CBody&) = delete;
    virtual ~CBody();

    // A new segment; segmentId receives its identifier. 0 when nothing was written (segmentId then
    // unchanged).
    int AppendSegment(const CMyString& segment, CMyString& segmentId);
    // Replaces the segment of segmentId (appends one when segmentId is empty); a SegmentResult. For
    // kSegmentDone and kSegmentAdded segmentId names the new segment, otherwise it is unchanged.
    int UpdateSegment(const CMyString& segment, CMyString& segmentId);
    // Removes the segment of segmentId and empties segmentId (kSegmentDone); kSegmentNotFound and
    // kSegmentFailed leave the body and segmentId untouched.
    int RemoveSegment(CMyString& segmentId);
    // The segment can be found in the body.
    int CanIdentifySegment(const CMyString& segmentId);
    // The segment of segmentId differs from the given one or cannot be found; 1 without an
    // appointment item.
    int IsInviteChanged(const CMyString& segmentId, const CMyString& segment);
    // S_OK when copied, E_FAIL otherwise (also without an appointment item).
    HRESULT CopyAllContentToClipboard();
    HRESULT CopyKivoSegmentToClipboard(const CMyString& segmentId);

private:
    CComPtr<IDispatch> m_spItem;
    std::unique_ptr<CBodySegment> m_editor;
};
