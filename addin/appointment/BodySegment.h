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

// The abstract body editor. Every operation but EraseAllContent returns nonzero for success or yes.
class CBodySegment
{
public:
    virtual ~CBodySegment() = default;

    // Inserts a new segment and keeps its identifier. A segment without text writes nothing.
    virtual int Append(const CMyString& segment) = 0;
    // Takes the identifier of the segment to work on (the word-processor editor also locates it).
    virtual int Init(const CMyString& segmentId) = 0;
    // Replaces the segment taken by Init; 1 when the editor holds the identifier to hand out.
    virtual int Update(const CMyString& segment) = 0;
    // Removes the segment taken by Init; 1 when removed. A segment that cannot be found leaves the
    // body untouched.
    virtual int Remove() = 0;
    // The identifier kept by the editor.
    virtual int GetID(CMyString& segmentId) = 0;
    virtual void EraseAllContent() = 0;
    // The segment taken by Init differs from the given one or cannot be found.
    virtual int IsInviteChanged(const CMyString& segment) = 0;
    // The whole body onto the clipboard; false when nothing was copied.
    virtual int CopyAllContentToClipboard() = 0;
    // The segment of that identifier onto the clipboard, or the whole body when it cannot be found.
    virtual int CopyKivoSegmentToClipboard(const CMyString& segmentId) = 0;
    // After Init: the identifier names text that was written into the body. One whose segment had
    // no text names nothing, so there is nothing to find again and nothing to lose.
    virtual bool IsSegmentWritten() = 0;

    // The segment taken by Init is lost while the body still holds whatever became of it: the
    // body is copied to the clipboard and emptied only when the copy worked, then the new segment
    // is appended. A body that could not be copied is kept whole.
    int ReplaceLostSegment(const CMyString& segment);
};
