// The inspector's word-processor document in its first shape: text and ranges over the body.
#include "testing/host/SimHost.h"

#include <algorithm>

namespace simhost
{

void CSimDocument::Setup()
{
    AnswerInterface(IID_WordDocument);
    CSimHost* host = m_host;
    AddProperty(L"Content", [this](CDispCallArgs&, CComVariant& out) {
        SetResult(out, NewRange(0, static_cast<long>(Text().size())));
        return S_OK;
    });
    AddMethod(
        L"Range",
        [this](CDispCallArgs& args, CComVariant& out) {
            LONG start = 0;
            LONG end = static_cast<LONG>(Text().size());
            HRESULT hr = S_OK;
            if (args.Has(0) && FAILED(hr = args.ToLong(0, start)))
                return hr;
            if (args.Has(1) && FAILED(hr = args.ToLong(1, end)))
                return hr;
            SetResult(out, NewRange(start, end));
            return S_OK;
        },
        0, 2);
    m_bookmarks = host->Create<CSimCollection>(L"Bookmarks");
    m_windows = host->Create<CSimCollection>(L"Windows");
    AddObject(L"Bookmarks", [this] { return m_bookmarks->GetDispatch(); });
    AddObject(L"Windows", [this] { return m_windows->GetDispatch(); });
}

std::wstring CSimDocument::Text()
{
    return m_item ? m_item->ReadText(L"Body") : std::wstring();
}

void CSimDocument::SetText(const std::wstring& text)
{
    if (m_item)
        m_item->SetValue(L"Body", CComVariant(text.c_str()));
}

CSimRange* CSimDocument::NewRange(long start, long end)
{
    CSimRange* range = m_host->Create<CSimRange>(L"Range");
    range->Init(this, start, end);
    return range;
}

void CSimRange::Setup()
{
    AnswerInterface(IID_WordRange);
    auto position = [this](long& field) {
        return [this, &field](CDispCallArgs&, const VARIANT& value) {
            LONG number = 0;
            HRESULT hr = CDispCallArgs::ToLong(value, number);
            if (FAILED(hr))
                return hr;
            field = number;
            if (&field == &m_start && m_end < m_start)
                m_end = m_start;
            if (&field == &m_end && m_start > m_end)
                m_start = m_end;
            Clamp();
            return S_OK;
        };
    };
    AddProperty(
        L"Start",
        [this](CDispCallArgs&, CComVariant& out) {
            out = m_start;
            return S_OK;
        },
        position(m_start));
    AddProperty(
        L"End",
        [this](CDispCallArgs&, CComVariant& out) {
            out = m_end;
            return S_OK;
        },
        position(m_end));
    AddProperty(
        L"Text",
        [this](CDispCallArgs&, CComVariant& out) {
            Clamp();
            out = m_document->Text()
                      .substr(static_cast<size_t>(m_start), static_cast<size_t>(m_end - m_start))
                      .c_str();
            return S_OK;
        },
        [this](CDispCallArgs&, const VARIANT& value) {
            std::wstring text;
            HRESULT hr = CDispCallArgs::ToText(value, text);
            if (FAILED(hr))
                return hr;
            Clamp();
            std::wstring all = m_document->Text();
            all.replace(static_cast<size_t>(m_start), static_cast<size_t>(m_end - m_start), text);
            m_document->SetText(all);
            m_end = m_start + static_cast<long>(text.size());
            return S_OK;
        });
    AddMethod(
        L"SetRange",
        [this](CDispCallArgs& args, CComVariant&) {
            LONG start = 0;
            LONG end = 0;
            HRESULT hr = args.ToLong(0, start);
            if (SUCCEEDED(hr))
                hr = args.ToLong(1, end);
            if (FAILED(hr))
                return hr;
            m_start = start;
            m_end = std::max(start, end);
            Clamp();
            return S_OK;
        },
        2, 2);
    AddMethod(
        L"InsertAfter",
        [this](CDispCallArgs& args, CComVariant&) {
            std::wstring text;
            HRESULT hr = args.ToText(0, text);
            if (FAILED(hr))
                return hr;
            Clamp();
            std::wstring all = m_document->Text();
            all.insert(static_cast<size_t>(m_end), text);
            m_document->SetText(all);
            m_end += static_cast<long>(text.size());
            return S_OK;
        },
        1, 1);
    AddObject(L"Document", [this] { return m_document->GetDispatch(); });
}

void CSimRange::Init(CSimDocument* document, long start, long end)
{
    m_document = document;
    m_start = start;
    m_end = std::max(start, end);
    Clamp();
}

void CSimRange::Clamp()
{
    const long length = static_cast<long>(m_document->Text().size());
    m_start = std::min(std::max(m_start, 0L), length);
    m_end = std::min(std::max(m_end, m_start), length);
}

} // namespace simhost
