// The parts of the word-processor document: bookmarks and their collection, the window with its
// selection, the characters of a range and the formatting objects a range hands out.
#pragma once

#include "testing/host/SimWordDocument.h"

namespace simhost
{

// Bookmark: Name (read-only), Start, End, Empty, Range, Delete(). Once deleted, calls fail.
class CSimBookmark : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimDocument* document, const std::wstring& name, long start, long end);
    const std::wstring& Name() const { return m_name; }
    // Where it is now (the document first catches up with a put of the item's Body).
    long Start() const;
    long End() const;
    void Move(long start, long end);
    CSimSpan& Span() { return m_span; }
    // The document let go of it.
    void Detach() { m_document = nullptr; }

protected:
    HRESULT CheckCallable() override;

private:
    CSimDocument* m_document = nullptr;
    std::wstring m_name;
    CSimSpan m_span;
};

// Bookmarks of the document, or of a range (those lying wholly inside it): Count, Item(i or
// name) (1-based, in document order; a name is matched without regard to case), Exists(Name),
// Add(Name, [Range]) (without a range: the collection's range, or the selection). A name must
// begin with a letter and hold letters, digits and "_" only, 40 at most.
class CSimBookmarks : public CSimObject
{
public:
    void Setup() override;
    // Bookmarks of a range hold the range.
    void Init(CSimDocument* document, CSimRange* range);
    std::vector<CSimBookmark*> Elements() const;
    static bool IsValidName(const std::wstring& name);

private:
    HRESULT Add(CDispCallArgs& args, CComVariant& out);

    CSimDocument* m_document = nullptr;
    CSimRange* m_range = nullptr;
    CComPtr<IDispatch> m_heldRange;
};

// The selection of the document's window: Start, End, Text, Range, SetRange, Collapse.
class CSimSelection : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimDocument* document) { m_document = document; }

private:
    CSimDocument* m_document = nullptr;
};

// The document's window (listed in Windows while the item's inspector is shown): Selection,
// Document.
class CSimWordWindow : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimDocument* document);

private:
    CSimDocument* m_document = nullptr;
    CSimSelection* m_selection = nullptr;
};

// Characters of a range: Count, Item(i) (a range over the i-th character), First, Last.
class CSimCharacters : public CSimObject
{
public:
    void Setup() override;
    void Init(CSimDocument* document, long start, long end);

private:
    CComPtr<CSimRange> CharacterAt(long index);

    CSimDocument* m_document = nullptr;
    CSimSpan m_span;
};

// Font of a range: Bold, Italic, ColorIndex, Underline, Size, StrikeThrough,
// DoubleStrikeThrough, Name; plain values, not applied to the text.
class CSimFont : public CSimObject
{
public:
    void Setup() override;
};

// Paragraphs of a range: Alignment (a plain value) and Count.
class CSimParagraphs : public CSimObject
{
public:
    void Setup() override;
};

// ListFormat of a range: RemoveNumbers([NumberType]), noted in the journal with the range's
// positions ("RemoveNumbers 12-40").
class CSimListFormat : public CSimObject
{
public:
    void Setup() override;
    void Init(long start, long end) { m_start = start, m_end = end; }

private:
    long m_start = 0;
    long m_end = 0;
};

} // namespace simhost
