// The word-processor document behind an inspector: its text is the item's Body, edited through
// ranges, marked by bookmarks and pointed at by the window's selection.
//
// Positions are character offsets into the text. Every edit (a range's Text, InsertAfter,
// InsertBefore, Delete, InsertFile; a put of the item's Body, taken as the user's edit of the part
// that differs) moves the document's bookmarks, live ranges and selection as a word processor does:
// text inserted at or before a start shifts it, text inserted strictly inside extends the end,
// text inserted at an end stays outside, and deleted text shrinks what covered it. A range that
// makes an edit covers what it wrote afterwards. A put of the Body is caught up with at the
// document's next use, so puts with no use in between count as one edit.
//
//   CSimDocument* document = item->GetInspector()->Document();
//   document->SetText(L"Dear all,\r\nsee below.");      // as the user typing
//   document->AddBookmark(L"mine", 0, 8);
//   document->Select(9, 9);                              // the insertion point
//   document->Bookmark(L"mine")->End();                  // where it is after the add-in's edits
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/host/SimCollection.h"

namespace simhost
{

class CSimItem;
class CSimRange;
class CSimBookmark;
class CSimBookmarks;
class CSimWordWindow;

// A start and an end in a document that edits keep up to date.
struct CSimSpan
{
    long start = 0;
    long end = 0;
};

class CSimDocument : public CSimObject
{
public:
    void Setup() override;
    void Shutdown() override;
    // The document opens on the item's Body, with the insertion point at the start.
    void SetItem(CSimItem* item);

    // The text, brought up to date with the item's Body first.
    std::wstring Text();
    long Length() { return static_cast<long>(Text().size()); }
    // Host side: the user changes the text; only the part that differs counts as edited.
    void SetText(const std::wstring& text);
    // Replaces [start, end) (clamped) by the text, moving what tracks positions.
    void Edit(long start, long end, const std::wstring& text);

    // A range for one caller; it goes with the caller's last reference.
    CComPtr<CSimRange> NewRange(long start, long end);
    // Host side: bookmarks. Adding an existing name moves that bookmark.
    CSimBookmark* AddBookmark(const std::wstring& name, long start, long end);
    // By name (without regard to case, as the word processor matches them), or null.
    CSimBookmark* Bookmark(const std::wstring& name) const;
    // In document order (by start, then end).
    std::vector<CSimBookmark*> Bookmarks() const;
    void DeleteBookmark(CSimBookmark* bookmark);
    // Host side: the insertion point or selected text of the document's window.
    void Select(long start, long end);
    const CSimSpan& Selection()
    {
        Text();
        return m_selection;
    }

    // For ranges, bookmarks and the selection: positions kept up to date until Untrack (or the
    // host going away).
    void Track(CSimSpan* span);
    void Untrack(CSimSpan* span);
    void Clamp(CSimSpan& span);

private:
    void Sync();
    void Adjust(long start, long end, long inserted);

    CSimItem* m_item = nullptr;
    std::wstring m_text;
    std::vector<CSimSpan*> m_tracked;
    std::vector<CSimBookmark*> m_bookmarks;
    CSimSpan m_selection;
    CSimBookmarks* m_allBookmarks = nullptr;
    CSimCollection* m_windows = nullptr;
    CSimWordWindow* m_window = nullptr;
};

// A range of the document: Start, End, Text, SetRange, InsertAfter, InsertBefore, Delete,
// Collapse, Copy (its text to the system clipboard as Unicode text), InsertFile, Bookmarks,
// Characters, Font, HighlightColorIndex, Paragraphs, ListFormat, Document.
class CSimRange : public CSimObject
{
public:
    ~CSimRange() override;
    void Setup() override;
    void Shutdown() override;
    void Init(CSimDocument* document, long start, long end);
    long Start() const { return m_span.start; }
    long End() const { return m_span.end; }

private:
    void AddEditMembers();
    void AddPartMembers();
    HRESULT InsertFile(const std::wstring& path);
    std::wstring Text();

    CSimDocument* m_document = nullptr;
    CSimSpan m_span;
    CComPtr<IDispatch> m_font;
    CComPtr<IDispatch> m_paragraphs;
};

// Start and End (get and put; a put keeps the start at or before the end) of an object whose span
// `read` gives after catching up with the text and `move` sets; with `ranged`, also SetRange(Start,
// End) and Collapse([Direction]) (1, the default, towards the start; 0 towards the end).
void AddSpanMembers(CSimObject& object, std::function<CSimSpan()> read,
                    std::function<void(const CSimSpan&)> move, bool ranged);

// The text of an HTML file as the document shows it here: tags and comments dropped, the usual
// character entities decoded, everything else kept as it stands.
std::wstring TextOfHtml(const std::wstring& html);

} // namespace simhost
