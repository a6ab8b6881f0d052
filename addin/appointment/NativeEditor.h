#pragma once

// The body editor that works on an appointment item's plain-text Body. A new segment is appended to
// the end of the body; a stored one is found again by its text as SegmentLocator.h describes, which
// works for the word-processor editor's identifiers as well. Copies go to the clipboard as Unicode
// text.
//
// Identifier: {"at": where the segment was written, "editor": "plain", "markers": the meeting's own
// texts, "txt": its text}; "at" and "markers" may be missing.

#include <string>

#include "addin/appointment/BodyAttachments.h"
#include "addin/appointment/BodySegment.h"
#include "addin/appointment/SegmentLocator.h"
#include "platform/atl/Atl.h"

class CNativeEditor : public CBodySegment
{
public:
    explicit CNativeEditor(IDispatch* item);
    ~CNativeEditor() override;

    int Append(const CMyString& segment) override;
    int Init(const CMyString& segmentId) override;
    int Update(const CMyString& segment) override;
    int Remove() override;
    int GetID(CMyString& segmentId) override;
    void EraseAllContent() override;
    int IsInviteChanged(const CMyString& segment) override;
    int CopyAllContentToClipboard() override;
    int CopyKivoSegmentToClipboard(const CMyString& segmentId) override;
    bool IsSegmentWritten() override;
    bool IsSegmentPresent() override;

private:
    bool ReadBody(std::wstring& body) const;
    bool WriteBody(const std::wstring& body);
    static CMyString GetSegmentText(const CMyString& segment);
    static bool ParseID(const CMyString& segmentId, StoredSegment& stored);
    int GenerateID(const CMyString& text, const CMyString& segment, long at);
    int GetContent(std::wstring& body) const;
    bool IdentifySeg(const CMyString& segmentId, SegmentSpan& place, std::wstring& body) const;
    // Reads the body and finds the written segment in it: kSegmentFailed when the body cannot be
    // read, kSegmentNotFound when the segment is not there, else kSegmentDone with `place` set.
    int FindWrittenSegment(std::wstring& body, SegmentSpan& place) const;

    CComPtr<IDispatch> m_spItem;
    CMyString m_segId;
    CBodyAttachments m_attachments;
};
