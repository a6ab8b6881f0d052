#pragma once

// The attachments of an appointment item and the body positions the host anchors them at, read once,
// so that attachments that would land inside a newly written segment are moved to its start.

#include <vector>

#include "platform/atl/Atl.h"

class CBodyAttachments
{
public:
    CBodyAttachments();
    CBodyAttachments(const CBodyAttachments&) = delete;
    CBodyAttachments& operator=(const CBodyAttachments&) = delete;
    virtual ~CBodyAttachments();

    // Reads the item's attachments and their positions, then moves those inside (start, end];
    // 0 without an appointment item or attachments collection.
    int Init(IDispatch* item, int start, int end);
    // Every recorded attachment whose recorded position lies in (start, end] gets the position start,
    // start + 1, ... in recorded order; start is advanced past them. Returns 1.
    int MoveAttachmentsToRangeStart(int& start, int& end);
    int GetAttachmentPos(std::vector<int>& positions) const;
    int Uninit();

private:
    CComPtr<IDispatch> m_spItem;
    std::vector<int> m_positions;
    std::vector<CComPtr<IDispatch>> m_spAttachments;
    int m_start = 0;
    int m_end = 0;
};
