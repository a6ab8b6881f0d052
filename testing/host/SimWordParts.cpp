// Bookmarks, window and selection, characters and formatting objects of the document.
#include "testing/host/SimHost.h"
#include "testing/host/SimWordParts.h"

#include <algorithm>
#include <cwctype>

namespace simhost
{

void CSimBookmark::Setup()
{
    // Name is read-only because it has a getter and no setter. The name is fixed at Init, so a
    // later Add with the same name leaves this string as it was first spelled.
    AddProperty(L"Name", [this](CDispCallArgs&, CComVariant& out) {
        out = m_name.c_str();
        return S_OK;
    });
    // With ranged false, a bookmark gets Start and End but no SetRange or Collapse. The read side
    // calls Text() first so that a pending put of the Body has moved the span before it is
    // returned. The write side goes through Move, which orders and clamps the span.
    AddSpanMembers(
        *this,
        [this] {
            m_document->Text();
            return m_span;
        },
        [this](const CSimSpan& span) { Move(span.start, span.end); }, false);
    AddProperty(L"Empty", [this](CDispCallArgs&, CComVariant& out) {
        m_document->Text();
        out = m_span.start == m_span.end;
        return S_OK;
    });
    AddProperty(L"Range", [this](CDispCallArgs&, CComVariant& out) {
        m_document->Text();
        // A separate range starts at the bookmark's current positions. Moving that range later
        // with SetRange does not move the bookmark.
        SetResult(out, m_document->NewRange(m_span.start, m_span.end));
        return S_OK;
    });
    AddMethod(L"Delete", [this](CDispCallArgs&, CComVariant&) {
        // The journal line is written before the document drops the bookmark. Once m_document is
        // cleared by Detach, CheckCallable fails every further call.
        m_host->Note(L"Delete bookmark " + m_name);
        m_document->DeleteBookmark(this);
        return S_OK;
    });
}

void CSimBookmark::Init(CSimDocument* document, const std::wstring& name, long start, long end)
{
    m_document = document;
    m_name = name;
    SetLabel(L"Bookmark " + name);
    // Track runs before Move so that the span is registered before it gets its first positions.
    // For example, Init(doc, L"x", 5, 2) ends with the span {5, 5}, clamped to the text.
    m_document->Track(&m_span);
    Move(start, end);
}

long CSimBookmark::Start() const
{
    // A detached bookmark keeps its last positions and no longer catches up with the text.
    if (m_document)
        m_document->Text();
    return m_span.start;
}

long CSimBookmark::End() const
{
    if (m_document)
        m_document->Text();
    return m_span.end;
}

void CSimBookmark::Move(long start, long end)
{
    // An end before the start is raised to the start, so Move(8, 3) gives the empty span {8, 8}.
    // Clamp then limits it to the document.
    m_span = CSimSpan{start, std::max(start, end)};
    m_document->Clamp(m_span);
}

HRESULT CSimBookmark::CheckCallable()
{
    HRESULT hr = CSimObject::CheckCallable();
    // A deleted bookmark answers nothing any more.
    return SUCCEEDED(hr) && !m_document ? E_FAIL : hr;
}

void CSimBookmarks::Init(CSimDocument* document, CSimRange* range)
{
    m_document = document;
    m_range = range;
    // Holding the range's dispatch keeps the range alive while this collection exists, so the raw
    // m_range pointer stays usable.
    m_heldRange = range ? range->GetDispatch() : nullptr;
}

void CSimBookmarks::Setup()
{
    AddProperty(L"Count", [this](CDispCallArgs&, CComVariant& out) {
        // Elements is recomputed on each call, so Count follows edits and the range's current
        // bounds.
        out = static_cast<long>(Elements().size());
        return S_OK;
    });
    AddProperty(
        L"Item",
        [this](CDispCallArgs& args, CComVariant& out) {
            // One snapshot serves both the name lookup and the index lookup.
            const std::vector<CSimBookmark*> elements = Elements();
            const VARIANT* index = args.Get(0);
            // A string argument is a name, and any other type is converted to a 1-based index. A
            // null BSTR is treated as an empty name.
            if (index && V_VT(index) == VT_BSTR)
            {
                const std::wstring name = V_BSTR(index) ? V_BSTR(index) : L"";
                for (CSimBookmark* bookmark : elements)
                    if (::CompareStringOrdinal(bookmark->Name().c_str(), -1, name.c_str(), -1, TRUE) ==
                        CSTR_EQUAL)
                    {
                        SetResult(out, bookmark);
                        return S_OK;
                    }
                return Raise(E_INVALIDARG, L"The requested member of the collection does not exist.");
            }
            LONG position = 0;
            HRESULT hr = args.ToLong(0, position);
            if (FAILED(hr))
                return hr;
            // With three bookmarks, Item(1) is elements[0] and Item(3) is elements[2]. Item(0) or
            // Item(4) raises DISP_E_BADINDEX, while an unknown name raises E_INVALIDARG.
            if (position < 1 || static_cast<size_t>(position) > elements.size())
                return Raise(DISP_E_BADINDEX, L"The requested member of the collection does not exist.");
            SetResult(out, elements[static_cast<size_t>(position - 1)]);
            return S_OK;
        },
        nullptr, 1, 1);
    AddMethod(
        L"Exists",
        [this](CDispCallArgs& args, CComVariant& out) {
            std::wstring name;
            HRESULT hr = args.ToText(0, name);
            if (FAILED(hr))
                return hr;
            bool exists = false;
            // Only Elements is searched, so for a range's collection a bookmark outside the range
            // reports false even though the document has it.
            for (CSimBookmark* bookmark : Elements())
                exists = exists || ::CompareStringOrdinal(bookmark->Name().c_str(), -1, name.c_str(), -1,
                                                          TRUE) == CSTR_EQUAL;
            out = exists;
            return S_OK;
        },
        1, 1);
    AddMethod(
        L"Add", [this](CDispCallArgs& args, CComVariant& out) { return Add(args, out); }, 1, 2);
}

std::vector<CSimBookmark*> CSimBookmarks::Elements() const
{
    std::vector<CSimBookmark*> elements = m_document->Bookmarks();
    if (!m_range)
        return elements;
    const long start = m_range->Start();
    const long end = m_range->End();
    elements.erase(std::remove_if(elements.begin(), elements.end(),
                                  [start, end](const CSimBookmark* bookmark) {
                                      // A bookmark is kept only if it lies wholly inside. For a
                                      // range of 10-20, bookmarks at 10-20 and 20-20 stay, while
                                      // 9-15 and 15-21 are dropped.
                                      return bookmark->Start() < start || bookmark->End() > end;
                                  }),
                   elements.end());
    return elements;
}

bool CSimBookmarks::IsValidName(const std::wstring& name)
{
    // "a_1" passes, but "1a", "_a", an empty name and a 41-character name fail.
    if (name.empty() || name.size() > 40 || !std::iswalpha(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswalnum(c) || c == L'_'; });
}

HRESULT CSimBookmarks::Add(CDispCallArgs& args, CComVariant& out)
{
    std::wstring name;
    HRESULT hr = args.ToText(0, name);
    if (FAILED(hr))
        return hr;
    if (!IsValidName(name))
        return Raise(E_INVALIDARG, L"Bad bookmark name.");
    m_document->Text();
    long start = m_document->Selection().start;
    long end = m_document->Selection().end;
    // The positions come from three places in order, each later one winning: the selection, then
    // the collection's own range, then an explicit Range argument.
    if (m_range)
    {
        start = m_range->Start();
        end = m_range->End();
    }
    if (args.Has(1))
    {
        CComPtr<IDispatch> range;
        if (FAILED(hr = args.ToDispatch(1, range)))
            return hr;
        CComVariant first;
        CComVariant last;
        // Any object whose Start and End convert to VT_I4 is accepted, not only a range; a
        // Selection or a bookmark works too. A null object or an unreadable property raises
        // DISP_E_TYPEMISMATCH.
        if (!range || FAILED(DispGetProperty(range, L"Start", &first)) ||
            FAILED(DispGetProperty(range, L"End", &last)) || FAILED(first.ChangeType(VT_I4)) ||
            FAILED(last.ChangeType(VT_I4)))
            return Raise(DISP_E_TYPEMISMATCH, L"Type mismatch.");
        start = V_I4(&first);
        end = V_I4(&last);
    }
    CSimBookmark* bookmark = m_document->AddBookmark(name, start, end);
    // The note reads the bookmark back, so it shows where the bookmark actually ended up after
    // ordering and clamping, not the numbers that were asked for.
    m_host->Note(L"Add bookmark " + name + L" " + std::to_wstring(bookmark->Start()) + L"-" +
                 std::to_wstring(bookmark->End()));
    SetResult(out, bookmark);
    return S_OK;
}

void CSimSelection::Setup()
{
    AddSpanMembers(
        *this, [this] { return m_document->Selection(); },
        [this](const CSimSpan& span) { m_document->Select(span.start, span.end); }, true);
    AddProperty(L"Text", [this](CDispCallArgs&, CComVariant& out) {
        // The text is read before the selection, and both reads happen after the same catch-up, so
        // the span indexes that same string.
        const std::wstring text = m_document->Text();
        const CSimSpan span = m_document->Selection();
        out =
            text.substr(static_cast<size_t>(span.start), static_cast<size_t>(span.end - span.start)).c_str();
        return S_OK;
    });
    AddProperty(L"Range", [this](CDispCallArgs&, CComVariant& out) {
        m_document->Text();
        // The range is a copy of the selection's positions; moving it does not move the selection.
        SetResult(out, m_document->NewRange(m_document->Selection().start, m_document->Selection().end));
        return S_OK;
    });
}

void CSimWordWindow::Setup()
{
    // The same CSimSelection created in Init is returned on each access, which is why Init must
    // run before Selection is asked for.
    AddObject(L"Selection", [this] { return m_selection->GetDispatch(); });
    AddObject(L"Document", [this] { return m_document->GetDispatch(); });
}

void CSimWordWindow::Init(CSimDocument* document)
{
    m_document = document;
    m_selection = m_host->Create<CSimSelection>(L"Selection", this);
    m_selection->Init(document);
}

void CSimCharacters::Setup()
{
    AddProperty(L"Count", [this](CDispCallArgs&, CComVariant& out) {
        out = m_span.end - m_span.start;
        return S_OK;
    });
    AddProperty(
        L"Item",
        [this](CDispCallArgs& args, CComVariant& out) {
            LONG index = 0;
            HRESULT hr = args.ToLong(0, index);
            if (FAILED(hr))
                return hr;
            // Indexes are 1-based. For a span of 10-15, Item accepts 1 through 5.
            if (index < 1 || index > m_span.end - m_span.start)
                return Raise(DISP_E_BADINDEX, L"The requested member of the collection does not exist.");
            SetResult(out, CharacterAt(index));
            return S_OK;
        },
        nullptr, 1, 1);
    AddProperty(L"First", [this](CDispCallArgs&, CComVariant& out) {
        // An empty span gives a null result for both First and Last.
        SetResult(out, m_span.end > m_span.start ? CharacterAt(1) : nullptr);
        return S_OK;
    });
    AddProperty(L"Last", [this](CDispCallArgs&, CComVariant& out) {
        SetResult(out, m_span.end > m_span.start ? CharacterAt(m_span.end - m_span.start) : nullptr);
        return S_OK;
    });
}

void CSimCharacters::Init(CSimDocument* document, long start, long end)
{
    m_document = document;
    // The span is not registered with Track, so edits made after Init do not move it. Count and
    // Item keep the original positions.
    m_span = CSimSpan{start, end};
}

CComPtr<CSimRange> CSimCharacters::CharacterAt(long index)
{
    // The i-th character sits at offset start + i - 1. For a span of 10-15, Item(1) is the range
    // 10-11 and Item(5) is 14-15.
    const long at = m_span.start + index - 1;
    return m_document->NewRange(at, at + 1);
}

void CSimFont::Setup()
{
    AddValue(L"Bold", CComVariant(0L));
    AddValue(L"Italic", CComVariant(0L));
    AddValue(L"ColorIndex", CComVariant(0L));
    AddValue(L"Underline", CComVariant(0L));
    AddValue(L"Size", CComVariant(11.0f));
    AddValue(L"StrikeThrough", CComVariant(0L));
    AddValue(L"DoubleStrikeThrough", CComVariant(0L));
    AddValue(L"Name", CComVariant(L"Calibri"));
}

void CSimParagraphs::Setup()
{
    AddValue(L"Alignment", CComVariant(0L));
    AddValue(L"Count", CComVariant(1L), false);
}

void CSimListFormat::Setup()
{
    AddMethod(
        L"RemoveNumbers",
        [this](CDispCallArgs&, CComVariant&) {
            // NumberType is accepted and ignored. The positions logged are the ones given at Init,
            // not the range's current positions.
            m_host->Note(L"RemoveNumbers " + std::to_wstring(m_start) + L"-" + std::to_wstring(m_end));
            return S_OK;
        },
        0, 1);
}

} // namespace simhost
