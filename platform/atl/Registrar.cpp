// Table-driven registration and unregistration of COM keys.
#include "platform/atl/Registrar.h"

#include "platform/atl/HResultGuard.h"
#include "platform/atl/RegKey.h"

#include <algorithm>
#include <new>

namespace
{
// Maps ERROR_SUCCESS to S_OK and any other code to its HRESULT_FROM_WIN32 form, e.g.
// ERROR_ACCESS_DENIED (5) becomes 0x80070005.
HRESULT FromWin32(LONG error)
{
    return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

// Key paths and replacement names are compared in lower case, so "clsid" and "CLSID" match as they
// do in the registry.
std::wstring Lower(std::wstring text)
{
    if (!text.empty())
        ::CharLowerBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// Strips leading and trailing backslashes: "\\CLSID\\x\\" becomes "CLSID\\x". A path made only of
// backslashes becomes empty, which ExpandTable rejects.
std::wstring TrimSeparators(const std::wstring& path)
{
    const size_t first = path.find_first_not_of(L'\\');
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = path.find_last_not_of(L'\\');
    return path.substr(first, last - first + 1);
}

// Depth is the number of separators: "CLSID\\{...}\\InprocServer32" has depth 2.
size_t Depth(const std::wstring& path)
{
    return static_cast<size_t>(std::count(path.begin(), path.end(), L'\\'));
}

// Everything the table says about one key, for unregistration.
struct CKeyPlan
{
    // The spelling of the first row that named the key; later rows differing only in case are
    // merged into this plan.
    std::wstring path;
    std::wstring lowerPath;
    ERegKeyOption option = ERegKeyOption::None;
    // The value names the table writes under this key (empty for the default value). A name listed
    // twice is deleted twice, and the second attempt's ERROR_FILE_NOT_FOUND is ignored.
    std::vector<std::wstring> values;
    // Index of the first row naming the key, used to order keys of equal depth.
    size_t firstRow = 0;
};

// Precedence is NoRemove, then ForceRemove, then None. For example None plus ForceRemove gives
// ForceRemove.
ERegKeyOption Stronger(ERegKeyOption current, ERegKeyOption added)
{
    // NoRemove wins over anything: a table that both keeps and replaces a key keeps it.
    if (current == ERegKeyOption::NoRemove || added == ERegKeyOption::NoRemove)
        return ERegKeyOption::NoRemove;
    if (current == ERegKeyOption::ForceRemove || added == ERegKeyOption::ForceRemove)
        return ERegKeyOption::ForceRemove;
    return ERegKeyOption::None;
}

// Merges all rows naming the same key (case-insensitively) into one plan. With ForClass,
// "CLSID\\{x}\\InprocServer32" gets one plan listing the values "" and "ThreadingModel".
std::vector<CKeyPlan> PlanKeys(const std::vector<CRegistrarEntry>& entries)
{
    std::vector<CKeyPlan> plans;
    for (size_t row = 0; row < entries.size(); ++row)
    {
        const CRegistrarEntry& entry = entries[row];
        const std::wstring lowerPath = Lower(entry.key);
        auto plan = std::find_if(plans.begin(), plans.end(),
                                 [&](const CKeyPlan& p) { return p.lowerPath == lowerPath; });
        if (plan == plans.end())
        {
            plans.push_back(CKeyPlan{entry.key, lowerPath, ERegKeyOption::None, {}, row});
            plan = plans.end() - 1;
        }
        plan->option = Stronger(plan->option, entry.option);
        if (entry.kind != CRegistrarEntry::EKind::Key)
            plan->values.push_back(entry.valueName);
    }
    // Children before parents; among equals, the later rows first.
    std::stable_sort(plans.begin(), plans.end(), [](const CKeyPlan& a, const CKeyPlan& b) {
        // Deepest keys are removed first, so a parent's emptiness is checked only after its named
        // children are gone, and an emptied parent can be deleted too.
        const size_t depthA = Depth(a.path);
        const size_t depthB = Depth(b.path);
        return depthA != depthB ? depthA > depthB : a.firstRow > b.firstRow;
    });
    return plans;
}

HRESULT DeleteValues(CRegKey& key, const std::vector<std::wstring>& names)
{
    HRESULT first = S_OK;
    for (const std::wstring& name : names)
    {
        // An empty name addresses the default value. Missing values are fine, and the first other
        // error is kept while the remaining names are still tried.
        const LONG error = key.DeleteValue(name.empty() ? nullptr : name.c_str());
        if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND && SUCCEEDED(first))
            first = FromWin32(error);
    }
    return first;
}

HRESULT RemoveKey(HKEY root, const CKeyPlan& plan)
{
    HRESULT hr = S_OK;
    // A ForceRemove key goes with all its contents, whatever the table lists. An absent key counts
    // as removed.
    if (plan.option == ERegKeyOption::ForceRemove)
    {
        const LONG error = CRegKey::DeleteKeyTree(root, plan.path.c_str());
        if (error != ERROR_FILE_NOT_FOUND)
            hr = FromWin32(error);
    }
    else
    {
        CRegKey key;
        const LONG error = key.Open(root, plan.path.c_str(), KEY_READ | KEY_WRITE);
        if (error == ERROR_SUCCESS)
        {
            hr = DeleteValues(key, plan.values);
            // Emptiness is checked after the table's values are deleted. Values or sub-keys
            // written by others keep the key.
            const bool empty = key.IsEmpty();
            key.Close();
            // NoRemove keys lose their listed values but the key itself stays even when empty.
            if (plan.option == ERegKeyOption::None && empty)
            {
                const LONG deleteError = ::RegDeleteKeyW(root, plan.path.c_str());
                if (deleteError != ERROR_SUCCESS && deleteError != ERROR_FILE_NOT_FOUND && SUCCEEDED(hr))
                    hr = FromWin32(deleteError);
            }
        }
        else if (error != ERROR_FILE_NOT_FOUND)
        {
            hr = FromWin32(error);
        }
    }
    return hr;
}

HRESULT WriteEntry(HKEY root, const CRegistrarEntry& entry)
{
    CRegKey key;
    // Every row creates its key, Key rows included, and missing parents are created along the way.
    // For a Key row, `error` stays ERROR_SUCCESS from this call.
    LONG error = key.Create(root, entry.key.c_str(), KEY_READ | KEY_WRITE);
    if (error != ERROR_SUCCESS)
        return FromWin32(error);
    // An empty value name writes the key's default value.
    const wchar_t* name = entry.valueName.empty() ? nullptr : entry.valueName.c_str();
    switch (entry.kind)
    {
    case CRegistrarEntry::EKind::String:
        error = key.SetStringValue(name, entry.text.c_str());
        break;
    case CRegistrarEntry::EKind::Dword:
        error = key.SetDWORDValue(name, entry.number);
        break;
    case CRegistrarEntry::EKind::Key:
        break;
    }
    return FromWin32(error);
}
} // namespace

CRegistrarTable& CRegistrarTable::Key(const std::wstring& path, ERegKeyOption option)
{
    CRegistrarEntry entry;
    entry.kind = CRegistrarEntry::EKind::Key;
    entry.key = path;
    entry.option = option;
    m_entries.push_back(std::move(entry));
    return *this;
}

CRegistrarTable& CRegistrarTable::String(const std::wstring& path, const std::wstring& valueName,
                                         const std::wstring& text)
{
    CRegistrarEntry entry;
    entry.kind = CRegistrarEntry::EKind::String;
    entry.key = path;
    entry.valueName = valueName;
    entry.text = text;
    m_entries.push_back(std::move(entry));
    return *this;
}

CRegistrarTable& CRegistrarTable::Dword(const std::wstring& path, const std::wstring& valueName, DWORD number)
{
    CRegistrarEntry entry;
    entry.kind = CRegistrarEntry::EKind::Dword;
    entry.key = path;
    entry.valueName = valueName;
    entry.number = number;
    m_entries.push_back(std::move(entry));
    return *this;
}

CRegistrarTable& CRegistrarTable::Append(const CRegistrarTable& other)
{
    m_entries.insert(m_entries.end(), other.m_entries.begin(), other.m_entries.end());
    return *this;
}

CRegistrarTable CRegistrarTable::ForClass(const CClassRegistration& info)
{
    CRegistrarTable table;
    // Without a class identifier there is nothing to register, and an empty table is returned.
    if (!info.clsid)
        return table;
    const std::wstring clsid = info.clsidText ? std::wstring(info.clsidText) : AtlGuidText(*info.clsid);
    const std::wstring description = info.description ? info.description : L"";
    if (info.versionedProgId)
    {
        const std::wstring versioned = info.versionedProgId;
        table.Default(versioned, description).Default(versioned + L"\\CLSID", clsid);
    }
    if (info.progId)
    {
        const std::wstring progId = info.progId;
        table.Default(progId, description).Default(progId + L"\\CLSID", clsid);
        if (info.versionedProgId)
            table.Default(progId + L"\\CurVer", info.versionedProgId);
    }
    const std::wstring classKey = L"CLSID\\" + clsid;
    // CLSID is NoRemove, so unregistering never deletes the shared root. The class key is
    // ForceRemove, so registering first wipes any sub-keys left from an earlier registration.
    table.Key(L"CLSID", ERegKeyOption::NoRemove);
    table.Key(classKey, ERegKeyOption::ForceRemove).Default(classKey, description);
    if (info.versionedProgId)
        table.Default(classKey + L"\\ProgID", info.versionedProgId);
    if (info.progId)
        table.Default(classKey + L"\\VersionIndependentProgID", info.progId);
    if (info.programmable)
        table.Key(classKey + L"\\Programmable", ERegKeyOption::ForceRemove);
    // %MODULE% is left for the registrar to expand; without a MODULE replacement, Register and
    // Unregister return E_INVALIDARG.
    table.Default(classKey + L"\\InprocServer32", L"%MODULE%");
    if (info.threadingModel)
        table.String(classKey + L"\\InprocServer32", L"ThreadingModel", info.threadingModel);
    if (info.libid)
        table.Default(classKey + L"\\TypeLib", AtlGuidText(*info.libid));
    return table;
}

CRegistrarTable CRegistrarTable::ForAppId(const std::wstring& name)
{
    CRegistrarTable table;
    table.Key(L"AppID", ERegKeyOption::NoRemove);
    table.Default(L"AppID\\%APPID%", name);
    // The .DLL key's name comes from `name` verbatim, while %APPID% inside it is expanded at
    // registration.
    table.String(L"AppID\\" + name + L".DLL", L"AppID", L"%APPID%");
    return table;
}

void CRegistrar::AddReplacement(const std::wstring& name, const std::wstring& value)
{
    // Names are stored in lower case, so adding "Module" after "MODULE" replaces the value instead
    // of adding a second entry.
    const std::wstring lowerName = Lower(name);
    for (auto& replacement : m_replacements)
    {
        if (replacement.first == lowerName)
        {
            replacement.second = value;
            return;
        }
    }
    m_replacements.emplace_back(lowerName, value);
}

// Scans for pairs of percent signs. "%Module%\\x" with MODULE = "C:\\a.dll" gives "C:\\a.dll\\x",
// "100%%" gives "100%", and "50%" fails. Inserted values are not scanned again, so a percent sign
// inside one stays literal.
bool CRegistrar::Expand(const std::wstring& text, std::wstring& expanded) const
{
    std::wstring result;
    size_t position = 0;
    while (position < text.size())
    {
        const size_t open = text.find(L'%', position);
        if (open == std::wstring::npos)
        {
            result.append(text, position, std::wstring::npos);
            break;
        }
        result.append(text, position, open - position);
        const size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos)
            return false;
        const std::wstring name = Lower(text.substr(open + 1, close - open - 1));
        if (name.empty())
        {
            result += L'%';
        }
        else
        {
            auto found = std::find_if(m_replacements.begin(), m_replacements.end(),
                                      [&](const auto& replacement) { return replacement.first == name; });
            if (found == m_replacements.end())
                return false;
            result += found->second;
        }
        position = close + 1;
    }
    // `expanded` is written only on success and from a separate buffer, so callers may pass the
    // same string as input and output.
    expanded.swap(result);
    return true;
}

bool CRegistrar::ExpandTable(const CRegistrarTable& table, std::vector<CRegistrarEntry>& expanded) const
{
    // All rows are expanded and checked before any registry call, so one bad row rejects the whole
    // table with nothing written or removed.
    expanded = table.Entries();
    for (CRegistrarEntry& entry : expanded)
    {
        std::wstring key;
        if (!Expand(entry.key, key) || !Expand(entry.valueName, entry.valueName) ||
            !Expand(entry.text, entry.text))
            return false;
        // Trimming happens after expansion, so a replacement value with trailing backslashes still
        // yields a clean path.
        entry.key = TrimSeparators(key);
        if (entry.key.empty())
            return false;
    }
    return true;
}

HRESULT CRegistrar::Register(HKEY root, const CRegistrarTable& table) const noexcept
{
    return AtlGuardedCall([&] {
        std::vector<CRegistrarEntry> entries;
        if (!ExpandTable(table, entries))
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        for (const CRegistrarEntry& entry : entries)
        {
            // All ForceRemove deletions run before any write. Otherwise a ForceRemove row placed
            // after rows writing beneath that key would wipe what they had just written.
            if (entry.option != ERegKeyOption::ForceRemove)
                continue;
            const LONG error = CRegKey::DeleteKeyTree(root, entry.key.c_str());
            if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND)
            {
                hr = FromWin32(error);
                break;
            }
        }
        // Writing stops at the first failure; rows already written stay in the registry.
        for (size_t i = 0; SUCCEEDED(hr) && i < entries.size(); ++i)
            hr = WriteEntry(root, entries[i]);
        return hr;
    });
}

HRESULT CRegistrar::Unregister(HKEY root, const CRegistrarTable& table) const noexcept
{
    return AtlGuardedCall([&] {
        std::vector<CRegistrarEntry> entries;
        if (!ExpandTable(table, entries))
            return E_INVALIDARG;
        HRESULT first = S_OK;
        // Every plan is attempted even after a failure, and only the first error is returned.
        for (const CKeyPlan& plan : PlanKeys(entries))
        {
            const HRESULT hr = RemoveKey(root, plan);
            if (FAILED(hr) && SUCCEEDED(first))
                first = hr;
        }
        return first;
    });
}

HRESULT CRegistrar::OpenClassesRoot(bool perUser, CRegKey& root) noexcept
{
    // Create rather than Open, so a missing Software\\Classes key is created.
    return FromWin32(root.Create(perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, L"Software\\Classes",
                                 KEY_READ | KEY_WRITE));
}

std::wstring AtlGuidText(const GUID& guid)
{
    // A GUID in braces takes 38 characters plus the terminator. StringFromGUID2 returns 0 when it
    // cannot write, which yields an empty string.
    wchar_t text[40] = {};
    if (::StringFromGUID2(guid, text, 40) == 0)
        return std::wstring();
    return text;
}
