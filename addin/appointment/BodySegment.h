#pragma once

// The invitation segment in an appointment's body, as one kind of body editor sees it. The segment
// (CustMailSeg) is a JSON text {"txt": plain text, "html": HTML}; its identifier (SegId) is the JSON
// text the editor hands back after writing it, kept with the appointment and passed back on every
// later request about the same segment. Everything in the body outside the segment is the user's and
// stays as it is.

#include <functional>

#include "support/MyString.h"

// What the editors are told by their caller.
struct BodyEditorSettings
{
    // Write into the item's plain body even when its window edits with the word processor.
    bool forcePlaintext = false;
    // Where the temporary HTML file of a formatted invitation is written; empty: the product's
    // per-user data folder.
    CMyString dataFolder;
    // Source of random names ("q" and five hexadecimal digits) for bookmarks and temporary files;
    // null: made from a new GUID.
    std::function<CMyString()> makeName;
};

// Results of updating and removing a segment.
enum SegmentResult : int
{
    // A write failed: the body, its marks and the identifier are as they were.
    kSegmentFailed = -1,
    // The body already holds the segment; nothing was written.
    kSegmentUnchanged = 0,
    // Written in place of the old segment (or as the first one), or removed.
    kSegmentDone = 1,
    // Written as a new segment because the old one could not be found: whatever is left of the old
    // one stays in the body, and the user must be told to remove it by hand.
    kSegmentAdded = 2,
    // Remove: the segment could not be found; the body is untouched.
    kSegmentNotFound = 3,
};

// The abstract body editor. A failed operation leaves the body, its marks and the identifier as
// they were.
class CBodySegment
{
public:
    virtual ~CBodySegment() = default;

    // Inserts a new segment and keeps its identifier. A segment without text writes nothing.
    // Nonzero when done.
    virtual int Append(const CMyString& segment) = 0;
    // Takes the identifier of the segment to work on.
    virtual int Init(const CMyString& segmentId) = 0;
    // Replaces the segment taken by Init (a SegmentResult); the editor then holds the identifier
    // to hand out for kSegmentDone and kSegmentAdded.
    virtual int Update(const CMyString& segment) = 0;
    // Removes the segment taken by Init (a SegmentResult).
    virtual int Remove() = 0;
    // The identifier kept by the editor.
    virtual int GetID(CMyString& segmentId) = 0;
    virtual void EraseAllContent() = 0;
    // The segment taken by Init differs from the given one, the user changed it in the body, or it
    // cannot be found.
    virtual int IsInviteChanged(const CMyString& segment) = 0;
    // The whole body onto the clipboard; false when nothing was copied.
    virtual int CopyAllContentToClipboard() = 0;
    // The segment of that identifier onto the clipboard, or the whole body when it cannot be found.
    virtual int CopyKivoSegmentToClipboard(const CMyString& segmentId) = 0;
    // After Init: the identifier names text that was written into the body. One whose segment had
    // no text names nothing, so there is nothing to find again and nothing to lose.
    virtual bool IsSegmentWritten() = 0;
    // After Init: the segment can be found in the body.
    virtual bool IsSegmentPresent() = 0;
};
