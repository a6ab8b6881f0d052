/*
 * Loads a resource library from the folder of the module holding this code and reads strings, text
 * resources and raw files out of it. Load sets m_hRes, which every reading method passes to the
 * resource functions, and a later Load keeps the library already held. LoadString and LoadText add
 * GetLanguageOffset's result to the identifier; it is 0, so their second lookups with the plain
 * identifier never run. LoadText locks the resource's bytes and lets DecodeResourceText choose
 * UTF-8, UTF-16 or ANSI by the leading bytes, while ExtractFileFromRes copies the raw bytes into a
 * new file.
 */
#include "support/ResourceLoader.h"

#include "support/DebugText.h"
#include "support/Log.h"
#include "support/Paths.h"

#include <shlwapi.h>

#include <cstring>
#include <string>

namespace
{

// LoadStringW's buffer: at most 255 characters and the terminator.
constexpr int StringCapacity = 256;

// How the debugger texts name a resource type: its text, or "#" and the number of a numbered type.
CMyString TypeText(const wchar_t* type)
{
    // A numbered type carries its number in the pointer value itself, so it is formatted rather
    // than read as text: type 10 gives "#10".
    if (IS_INTRESOURCE(type))
    {
        CMyString text;
        text.Format(L"#%u", static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(type)));
        return text;
    }
    return CMyString(type);
}

CMyString DecodeUtf8(const BYTE* data, DWORD size)
{
    const char* text = reinterpret_cast<const char*>(data);
    // strnlen stops at size, so text without a zero byte ends at the resource's end, and a zero
    // byte inside ends it early: the 5 bytes "ab", 0, "cd" give "ab".
    std::string bytes(text, strnlen(text, size));
    CMyString decoded;
    decoded.FromUtf8(bytes.c_str());
    return decoded;
}

CMyString DecodeUtf16(const BYTE* data, DWORD size)
{
    // Resource data need not be aligned for wchar_t.
    std::wstring units(size / sizeof(wchar_t), L'\0');
    // Only whole units are copied, so an odd trailing byte is dropped: 7 bytes give 3 units. The
    // CMyString made next stops at the first zero unit.
    std::memcpy(&units[0], data, units.size() * sizeof(wchar_t));
    return CMyString(units.c_str());
}

CMyString DecodeAnsi(const BYTE* data, DWORD size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::string bytes(text, strnlen(text, size));
    return CMyString(bytes.c_str());
}

// The loaded bytes of a found resource; null when it cannot be loaded.
const BYTE* LockedBytes(HMODULE module, HRSRC resource, DWORD& size)
{
    // Reset first so that every failing path leaves size 0 beside the null result, which
    // DecodeResourceText turns into an empty text.
    size = 0;
    HGLOBAL loaded = LoadResource(module, resource);
    if (!loaded)
        return nullptr;
    const void* bytes = LockResource(loaded);
    if (!bytes)
        return nullptr;
    size = SizeofResource(module, resource);
    return static_cast<const BYTE*>(bytes);
}

bool WriteNewFile(const wchar_t* path, const BYTE* data, DWORD size)
{
    if (PathFileExistsW(path))
        DeleteFileW(path);
    // Share mode 0 keeps other openers out while the handle is open; CREATE_ALWAYS makes an empty
    // file.
    CKernelHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!file)
    {
        DebugText(L"CResourceLoader::ExtractFileFromRes:: Create File Failed!\n");
        return false;
    }
    DWORD written = 0;
    // A short write counts as failure, not only a failed call.
    return WriteFile(file.Get(), data, size, &written, nullptr) && written == size;
}

} // namespace

CMyString DecodeResourceText(const BYTE* data, DWORD size)
{
    if (!data)
        return CMyString();
    // The UTF-8 check allows exactly 3 bytes, so a bare byte order mark decodes to empty. The
    // UTF-16 check needs more than 2 bytes, so a bare FF FE falls through to ANSI.
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
        return DecodeUtf8(data + 3, size - 3);
    if (size > 2 && data[0] == 0xFF && data[1] == 0xFE)
        return DecodeUtf16(data + 2, size - 2);
    return DecodeAnsi(data, size);
}

CResourceLoader::CResourceLoader(LoadMode mode) : m_mode(mode) {}

CResourceLoader::~CResourceLoader() = default;

bool CResourceLoader::Load(const wchar_t* fileName)
{
    CAutoFunTrace trace(L"CResourceLoader::Load");
    // An already loaded library answers true whatever fileName is, so a second name loads nothing.
    if (m_hRes)
        return true;
    if (!fileName)
        return false;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(GetThisModuleHandle(), path, MAX_PATH);
    // Forces a terminator in case the module path filled the whole buffer.
    path[MAX_PATH - 1] = L'\0';
    PathRemoveFileSpecW(path);
    // Fails when folder and name together do not fit in MAX_PATH.
    if (!PathAppendW(path, fileName))
        return false;
    if (m_mode == LoadAsResourceFile)
    {
        // As a data file the library's resources can be read but none of its code runs.
        m_hRes.Reset(
            LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE));
    }
    else
    {
        m_hRes.Reset(LoadLibraryW(path));
        // The retry also searches the library's own folder for the libraries it depends on.
        if (!m_hRes)
            m_hRes.Reset(LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR));
    }
    if (!m_hRes)
        LOG_ERROR << L"cannot load the resource library " << path << L", error " << GetLastError();
    return m_hRes.IsValid();
}

HINSTANCE CResourceLoader::GetHandle() const
{
    return m_hRes.Get();
}

int CResourceLoader::GetLanguageOffset() const
{
    // The user's interface language is asked for but the library is already localized.
    GetUserDefaultUILanguage();
    return 0;
}

CMyString CResourceLoader::LoadString(UINT id) const
{
    CAutoFunTrace trace(L"CResourceLoader::LoadString");
    if (!m_hRes)
        return CMyString();
    const int offset = GetLanguageOffset();
    wchar_t text[StringCapacity] = {};
    // LoadStringW returns the count of characters copied, 0 when the string is missing; a longer
    // string is cut to fit with its terminator.
    if (::LoadStringW(m_hRes.Get(), id + offset, text, StringCapacity) > 0)
        return CMyString(text);
    if (offset != 0 && ::LoadStringW(m_hRes.Get(), id, text, StringCapacity) > 0)
        return CMyString(text);
    return CMyString();
}

CMyString CResourceLoader::LoadText(UINT id, const char* type) const
{
    CAutoFunTrace trace(L"CResourceLoader::LoadText");
    const int offset = GetLanguageOffset();
    // m_hRes is not checked here: with no library loaded, a null module makes FindResourceA look
    // in the executable of the process.
    HRSRC resource = FindResourceA(m_hRes.Get(), MAKEINTRESOURCEA(id + offset), type);
    if (!resource && offset != 0)
        resource = FindResourceA(m_hRes.Get(), MAKEINTRESOURCEA(id), type);
    if (!resource)
        return CMyString();
    DWORD size = 0;
    const BYTE* bytes = LockedBytes(m_hRes.Get(), resource, size);
    return DecodeResourceText(bytes, size);
}

bool CResourceLoader::ExtractFileFromRes(UINT id, const wchar_t* type, const wchar_t* path) const
{
    CAutoFunTrace trace(L"CResourceLoader::ExtractFileFromRes");
    if (!path)
        return false;
    if (!m_hRes)
    {
        DebugText(L"CResourceLoader::ExtractFileFromRes: m_hRes is NULL!\n");
        return false;
    }
    HRSRC resource = FindResourceW(m_hRes.Get(), MAKEINTRESOURCEW(id), type);
    if (!resource)
    {
        DebugTextFormat(L"CResourceLoader::ExtractFileFromRes: cannot find %s resource! Error=%d\n",
                        TypeText(type).GetString(), static_cast<int>(GetLastError()));
        return false;
    }
    // The locked pointer stays valid while the library stays loaded, so nothing is unlocked or
    // freed afterwards.
    HGLOBAL loaded = LoadResource(m_hRes.Get(), resource);
    if (!loaded)
    {
        DebugTextFormat(L"CResourceLoader::ExtractFileFromRes: LoadResource failed!\n%s",
                        TypeText(type).GetString());
        return false;
    }
    const void* bytes = LockResource(loaded);
    if (!bytes)
    {
        DebugTextFormat(L"CResourceLoader::ExtractFileFromRes: LockResource failed!\n%s",
                        TypeText(type).GetString());
        return false;
    }
    // SizeofResource gives the byte count of the resource, which is written whole.
    return WriteNewFile(path, static_cast<const BYTE*>(bytes), SizeofResource(m_hRes.Get(), resource));
}
