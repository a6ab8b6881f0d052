// Named text values kept on an appointment item.
#include "addin/appointment/ApptHelper.h"

#include <algorithm>

#include "addin/appointment/ItemMapi.h"
#include "support/Log.h"

using namespace hostmapi;

namespace
{
constexpr wchar_t kPrefix[] = L"mapi_";
// Must equal the character count of kPrefix, because PropertyNameOf compares exactly this many
// characters.
constexpr int kPrefixLength = 5;
// Bytes read per chunk, into a cleared buffer of 1024 bytes that keeps a terminator after them.
constexpr ULONG kChunkBytes = 1022;
constexpr long kOlText = 1;

bool IsEmpty(const wchar_t* text)
{
    // Null and "" are treated alike, so a null BSTR counts as an empty name or value.
    return !text || !*text;
}

template <class T> LPUNKNOWN* AsUnknownOut(T** out)
{
    return reinterpret_cast<LPUNKNOWN*>(out);
}

// Writes all `size` bytes (a zero-length write for none); a stream that takes fewer without
// failing cannot take the rest.
HRESULT WriteAll(IStream* stream, const BYTE* bytes, ULONG size)
{
    // A null BSTR arrives here as a null pointer with size 0; pointing at a static byte gives
    // Write a valid address anyway.
    static const BYTE kNothing = 0;
    if (!bytes)
        bytes = &kNothing;
    ULONG done = 0;
    // The do-while makes even a zero-byte value issue one Write call.
    do
    {
        ULONG written = 0;
        HRESULT hr = stream->Write(bytes + done, size - done, &written);
        if (FAILED(hr))
            return hr;
        // A write that takes nothing while bytes remain would otherwise loop forever, so it ends
        // as a write fault.
        if (written == 0 && done < size)
            return STG_E_WRITEFAULT;
        // The min keeps done from passing size if the stream reports more bytes than it was asked
        // to write.
        done += std::min(written, size - done);
    } while (done < size);
    return S_OK;
}
} // namespace

CApptHelper::CApptHelper(IDispatch* item) : m_item(item)
{
    CAutoFunTrace trace(L"CApptHelper::CApptHelper");
}

CApptHelper::~CApptHelper() = default;

CMyString CApptHelper::PropertyNameOf(const wchar_t* name)
{
    const CMyString given(name ? name : L"");
    // A case-insensitive ordinal test of the first five characters, and the name must be longer
    // than the prefix. "MAPI_key" stays as given, "ovInfo" becomes "mapi_ovInfo", and "mapi_"
    // alone becomes "mapi_mapi_".
    if (given.GetLength() > kPrefixLength && ::CompareStringOrdinal(given.GetString(), kPrefixLength, kPrefix,
                                                                     kPrefixLength, TRUE) == CSTR_EQUAL)
        return given;
    CMyString prefixed(kPrefix);
    prefixed += given;
    return prefixed;
}

HRESULT CApptHelper::Set(BSTR name, BSTR value)
{
    // The MAPI write comes first. The older user property is removed only after that write
    // succeeded, so a failed write leaves the old value readable through Get's fallback.
    HRESULT hr = WriteMapiProperty(name, value);
    if (SUCCEEDED(hr) && !IsEmpty(name) && m_item)
    {
        CComPtr<IDispatch> property;
        if (SUCCEEDED(FindUserProperty(name, property)) && property)
            DeleteUserProperty(name);
    }
    // An empty value is first written as zero bytes and then deleted, whatever the write returned.
    // The caller still receives the write's result.
    if (IsEmpty(value))
        DeleteMapiProperty(name);
    return hr;
}

HRESULT CApptHelper::Get(BSTR name, BSTR* value)
{
    CComBSTR text;
    // Succeeds without touching text for an empty name or a missing item, so those cases never
    // reach the fallback.
    HRESULT hr = ReadMapiProperty(name, text);
    if (SUCCEEDED(hr))
    {
        // A stored empty value yields an empty, non-null BSTR. A null text leaves *value as the
        // caller had it.
        if (value && text.m_str)
            *value = text.Detach();
        return hr;
    }
    // Any failure of the MAPI read falls back to the user property, where older items keep the
    // value.
    return GetNameValue_OOM(name, value);
}

HRESULT CApptHelper::GetNameValue_OOM(const wchar_t* name, BSTR* value)
{
    CAutoFunTrace trace(L"CApptHelper::GetNameValue_OOM");
    CComPtr<IDispatch> property;
    HRESULT hr = FindUserProperty(name, property);
    // A missing user property returns the lookup's success code and leaves value untouched.
    if (FAILED(hr) || !property)
        return hr;
    CComVariant read;
    hr = DispGetProperty(property, L"Value", &read);
    if (FAILED(hr))
        return hr;
    if (V_VT(&read) == VT_BSTR && value)
        *value = ::SysAllocString(V_BSTR(&read) ? V_BSTR(&read) : L"");
    return hr;
}

HRESULT CApptHelper::SetNameValue_OOM(const wchar_t* name, const wchar_t* value)
{
    CAutoFunTrace trace(L"CApptHelper::SetNameValue_OOM");
    CComPtr<IDispatch> property;
    HRESULT hr = FindUserProperty(name, property);
    if (FAILED(hr))
        return hr;
    if (!property)
    {
        CComPtr<IDispatch> properties;
        hr = DispGetDispatch(m_item, L"UserProperties", &properties);
        if (FAILED(hr))
            return hr;
        CComVariant added;
        hr = DispCallMethod(properties, L"Add", {CComVariant(name), CComVariant(kOlText), CComVariant(false)},
                            &added);
        if (FAILED(hr))
            return hr;
        // A successful Add that returns no object counts as failure, so the put below never
        // receives null.
        if (V_VT(&added) != VT_DISPATCH || !V_DISPATCH(&added))
            return E_FAIL;
        property = V_DISPATCH(&added);
    }
    return DispPutProperty(property, L"Value", CComVariant(value ? value : L""));
}

HRESULT CApptHelper::OpenMapiPropertyStream(const wchar_t* name, bool write, CComPtr<IStream>& stream)
{
    CComPtr<IMAPIProp> message;
    ULONG tag = 0;
    HRESULT hr = FindMapiProperty(name, write, message, tag);
    if (FAILED(hr))
        return hr;
    // Writing opens with create and modify flags, so a missing property is made. Reading passes no
    // flags.
    hr = write ? message->OpenProperty(tag, &IID_IStream, STGM_READWRITE, MAPI_CREATE | MAPI_MODIFY,
                                       AsUnknownOut(&stream))
               : message->OpenProperty(tag, &IID_IStream, 0, 0, AsUnknownOut(&stream));
    if (FAILED(hr))
        return hr;
    // A success that hands back no stream becomes E_NOINTERFACE, so callers can use the stream
    // without checking it.
    return stream ? S_OK : E_NOINTERFACE;
}

HRESULT CApptHelper::WriteMapiProperty(const wchar_t* name, BSTR value)
{
    if (IsEmpty(name) || !m_item)
        return S_OK;
    CComPtr<IStream> stream;
    HRESULT hr = OpenMapiPropertyStream(name, true, stream);
    if (FAILED(hr))
        return hr;
    // SysStringByteLen counts the characters' bytes without the terminator, so the stored text
    // carries none. A null value writes zero bytes.
    hr = WriteAll(stream, reinterpret_cast<const BYTE*>(value), ::SysStringByteLen(value));
    if (FAILED(hr))
        return hr;
    // Commit moves the written bytes into the property.
    return stream->Commit(STGC_DEFAULT);
}

HRESULT CApptHelper::ReadMapiProperty(const wchar_t* name, CComBSTR& value)
{
    if (IsEmpty(name) || !m_item)
        return S_OK;
    CComPtr<IStream> stream;
    HRESULT hr = OpenMapiPropertyStream(name, false, stream);
    if (FAILED(hr))
        return hr;
    STATSTG stat = {};
    hr = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr))
        return hr;
    CMyString text;
    ULONG read = 0;
    do
    {
        // Holds 512 characters and is cleared on every pass. A read of at most 1022 bytes leaves
        // the last character zero, so the chunk is always terminated. Because 1022 is even, a
        // chunk never splits a character.
        wchar_t chunk[(kChunkBytes + 2) / sizeof(wchar_t)] = {};
        read = 0;
        hr = stream->Read(chunk, kChunkBytes, &read);
        if (FAILED(hr))
            return hr;
        text += chunk;
    } while (read == kChunkBytes);
    value = text.GetString();
    return hr;
}

HRESULT CApptHelper::DeleteMapiProperty(const wchar_t* name)
{
    if (IsEmpty(name) || !m_item)
        return S_OK;
    CComPtr<IMAPIProp> message;
    ULONG tag = 0;
    HRESULT hr = FindMapiProperty(name, false, message, tag);
    if (FAILED(hr))
        return hr;
    SizedSPropTagArray(1, tags) = {1, {tag}};
    hr = message->DeleteProps(reinterpret_cast<LPSPropTagArray>(&tags), nullptr);
    // The deletion is saved at once, and the message stays open for writing. The result returned
    // is DeleteProps', not the save's.
    message->SaveChanges(KEEP_OPEN_READWRITE);
    return hr;
}

HRESULT CApptHelper::FindMapiProperty(const wchar_t* name, bool create, CComPtr<IMAPIProp>& message, ULONG& tag)
{
    HRESULT hr = GetItemMapiObject(m_item, kIidMapiProp, reinterpret_cast<void**>(&message));
    if (FAILED(hr))
        return hr;
    // Resolves the prefixed name to a PT_UNICODE tag in the public-strings set, and assigns a tag
    // only when create is set.
    return GetNamedPropertyTag(message, kPsPublicStrings, PropertyNameOf(name), 0, create, PT_UNICODE, tag);
}

HRESULT CApptHelper::FindUserProperty(const wchar_t* name, CComPtr<IDispatch>& property)
{
    // Cleared first, so a failed or empty lookup leaves the caller holding null.
    property.Release();
    if (!m_item)
        return E_FAIL;
    CComPtr<IDispatch> properties;
    HRESULT hr = DispGetDispatch(m_item, L"UserProperties", &properties);
    if (FAILED(hr))
        return hr;
    CComVariant found;
    hr = DispCallMethod(properties, L"Find", {CComVariant(name ? name : L""), CComVariant(true)}, &found);
    if (SUCCEEDED(hr) && V_VT(&found) == VT_DISPATCH)
        property = V_DISPATCH(&found);
    return hr;
}

HRESULT CApptHelper::DeleteUserProperty(const wchar_t* name)
{
    CComPtr<IDispatch> property;
    HRESULT hr = FindUserProperty(name, property);
    if (FAILED(hr) || !property)
        return S_OK;
    CComPtr<IDispatch> properties;
    hr = DispGetDispatch(m_item, L"UserProperties", &properties);
    if (FAILED(hr))
        return hr;
    CComVariant count;
    hr = DispGetProperty(properties, L"Count", &count);
    if (FAILED(hr) || FAILED(hr = count.ChangeType(VT_I4)))
        return hr;
    // Remove takes a position, not an object. The 1-based collection is therefore scanned for the
    // entry that is the same object Find returned.
    for (LONG index = 1; index <= V_I4(&count); ++index)
    {
        CComVariant candidate;
        if (FAILED(DispGetIndexedProperty(properties, L"Item", CComVariant(index), &candidate)) ||
            V_VT(&candidate) != VT_DISPATCH || !property.IsEqualObject(V_DISPATCH(&candidate)))
            continue;
        return DispCallMethod(properties, L"Remove", {CComVariant(index)});
    }
    return S_OK;
}
