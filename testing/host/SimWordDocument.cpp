// The inspector's word-processor document: text over the item's Body, ranges and what edits move.
#include "testing/host/SimHost.h"
#include "testing/host/SimWordParts.h"

#include "support/Clipboard.h"
#include "support/MyString.h"
#include "support/Paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace simhost
{
namespace
{
// Where a position ends up when [start, end) is replaced by `inserted` characters.
long MoveStart(long position, long start, long end, long inserted)
{
    if (position < start)
        return position;
    if (start == end)
        return position + inserted;
    if (position >= end)
        return position + inserted - (end - start);
    return start;
}

long MoveEnd(long position, long start, long end, long inserted)
{
    if (position <= start)
        return position;
    if (position >= end)
        return position + inserted - (end - start);
    return start + inserted;
}

// A text file: UTF-16LE after the mark FF FE, otherwise UTF-8 (with or without its mark).
bool ReadTextFile(const std::wstring& path, std::wstring& text)
{
    // The file is opened in binary mode, so the bytes reach the decoding below unchanged.
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A trailing odd byte is dropped by the division, and wchar_t is taken to be two bytes here.
    if (bytes.size() >= 2 && bytes[0] == '\xff' && bytes[1] == '\xfe')
    {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t));
        return true;
    }
    // The UTF-8 mark is skipped. A file shorter than three bytes simply does not match it.
    const size_t mark = bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    CMyString decoded;
    // Decoding works on a C string, so it stops at the first zero byte. If it fails, the caller
    // raises STG_E_FILENOTFOUND.
    if (!decoded.FromUtf8(bytes.c_str() + mark))
        return false;
    text = decoded.GetString();
    return true;
}
} // namespace

void CSimDocument::Setup()
{
    AnswerInterface(IID_WordDocument);
    CSimHost* host = m_host;
    m_selection = CSimSpan{};
    // The selection is tracked, so edits move it just as they move ranges.
    Track(&m_selection);
    AddProperty(L"Content", [this](CDispCallArgs&, CComVariant& out) {
        SetResult(out, NewRange(0, Length()));
        return S_OK;
    });
    AddMethod(
        L"Range",
        [this](CDispCallArgs& args, CComVariant& out) {
            LONG start = 0;
            // With no arguments the range covers the whole text. Init clamps both ends and
            // collapses the range at start when end comes before it.
            LONG end = Length();
            HRESULT hr = S_OK;
            if (args.Has(0) && FAILED(hr = args.ToLong(0, start)))
                return hr;
            if (args.Has(1) && FAILED(hr = args.ToLong(1, end)))
                return hr;
            SetResult(out, NewRange(start, end));
            return S_OK;
        },
        0, 2);
    AddProperty(L"Characters", [this, host](CDispCallArgs&, CComVariant& out) {
        // Each read makes a new transient collection over the length at that moment.
        CComPtr<CSimCharacters> characters = host->CreateTransient<CSimCharacters>(L"Characters", this);
        characters->Init(this, 0, Length());
        SetResult(out, characters);
        return S_OK;
    });
    // One document-wide collection is made here and given on every read.
    m_allBookmarks = host->Create<CSimBookmarks>(L"Bookmarks", this);
    m_allBookmarks->Init(this, nullptr);
    AddObject(L"Bookmarks", [this] { return m_allBookmarks->GetDispatch(); });
    m_windows = host->Create<CSimCollection>(L"Windows", this);
    m_window = host->Create<CSimWordWindow>(L"Window", this);
    m_window->Init(this);
    AddObject(L"Windows", [this] {
        // The document has a window while its item is shown.
        m_windows->Clear();
        if (m_item && m_item->ShownInspector())
            m_windows->Append(m_window);
        return m_windows->GetDispatch();
    });
}

void CSimDocument::Shutdown()
{
    // Bookmarks are detached, and the tracked list is emptied, so nothing is moved through this
    // document after shutdown.
    for (CSimBookmark* bookmark : m_bookmarks)
        bookmark->Detach();
    m_bookmarks.clear();
    m_tracked.clear();
    m_item = nullptr;
    CSimObject::Shutdown();
}

void CSimDocument::SetItem(CSimItem* item)
{
    m_item = item;
    // m_text starts as a copy of Body; later changes to Body are found by Sync.
    m_text = item ? item->ReadText(L"Body") : std::wstring();
}

std::wstring CSimDocument::Text()
{
    // Syncing first makes the text match the item's current Body.
    Sync();
    return m_text;
}

void CSimDocument::Sync()
{
    if (!m_item)
        return;
    const std::wstring body = m_item->ReadText(L"Body");
    if (body == m_text)
        return;
    // The Body was put from outside: the differing middle counts as edited.
    const size_t shorter = std::min(body.size(), m_text.size());
    // For example, going from "Hello world" to "Hello there world" gives prefix 6 and suffix 5.
    // That makes start 6, end 6 and inserted 6: an insertion at 6, and every position after it
    // moves by 6. The limit of shorter minus prefix keeps the suffix from overlapping the prefix;
    // for "aa" to "aaa" it gives an insertion of 1 at 2.
    size_t prefix = 0;
    while (prefix < shorter && body[prefix] == m_text[prefix])
        ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix && body[body.size() - 1 - suffix] == m_text[m_text.size() - 1 - suffix])
        ++suffix;
    const long start = static_cast<long>(prefix);
    const long end = static_cast<long>(m_text.size() - suffix);
    const long inserted = static_cast<long>(body.size() - suffix - prefix);
    m_text = body;
    // Spans are adjusted only after m_text holds the new body.
    Adjust(start, end, inserted);
}

void CSimDocument::SetText(const std::wstring& text)
{
    Sync();
    // Without an item, the document edits its own text. With one, the text goes through Body, and
    // Sync works out the edit, so only the part that differs moves the spans.
    if (!m_item)
    {
        Edit(0, Length(), text);
        return;
    }
    m_item->SetValue(L"Body", CComVariant(text.c_str()));
    Sync();
}

void CSimDocument::Edit(long start, long end, const std::wstring& text)
{
    Sync();
    CSimSpan edited{start, end};
    // Clamping first means Edit(-3, 100) on a 10-character text replaces [0, 10).
    Clamp(edited);
    m_text.replace(static_cast<size_t>(edited.start), static_cast<size_t>(edited.end - edited.start), text);
    Adjust(edited.start, edited.end, static_cast<long>(text.size()));
    // The write goes through SetValue so the item is notified. A later Sync then finds Body equal
    // to m_text unless something else has changed it.
    if (m_item)
        m_item->SetValue(L"Body", CComVariant(m_text.c_str()));
}

void CSimDocument::Adjust(long start, long end, long inserted)
{
    for (CSimSpan* span : m_tracked)
    {
        span->start = MoveStart(span->start, start, end, inserted);
        // After the move, an end is never left before its start.
        span->end = std::max(MoveEnd(span->end, start, end, inserted), span->start);
    }
}

void CSimDocument::Clamp(CSimSpan& span)
{
    const long length = static_cast<long>(m_text.size());
    // For example, with a length of 10, the span {12, 4} becomes {10, 10}.
    span.start = std::min(std::max(span.start, 0L), length);
    span.end = std::min(std::max(span.end, span.start), length);
}

CComPtr<CSimRange> CSimDocument::NewRange(long start, long end)
{
    // The host holds no reference on the range, so the caller's reference keeps it alive, and its
    // destructor untracks its span.
    CComPtr<CSimRange> range = m_host->CreateTransient<CSimRange>(L"Range", this);
    range->Init(this, start, end);
    return range;
}

CSimBookmark* CSimDocument::AddBookmark(const std::wstring& name, long start, long end)
{
    Sync();
    // A name that already exists, compared without case, moves that bookmark instead of adding
    // another.
    if (CSimBookmark* existing = Bookmark(name))
    {
        existing->Move(start, end);
        return existing;
    }
    CSimBookmark* bookmark = m_host->Create<CSimBookmark>(L"Bookmark", this);
    bookmark->Init(this, name, start, end);
    m_bookmarks.push_back(bookmark);
    return bookmark;
}

CSimBookmark* CSimDocument::Bookmark(const std::wstring& name) const
{
    for (CSimBookmark* bookmark : m_bookmarks)
        if (::CompareStringOrdinal(bookmark->Name().c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
            return bookmark;
    return nullptr;
}

std::vector<CSimBookmark*> CSimDocument::Bookmarks() const
{
    // Syncing first keeps the positions current. The stable sort orders by start, then by end, and
    // spans that are equal keep the order they were added in.
    const_cast<CSimDocument*>(this)->Sync();
    std::vector<CSimBookmark*> ordered = m_bookmarks;
    std::stable_sort(ordered.begin(), ordered.end(), [](const CSimBookmark* a, const CSimBookmark* b) {
        return a->Start() != b->Start() ? a->Start() < b->Start() : a->End() < b->End();
    });
    return ordered;
}

void CSimDocument::DeleteBookmark(CSimBookmark* bookmark)
{
    const auto found = std::find(m_bookmarks.begin(), m_bookmarks.end(), bookmark);
    if (found == m_bookmarks.end())
        return;
    m_bookmarks.erase(found);
    // Once untracked, the bookmark's span no longer moves with edits.
    Untrack(&bookmark->Span());
    bookmark->Detach();
}

void CSimDocument::Select(long start, long end)
{
    Sync();
    m_selection = CSimSpan{start, end};
    Clamp(m_selection);
}

void CSimDocument::Track(CSimSpan* span)
{
    // Only a raw pointer is stored, so the owner must untrack it before the span goes. Untrack
    // removes every copy of the pointer.
    m_tracked.push_back(span);
}

void CSimDocument::Untrack(CSimSpan* span)
{
    m_tracked.erase(std::remove(m_tracked.begin(), m_tracked.end(), span), m_tracked.end());
}

void CSimRange::Setup()
{
    AnswerInterface(IID_WordRange);
    AddSpanMembers(
        *this,
        [this] {
            // Text syncs and clamps, so Start and End always report positions within the current
            // text.
            Text();
            return m_span;
        },
        [this](const CSimSpan& span) {
            m_span = span;
            // Each move is clamped to the current text.
            m_document->Clamp(m_span);
        },
        true);
    AddEditMembers();
    AddPartMembers();
    AddObject(L"Document", [this] { return m_document->GetDispatch(); });
}

CSimRange::~CSimRange()
{
    // Untracking here keeps the document's tracked list from pointing at a span that no longer
    // exists.
    if (m_document)
        m_document->Untrack(&m_span);
}

void CSimRange::Shutdown()
{
    if (m_document)
        m_document->Untrack(&m_span);
    m_document = nullptr;
    CSimObject::Shutdown();
}

void CSimRange::Init(CSimDocument* document, long start, long end)
{
    m_document = document;
    // The text is synced first, so the clamp uses the current length of Body.
    m_document->Text();
    m_span = CSimSpan{start, std::max(start, end)};
    m_document->Clamp(m_span);
    m_document->Track(&m_span);
}

std::wstring CSimRange::Text()
{
    const std::wstring text = m_document->Text();
    m_document->Clamp(m_span);
    // The range is clamped again on every read, because Body may have become shorter since the
    // last one.
    return text.substr(static_cast<size_t>(m_span.start), static_cast<size_t>(m_span.end - m_span.start));
}

void CSimRange::AddEditMembers()
{
    AddProperty(
        L"Text",
        [this](CDispCallArgs&, CComVariant& out) {
            out = Text().c_str();
            return S_OK;
        },
        [this](CDispCallArgs&, const VARIANT& value) {
            std::wstring text;
            HRESULT hr = CDispCallArgs::ToText(value, text);
            if (FAILED(hr))
                return hr;
            Text();
            const long start = m_span.start;
            m_document->Edit(start, m_span.end, text);
            // After the edit, the range covers exactly the new text. For example, [2, 5) set to
            // "abcdef" becomes [2, 8).
            m_span = CSimSpan{start, start + static_cast<long>(text.size())};
            return S_OK;
        });
    auto insert = [this](bool after) {
        return [this, after](CDispCallArgs& args, CComVariant&) {
            std::wstring text;
            HRESULT hr = args.ToText(0, text);
            if (FAILED(hr))
                return hr;
            Text();
            const CSimSpan before = m_span;
            // InsertAfter edits at the end and InsertBefore at the start, and both widen the range
            // to include the new text. For example, [2, 5) with "xy" inserted before becomes [2,
            // 7).
            const long at = after ? before.end : before.start;
            m_document->Edit(at, at, text);
            m_span = CSimSpan{before.start, before.end + static_cast<long>(text.size())};
            return S_OK;
        };
    };
    AddMethod(L"InsertAfter", insert(true), 1, 1);
    AddMethod(L"InsertBefore", insert(false), 1, 1);
    AddMethod(
        L"Delete",
        [this](CDispCallArgs&, CComVariant& out) {
            Text();
            // A collapsed range deletes the character after it.
            const long end =
                m_span.start == m_span.end ? std::min(m_span.end + 1, m_document->Length()) : m_span.end;
            const long start = m_span.start;
            m_document->Edit(start, end, std::wstring());
            m_span = CSimSpan{start, start};
            out = end - start;
            return S_OK;
        },
        0, 2);
    AddMethod(L"Copy", [this](CDispCallArgs&, CComVariant&) {
        const std::wstring text = Text();
        // An empty range raises E_FAIL without touching the clipboard.
        if (text.empty())
            return Raise(E_FAIL, L"This method is not available because nothing is selected.");
        if (!CClipboardText::Write(text))
            return Raise(E_FAIL, L"The clipboard cannot be opened.");
        m_host->Note(L"Copy " + std::to_wstring(text.size()) + L" characters");
        return S_OK;
    });
    AddMethod(
        L"InsertFile",
        [this](CDispCallArgs& args, CComVariant&) {
            std::wstring path;
            HRESULT hr = args.ToText(0, path);
            // Only the path is read; the other arguments are accepted and ignored.
            return FAILED(hr) ? hr : InsertFile(path);
        },
        1, 5);
}

void CSimRange::AddPartMembers()
{
    CSimHost* host = m_host;
    AddProperty(L"Bookmarks", [this, host](CDispCallArgs&, CComVariant& out) {
        CComPtr<CSimBookmarks> bookmarks = host->CreateTransient<CSimBookmarks>(L"Bookmarks", this);
        bookmarks->Init(m_document, this);
        SetResult(out, bookmarks);
        return S_OK;
    });
    AddProperty(L"Characters", [this, host](CDispCallArgs&, CComVariant& out) {
        Text();
        CComPtr<CSimCharacters> characters = host->CreateTransient<CSimCharacters>(L"Characters", this);
        // The collection covers the range's span as it stands at the moment of the read.
        characters->Init(m_document, m_span.start, m_span.end);
        SetResult(out, characters);
        return S_OK;
    });
    // The range holds its font and paragraphs; they go with it.
    m_font = host->CreateTransient<CSimFont>(L"Font", this)->GetDispatch();
    m_paragraphs = host->CreateTransient<CSimParagraphs>(L"Paragraphs", this)->GetDispatch();
    AddObject(L"Font", [this] { return m_font.p; });
    AddObject(L"Paragraphs", [this] { return m_paragraphs.p; });
    AddProperty(L"ListFormat", [this, host](CDispCallArgs&, CComVariant& out) {
        Text();
        CComPtr<CSimListFormat> format = host->CreateTransient<CSimListFormat>(L"ListFormat", this);
        // ListFormat receives a copy of the positions at the time of the read.
        format->Init(m_span.start, m_span.end);
        SetResult(out, format);
        return S_OK;
    });
    AddValue(L"HighlightColorIndex", CComVariant(0L));
}

HRESULT CSimRange::InsertFile(const std::wstring& path)
{
    std::wstring text;
    if (!ReadTextFile(path, text))
        return Raise(STG_E_FILENOTFOUND, L"The file could not be opened.");
    const CMyString extension = GetFileExtension(path.c_str(), false);
    // Files ending in htm or html, in any case, have their tags stripped first; any other file is
    // inserted as it is.
    if (extension.CompareNoCase(L"htm") == 0 || extension.CompareNoCase(L"html") == 0)
        text = TextOfHtml(text);
    Text();
    const long start = m_span.start;
    // The inserted text replaces the range's text, and the range then covers it, as with a put of
    // Text.
    m_document->Edit(start, m_span.end, text);
    m_span = CSimSpan{start, start + static_cast<long>(text.size())};
    m_host->Note(L"InsertFile " + path);
    return S_OK;
}

void AddSpanMembers(CSimObject& object, std::function<CSimSpan()> read,
                    std::function<void(const CSimSpan&)> move, bool ranged)
{
    auto get = [read](bool isStart) {
        return [read, isStart](CDispCallArgs&, CComVariant& out) {
            const CSimSpan span = read();
            out = isStart ? span.start : span.end;
            return S_OK;
        };
    };
    auto put = [read, move](bool isStart) {
        return [read, move, isStart](CDispCallArgs&, const VARIANT& value) {
            LONG number = 0;
            HRESULT hr = CDispCallArgs::ToLong(value, number);
            if (FAILED(hr))
                return hr;
            const CSimSpan span = read();
            // Moving Start past End drags End along, and moving End before Start drags Start. For
            // example, from [4, 9), Start = 12 gives [12, 12), and End = 2 gives [2, 2).
            move(isStart ? CSimSpan{number, std::max(span.end, static_cast<long>(number))}
                         : CSimSpan{std::min(span.start, static_cast<long>(number)), number});
            return S_OK;
        };
    };
    object.AddProperty(L"Start", get(true), put(true));
    object.AddProperty(L"End", get(false), put(false));
    if (!ranged)
        return;
    object.AddMethod(
        L"SetRange",
        [read, move](CDispCallArgs& args, CComVariant&) {
            LONG start = 0;
            LONG end = 0;
            HRESULT hr = args.ToLong(0, start);
            if (SUCCEEDED(hr))
                hr = args.ToLong(1, end);
            if (FAILED(hr))
                return hr;
            // read is called so the span is synced and clamped before it is moved.
            read();
            // For example, SetRange(8, 3) gives [8, 8).
            move(CSimSpan{start, std::max(start, end)});
            return S_OK;
        },
        2, 2);
    object.AddMethod(
        L"Collapse",
        [read, move](CDispCallArgs& args, CComVariant&) {
            LONG direction = 1;
            HRESULT hr = S_OK;
            if (args.Has(0) && FAILED(hr = args.ToLong(0, direction)))
                return hr;
            const CSimSpan span = read();
            // A direction of 0 collapses to the end; any other value, including the default of 1,
            // collapses to the start.
            const long at = direction == 0 ? span.end : span.start;
            move(CSimSpan{at, at});
            return S_OK;
        },
        0, 1);
}

std::wstring TextOfHtml(const std::wstring& html)
{
    std::wstring text;
    size_t at = 0;
    while (at < html.size())
    {
        if (html.compare(at, 4, L"<!--") == 0)
        {
            // A comment is removed whole, and an unterminated one removes the rest of the text.
            const size_t close = html.find(L"-->", at + 4);
            at = close == std::wstring::npos ? html.size() : close + 3;
            continue;
        }
        if (html[at] == L'<')
        {
            const size_t close = html.find(L'>', at);
            // A tag is removed up to the next '>', and an unterminated tag removes the rest of the
            // text.
            at = close == std::wstring::npos ? html.size() : close + 1;
            continue;
        }
        if (html[at] == L'&')
        {
            // Six entities are decoded, with &nbsp; becoming U+00A0; any other '&' is kept as it
            // is.
            static const struct
            {
                const wchar_t* entity;
                wchar_t character;
            } entities[] = {{L"&amp;", L'&'},  {L"&lt;", L'<'},   {L"&gt;", L'>'},
                            {L"&quot;", L'"'}, {L"&#39;", L'\''}, {L"&nbsp;", L'\u00a0'}};
            bool decoded = false;
            for (const auto& entry : entities)
            {
                const size_t length = wcslen(entry.entity);
                if (html.compare(at, length, entry.entity) == 0)
                {
                    text += entry.character;
                    at += length;
                    decoded = true;
                    break;
                }
            }
            if (decoded)
                continue;
        }
        // Tags leave nothing behind, so "a<b>b</b>" gives "ab".
        text += html[at++];
    }
    return text;
}

} // namespace simhost
