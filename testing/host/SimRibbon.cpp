// Ribbon control and ribbon objects, and the reading of ribbon XML.
#include "testing/host/SimRibbon.h"

#include <cwctype>

namespace simhost
{
namespace
{
HRESULT CopyText(const std::wstring& text, BSTR* out)
{
    // A null out pointer gives E_POINTER. The explicit length keeps any embedded null characters,
    // and a failed allocation gives E_OUTOFMEMORY.
    if (!out)
        return E_POINTER;
    *out = ::SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

std::wstring DecodeEntities(const std::wstring& text)
{
    // Only the five predefined XML entities are decoded. Numeric references such as "&#65;" are
    // copied through unchanged.
    static const std::pair<const wchar_t*, wchar_t> kEntities[] = {
        {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}};
    std::wstring decoded;
    // The output is never rescanned, so "&amp;lt;" decodes to "&lt;" and not to "<".
    for (size_t i = 0; i < text.size();)
    {
        bool replaced = false;
        for (const auto& entity : kEntities)
        {
            const std::wstring name = entity.first;
            // Near the end of the text, compare clamps the length to what remains, so a shorter
            // tail simply does not match.
            if (text.compare(i, name.size(), name) == 0)
            {
                decoded += entity.second;
                i += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            decoded += text[i++];
    }
    return decoded;
}

// The attributes of the start tag that begins at `tag` (just after '<').
std::map<std::wstring, std::wstring> ReadAttributes(const std::wstring& xml, size_t& position,
                                                    std::wstring& element)
{
    std::map<std::wstring, std::wstring> attributes;
    size_t i = position;
    while (i < xml.size() && !std::iswspace(xml[i]) && xml[i] != L'>' && xml[i] != L'/')
        ++i;
    element = xml.substr(position, i - position);
    // A namespace prefix is dropped, so "mso:customUI" is read as "customUI".
    const size_t colon = element.find(L':');
    if (colon != std::wstring::npos)
        element = element.substr(colon + 1);
    for (;;)
    {
        while (i < xml.size() && std::iswspace(xml[i]))
            ++i;
        // Reading stops at '>' or at the '/' of a self-closing tag.
        if (i >= xml.size() || xml[i] == L'>' || xml[i] == L'/')
            break;
        const size_t nameStart = i;
        while (i < xml.size() && xml[i] != L'=' && !std::iswspace(xml[i]) && xml[i] != L'>')
            ++i;
        const std::wstring name = xml.substr(nameStart, i - nameStart);
        while (i < xml.size() && (std::iswspace(xml[i]) || xml[i] == L'='))
            ++i;
        // An attribute without a quoted value ends the reading: attributes before it are kept, and
        // any after it are lost.
        if (i >= xml.size() || (xml[i] != L'"' && xml[i] != L'\''))
            break;
        const wchar_t quote = xml[i++];
        const size_t end = xml.find(quote, i);
        if (end == std::wstring::npos)
            break;
        // If an attribute name is repeated, its last value wins.
        attributes[name] = DecodeEntities(xml.substr(i, end - i));
        i = end + 1;
    }
    // Position is left past the attributes, and Parse resumes its search for '<' from there.
    position = i;
    return attributes;
}
} // namespace

CSimRibbonControl::CSimRibbonControl()
{
    AnswerInterface(__uuidof(IRibbonControl));
    // These by-name properties answer the same fields as the vtable getters below.
    AddProperty(L"Id", [this](CDispCallArgs&, CComVariant& out) {
        out = m_id.c_str();
        return S_OK;
    });
    AddProperty(L"Context", [this](CDispCallArgs&, CComVariant& out) {
        out = m_context.p;
        return S_OK;
    });
    AddProperty(L"Tag", [this](CDispCallArgs&, CComVariant& out) {
        out = m_tag.c_str();
        return S_OK;
    });
}

CComPtr<IRibbonControl> CSimRibbonControl::Make(const std::wstring& id, IDispatch* context,
                                                const std::wstring& tag)
{
    CComObject<CSimRibbonControl>* control = nullptr;
    CComPtr<IRibbonControl> made;
    // If creation fails, Make returns a null pointer.
    if (FAILED(CComObject<CSimRibbonControl>::CreateInstance(&control)))
        return made;
    control->m_id = id;
    control->m_context = context;
    control->m_tag = tag;
    // CreateInstance leaves the object with no references, so the CComPtr assigned here holds the
    // only one.
    made = control->GetInterface();
    return made;
}

HRESULT CSimRibbonControl::get_Id(BSTR* id)
{
    return CopyText(m_id, id);
}

HRESULT CSimRibbonControl::get_Context(IDispatch** context)
{
    return m_context.CopyTo(context);
}

HRESULT CSimRibbonControl::get_Tag(BSTR* tag)
{
    return CopyText(m_tag, tag);
}

CSimRibbonUI::CSimRibbonUI()
{
    AnswerInterface(__uuidof(IRibbonUI));
    AddMethod(L"Invalidate", [this](CDispCallArgs&, CComVariant&) { return Invalidate(); });
    AddMethod(
        L"InvalidateControl",
        [this](CDispCallArgs& args, CComVariant&) {
            std::wstring id;
            HRESULT hr = args.ToText(0, id);
            if (FAILED(hr))
                return hr;
            // This by-name call shares its counts with the vtable InvalidateControl. Ids are kept
            // as given, and the map compares them with case.
            ++m_controlInvalidations[id];
            return S_OK;
        },
        1, 1);
}

int CSimRibbonUI::ControlInvalidateCount(const std::wstring& id) const
{
    const auto found = m_controlInvalidations.find(id);
    // The find leaves the map unchanged, so asking about an id that was never invalidated gives 0
    // without adding an entry.
    return found == m_controlInvalidations.end() ? 0 : found->second;
}

HRESULT CSimRibbonUI::Invalidate()
{
    ++m_invalidations;
    return S_OK;
}

HRESULT CSimRibbonUI::InvalidateControl(BSTR id)
{
    // A null BSTR is counted under the empty id.
    ++m_controlInvalidations[id ? id : L""];
    return S_OK;
}

CRibbonXml CRibbonXml::Parse(const std::wstring& xml)
{
    CRibbonXml parsed;
    for (size_t position = xml.find(L'<'); position != std::wstring::npos;
         position = xml.find(L'<', position))
    {
        ++position;
        // Closing tags, processing instructions and anything that starts with "<!" are skipped.
        if (position >= xml.size() || xml[position] == L'/' || xml[position] == L'?' || xml[position] == L'!')
            continue;
        std::wstring element;
        auto attributes = ReadAttributes(xml, position, element);
        // The onLoad and loadImage callbacks are taken only from a customUI element; if there are
        // several, the last one wins.
        if (element == L"customUI")
        {
            parsed.onLoad = attributes[L"onLoad"];
            parsed.loadImage = attributes[L"loadImage"];
        }
        // Any element with a non-empty id becomes a control, whatever its kind, in document order.
        // Missing attributes come back as empty strings.
        if (!attributes[L"id"].empty())
            parsed.controls.push_back({element, attributes[L"id"], attributes[L"tag"],
                                       attributes[L"onAction"], attributes[L"getVisible"],
                                       attributes[L"visible"], attributes[L"getImage"],
                                       attributes[L"image"]});
    }
    return parsed;
}

const RibbonControlInfo* CRibbonXml::Find(const std::wstring& id) const
{
    // The match is exact and case-sensitive, and the first control with the id wins; null is
    // returned if there is none.
    for (const RibbonControlInfo& control : controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

} // namespace simhost
