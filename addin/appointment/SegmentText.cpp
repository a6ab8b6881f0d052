// Text helpers of the body editors.
#include "addin/appointment/SegmentText.h"

#include "addin/appointment/Md5.h"
#include "records/JsonText.h"

namespace segtext
{
namespace
{
bool IsIgnoredInComparison(wchar_t c)
{
    return c == L' ' || c == L'\r' || c == L'\n' || c == L'\t';
}

// Walks the buffer up to its first zero, so anything after an embedded zero is left out of the
// comparison; for example, "Join\r\n now" keeps "Joinnow".
std::wstring WithoutBlanks(const CMyString& text)
{
    std::wstring kept;
    for (const wchar_t* c = text.GetString(); *c; ++c)
        if (!IsIgnoredInComparison(*c))
            kept += *c;
    return kept;
}
} // namespace

bool ParseObject(const CMyString& text, Json::Value& out)
{
    Json::Value parsed;
    // Anything that is not an object fails, including a valid array or string, and leaves out null
    // rather than keeping what it held before.
    if (!ParseJson(text, parsed) || !parsed.isObject())
    {
        out = Json::Value();
        return false;
    }
    // Swapping hands the parsed tree to out without copying it; out's earlier content ends in
    // parsed and goes with it.
    out.swap(parsed);
    return true;
}

CMyString MemberText(const Json::Value& object, const char* name)
{
    CMyString text;
    if (const Json::Value* member = FindMember(object, name))
        ReadString(*member, text);
    return text;
}

bool HasMember(const Json::Value& object, const char* name)
{
    return FindMember(object, name) != nullptr;
}

Json::Value JsonString(const CMyString& text)
{
    return Json::Value(text.ToUtf8());
}

// "Join now" and "Join\r\nnow" are the same text here, but "join now" is not, because case is
// kept.
bool IsSameText(const CMyString& a, const CMyString& b)
{
    return WithoutBlanks(a) == WithoutBlanks(b);
}

bool IsBlank(const std::wstring& text)
{
    for (wchar_t c : text)
        if (!IsIgnoredInComparison(c))
            return false;
    return true;
}

std::string Md5Hex(const CMyString& text)
{
    Morvik::MD5 digest;
    digest.Update(text.ToUtf8());
    return digest.HexDigest();
}

void WidenOverEdges(const std::wstring& text, long& start, long& end, const std::wstring& before,
                    const std::wstring& after)
{
    // The check start >= beforeLength keeps start - beforeLength from going below zero. For
    // example, in "x\r\nABC\r\ny" with [3, 6) and both edges "\r\n", start becomes 1 and end
    // becomes 8.
    const long beforeLength = static_cast<long>(before.size());
    if (beforeLength > 0 && start >= beforeLength &&
        text.compare(static_cast<size_t>(start - beforeLength), before.size(), before) == 0)
        start -= beforeLength;
    if (!after.empty() && static_cast<size_t>(end) + after.size() <= text.size() &&
        text.compare(static_cast<size_t>(end), after.size(), after) == 0)
        end += static_cast<long>(after.size());
}

bool ReadTextProperty(IDispatch* object, const wchar_t* name, std::wstring& text)
{
    text.clear();
    CComVariant value;
    if (!object || FAILED(DispGetProperty(object, name, &value)) || FAILED(value.ChangeType(VT_BSTR)))
        return false;
    // A null BSTR leaves the text empty and still succeeds; SysStringLen gives the full length, so
    // embedded zeros are kept.
    if (V_BSTR(&value))
        text.assign(V_BSTR(&value), ::SysStringLen(V_BSTR(&value)));
    return true;
}

bool WriteTextProperty(IDispatch* object, const wchar_t* name, const std::wstring& text)
{
    // The explicit length copies the whole string, embedded zeros included, instead of stopping at
    // the first zero.
    const CComBSTR value(static_cast<UINT>(text.size()), text.c_str());
    return object && SUCCEEDED(DispPutProperty(object, name, CComVariant(value)));
}

} // namespace segtext
