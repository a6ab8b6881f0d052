// Table-driven COM registration. A table lists keys (with an option each) and values,
// relative to a classes root; %NAME% in key paths, value names and data is replaced from
// the registrar's replacements (%MODULE% and %APPID% among them, %% is a percent sign).
//
// Registering first deletes every ForceRemove key with everything beneath it, then creates
// each key and writes each value in table order. Unregistering removes what the table
// wrote, deepest keys first: a ForceRemove key goes with everything beneath it; any other
// named key loses the values the table lists and goes when nothing else is left in it;
// NoRemove keys, and keys the table never names (parents of named ones), always stay.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

class CRegKey;

enum class ERegKeyOption
{
    None,
    NoRemove,
    ForceRemove,
};

struct CRegistrarEntry
{
    enum class EKind
    {
        Key,
        String,
        Dword,
    };

    EKind kind = EKind::Key;
    std::wstring key;
    ERegKeyOption option = ERegKeyOption::None;
    std::wstring valueName; // empty: the key's default value
    std::wstring text;
    DWORD number = 0;
};

// The usual keys of an in-process class: the two ProgIDs, and under CLSID (kept) the
// class key (replaced on registration) with ProgID, VersionIndependentProgID,
// InprocServer32 = %MODULE% with its ThreadingModel, TypeLib and, when asked, the empty
// key Programmable. Null texts leave out what they would fill.
struct CClassRegistration
{
    const CLSID* clsid;
    const wchar_t* progId;          // version-independent, e.g. "Product.Thing"
    const wchar_t* versionedProgId; // e.g. "Product.Thing.1"
    const wchar_t* description;     // default value of the class and ProgID keys
    const wchar_t* threadingModel;  // e.g. "Apartment"; null writes no ThreadingModel value
    const GUID* libid;              // null writes no TypeLib key
    bool programmable;
    // The class identifier as the keys and values spell it, for a server whose scripts wrote it
    // in their own letter case; null: AtlGuidText(*clsid).
    const wchar_t* clsidText = nullptr;
};

class CRegistrarTable
{
public:
    CRegistrarTable& Key(const std::wstring& path, ERegKeyOption option = ERegKeyOption::None);
    CRegistrarTable& String(const std::wstring& path, const std::wstring& valueName,
                            const std::wstring& text);
    CRegistrarTable& Default(const std::wstring& path, const std::wstring& text)
    {
        return String(path, L"", text);
    }
    CRegistrarTable& Dword(const std::wstring& path, const std::wstring& valueName, DWORD number);
    CRegistrarTable& Append(const CRegistrarTable& other);

    const std::vector<CRegistrarEntry>& Entries() const noexcept { return m_entries; }
    bool IsEmpty() const noexcept { return m_entries.empty(); }

    static CRegistrarTable ForClass(const CClassRegistration& info);
    // The application-identifier keys: AppID\%APPID% (default `name`) and AppID\`name`.DLL
    // with the value AppID = %APPID%; the AppID root stays.
    static CRegistrarTable ForAppId(const std::wstring& name);

private:
    std::vector<CRegistrarEntry> m_entries;
};

class CRegistrar
{
public:
    // `name` without the percent signs.
    void AddReplacement(const std::wstring& name, const std::wstring& value);

    // Both return S_OK, E_INVALIDARG for a table naming an unknown replacement or an
    // empty key path (nothing is then written or removed), E_OUTOFMEMORY, or the first
    // registry error as an HRESULT.
    HRESULT Register(HKEY root, const CRegistrarTable& table) const noexcept;
    HRESULT Unregister(HKEY root, const CRegistrarTable& table) const noexcept;

    // Replaces every %NAME%; false for an unknown name or a lone percent sign.
    bool Expand(const std::wstring& text, std::wstring& expanded) const;

    // The classes root that registration writes to: HKCU\Software\Classes per user,
    // HKLM\Software\Classes per machine.
    static HRESULT OpenClassesRoot(bool perUser, CRegKey& root) noexcept;

private:
    bool ExpandTable(const CRegistrarTable& table, std::vector<CRegistrarEntry>& expanded) const;

    std::vector<std::pair<std::wstring, std::wstring>> m_replacements;
};

// "{XXXXXXXX-XXXX-...}" in upper case; empty when memory runs out.
std::wstring AtlGuidText(const GUID& guid);
