// Bookmarks of the word-processor body editor: the segment is marked by one.
#include "addin/appointment/WordEditor.h"
#include "addin/appointment/WordEditorText.h"

#include "addin/appointment/SegmentLocator.h"
#include "addin/appointment/SegmentText.h"
#include "platform/host/HostObjectModel.h"
#include "records/JsonText.h"
#include "support/Log.h"

#include <algorithm>
#include <cwctype>

using namespace word_editor_text;

// Finds, adds and deletes the document's bookmarks, which the body editor uses to mark its
// segment. WalkBookmarks reads the bookmark collection of the content range and hands each
// bookmark, with its name, to a visitor. It starts at the highest index and works down, so a
// visitor that deletes a bookmark does not shift the ones still to come; the other methods are all
// such visitors. FindBookmark looks up the name stored in the segment identifier, so m_segId must
// already be filled. WalkBookmarks returns false only when the collection cannot be read, so
// callers decide by what their visitor recorded.
template <class Visit> bool CWordEditor::WalkBookmarks(Visit visit)
{
    CWordRange content = Content();
    if (!content.IsValid())
    {
        LOG_ERROR << L"spRange == NULL";
        return false;
    }
    CComPtr<IDispatch> bookmarks = content.Object(L"Bookmarks");
    CComVariant count;
    if (!bookmarks || FAILED(DispGetProperty(bookmarks, L"Count", &count)) || FAILED(count.ChangeType(VT_I4)))
    {
        LOG_ERROR << L"spBookmarks == NULL";
        return false;
    }
    for (LONG index = V_I4(&count); index >= 0; --index)
    {
        CComVariant bookmark;
        CComVariant name;
        if (FAILED(DispGetIndexedProperty(bookmarks, L"Item", CComVariant(index), &bookmark)) ||
            V_VT(&bookmark) != VT_DISPATCH || !V_DISPATCH(&bookmark) ||
            FAILED(DispGetProperty(V_DISPATCH(&bookmark), L"Name", &name)) ||
            FAILED(name.ChangeType(VT_BSTR)))
            continue;
        if (visit(V_DISPATCH(&bookmark), CMyString(V_BSTR(&name))))
            return true;
    }
    return true;
}

// An empty name fails before anything is added. The range is narrowed to start..end and passed to
// Add. The Start and End puts that follow are not checked, so true means Add returned a bookmark.
bool CWordEditor::AddBookmark(const CMyString& name, long start, long end)
{
    CAutoFunTrace trace(L"CWordEditor::AddBookmark");
    CWordRange range = Content();
    if (!range.IsValid())
    {
        LOG_ERROR << L"spRange == NULL";
        return false;
    }
    CComPtr<IDispatch> bookmarks = range.Object(L"Bookmarks");
    if (!bookmarks)
    {
        LOG_ERROR << L"spBookmarks == NULL";
        return false;
    }
    if (name.IsEmpty())
    {
        LOG_ERROR << L"AddBookmark: empty bookmark name";
        return false;
    }
    CComVariant bookmark;
    if (!range.SetRange(start, end) ||
        FAILED(DispCallMethod(bookmarks, L"Add", {CComVariant(name.GetString()), CComVariant(range.Get())},
                              &bookmark)) ||
        V_VT(&bookmark) != VT_DISPATCH || !V_DISPATCH(&bookmark))
    {
        LOG_ERROR << L"spNewBookmark == NULL";
        return false;
    }
    DispPutProperty(V_DISPATCH(&bookmark), L"Start", CComVariant(start));
    DispPutProperty(V_DISPATCH(&bookmark), L"End", CComVariant(end));
    return true;
}

CMyString CWordEditor::GetBookmarkName() const
{
    return segtext::MemberText(m_segId, "bookmark");
}

// The name must match exactly here, unlike in BookmarkExists. Because the walk runs from the last
// bookmark, the highest-indexed bookmark of that name is taken. Both positions must read as
// integers; otherwise false is returned and start and end are left as they were.
bool CWordEditor::FindBookmark(long& start, long& end)
{
    const CMyString sought = GetBookmarkName();
    if (sought.IsEmpty())
    {
        LOG_ERROR << L"bookmark name is empty";
        return false;
    }
    if (!m_spWord)
    {
        LOG_ERROR << L"m_spWord == FALSE";
        return false;
    }
    CComPtr<IDispatch> found;
    WalkBookmarks([&](IDispatch* bookmark, const CMyString& name) {
        LOG_INFO << name.GetString() << L" " << sought.GetString();
        if (name != sought)
            return false;
        LOG_INFO << L"Find the Bookmark";
        found = bookmark;
        return true;
    });
    CComVariant first;
    CComVariant last;
    if (!found || FAILED(DispGetProperty(found, L"Start", &first)) || FAILED(first.ChangeType(VT_I4)) ||
        FAILED(DispGetProperty(found, L"End", &last)) || FAILED(last.ChangeType(VT_I4)))
    {
        LOG_ERROR << L"spBookmark == NULL";
        return false;
    }
    start = V_I4(&first);
    end = V_I4(&last);
    return true;
}

// Every bookmark of exactly that name is deleted, since the visitor never stops the walk. Gives
// true when at least one Delete succeeded. The call is placed before the || so a later failure
// cannot hide an earlier success.
bool CWordEditor::RemoveBookmark(const CMyString& name)
{
    CAutoFunTrace trace(L"CWordEditor::RemoveBookmark");
    if (name.IsEmpty())
        return false;
    bool deleted = false;
    WalkBookmarks([&](IDispatch* bookmark, const CMyString& candidate) {
        LOG_INFO << candidate.GetString() << L" " << name.GetString();
        if (candidate == name)
            deleted = SUCCEEDED(DispCallMethod(bookmark, L"Delete")) || deleted;
        return false;
    });
    return deleted;
}

// Deletes each bookmark in the document, not only the segment's. Gives false when there were none
// or when no Delete succeeded.
bool CWordEditor::RemoveAllBookmarks()
{
    CAutoFunTrace trace(L"CWordEditor::RemoveAllBookmarks");
    bool deleted = false;
    WalkBookmarks([&](IDispatch* bookmark, const CMyString&) {
        LOG_INFO << L"Delete Bookmark";
        deleted = SUCCEEDED(DispCallMethod(bookmark, L"Delete")) || deleted;
        return false;
    });
    return deleted;
}

// The word processor does not tell bookmark names apart by letter case.
bool CWordEditor::BookmarkExists(const CMyString& name)
{
    bool exists = false;
    // exists is rewritten at each visit, but the visitor stops the walk at the first match, so it
    // ends true only when one matched. It is also false when the collection cannot be read.
    WalkBookmarks([&](IDispatch*, const CMyString& candidate) {
        exists = candidate.CompareNoCase(name) == 0;
        return exists;
    });
    return exists;
}
