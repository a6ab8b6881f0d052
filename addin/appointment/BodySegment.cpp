// What both body editors do alike.
#include "addin/appointment/BodySegment.h"

#include "support/Log.h"

// The whole body is erased only after a copy of it reached the clipboard, so the user can paste it
// back; either way the segment is appended and Append's result returned.
int CBodySegment::ReplaceLostSegment(const CMyString& segment)
{
    CAutoFunTrace trace(L"CBodySegment::ReplaceLostSegment");
    if (CopyAllContentToClipboard())
    {
        LOG_INFO << L"the body is on the clipboard, erase it";
        EraseAllContent();
    }
    else
    {
        LOG_WARNING << L"cannot copy the body to the clipboard, keep it and add the segment";
    }
    return Append(segment);
}
