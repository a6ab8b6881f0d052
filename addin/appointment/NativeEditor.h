#pragma once

// The body editor that works on an appointment item's plain-text Body. A new segment is appended to
// the end of the body; a stored one is found again by its text (or, when the user changed its
// middle, from its first to its last line), nearest to where it was written. Copies go to the
// clipboard as Unicode text.
//
// Identifier: {"at": where the segment was written, "txt": its text}; "txt" of any identifier serves,
// "at" is a hint that may be missing.

#include <string>

#include "addin/appointment/BodyAttachments.h"
#include "addin/appointment/BodySegment.h"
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

    // Where a stored text stands in the body: [start, end).
    struct Place
    {
        long start = 0;
        long end = 0;
    };
    // Finds the stored text in the body. A text of nothing but blanks is never found. Its exact
    // occurrences come first, then its text without the blanks around it (widened over them where
    // they still stand), then the stretch from its first line to the next occurrence of its last
    // line; of several, the one nearest `hint` (the last one when there is no hint, -1).
    static bool FindStoredText(const std::wstring& body, const std::wstring& stored, long hint, Place& place);

private:
    bool ReadBody(std::wstring& body) const;
    void WriteBody(const std::wstring& body);
    static CMyString GetSegmentText(const CMyString& segment);
    static int ParseID(const CMyString& segmentId, CMyString& text, long& hint);
    int GenerateID(const CMyString& text, long at);
    int GetContent(std::wstring& body) const;
    bool IdentifySeg(const CMyString& segmentId, Place& place, std::wstring& body) const;

    CComPtr<IDispatch> m_spItem;
    CMyString m_segId;
    CBodyAttachments m_attachments;
};
