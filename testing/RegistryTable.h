#pragma once

// The registry as a table for tests and demos: every key and value below a few places, one row
// each, so that a test compares what it expects with what is there and a demo prints what an
// installation changed. And a guard that puts such places back as they were.
//
//     const RegistryPlaces places = {{HKEY_CURRENT_USER, L"Software\\Orvantel", 0}};
//     CSavedRegistryTrees saved(places);              // restored when it goes
//     RegistryTable before = ReadRegistryTable(places);
//     ... install ...
//     for (const std::wstring& line : RegistryDifference(before, ReadRegistryTable(places)))
//         wprintf(L"%ls\n", line.c_str());
//
// A key's row is "<root>\<path>" with the data "(key)"; a value's row is "<root>\<path> : <name>"
// ("(default)" for the unnamed value) with its type and data: a text as it stands, a number in
// hexadecimal, binary data as hexadecimal bytes. The root names the view where one was asked for:
// "HKLM" for the process's own, "HKLM(64)" and "HKLM(32)" for the explicit ones.

#include "platform/Handles.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace testing_support
{

struct RegistryPlace
{
    HKEY root;
    std::wstring path;
    REGSAM view;
};
using RegistryPlaces = std::vector<RegistryPlace>;
using RegistryTable = std::map<std::wstring, std::wstring>;

namespace registry_table_detail
{

struct Value
{
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key
{
    std::wstring path; // below the place's path; "" for the place itself
    std::vector<Value> values;
};

inline std::wstring RootName(HKEY root, REGSAM view)
{
    std::wstring name = root == HKEY_CURRENT_USER    ? L"HKCU"
                        : root == HKEY_LOCAL_MACHINE ? L"HKLM"
                        : root == HKEY_CLASSES_ROOT  ? L"HKCR"
                                                     : L"HKEY";
    if (view & KEY_WOW64_64KEY)
        name += L"(64)";
    else if (view & KEY_WOW64_32KEY)
        name += L"(32)";
    return name;
}

inline std::wstring Join(const std::wstring& path, const std::wstring& sub)
{
    if (sub.empty())
        return path;
    return path.empty() ? sub : path + L"\\" + sub;
}

// Every key from the place down, each with its values; nothing when the place is missing.
inline void ReadTree(const RegistryPlace& place, const std::wstring& sub, std::vector<Key>& out)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(place.root, Join(place.path, sub).c_str(), 0, KEY_READ | place.view, &opened) !=
        ERROR_SUCCESS)
        return;
    CRegKeyHandle key(opened);
    Key read;
    read.path = sub;
    std::vector<wchar_t> name(16384);
    for (DWORD index = 0;; ++index)
    {
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS)
            break;
        Value value;
        value.name.assign(name.data(), nameLength);
        value.type = type;
        value.data.resize(size);
        nameLength = static_cast<DWORD>(name.size());
        RegEnumValueW(key.Get(), index, name.data(), &nameLength, nullptr, &type,
                      value.data.empty() ? nullptr : value.data.data(), &size);
        value.data.resize(size);
        read.values.push_back(std::move(value));
    }
    std::vector<std::wstring> children;
    for (DWORD index = 0;; ++index)
    {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key.Get(), index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        children.emplace_back(name.data(), nameLength);
    }
    out.push_back(std::move(read));
    for (const std::wstring& child : children)
        ReadTree(place, Join(sub, child), out);
}

inline std::wstring DataText(const Value& value)
{
    wchar_t number[32] = {};
    switch (value.type)
    {
    case REG_SZ:
    case REG_EXPAND_SZ: {
        std::wstring text(reinterpret_cast<const wchar_t*>(value.data.data()), value.data.size() / sizeof(wchar_t));
        while (!text.empty() && text.back() == L'\0')
            text.pop_back();
        return (value.type == REG_SZ ? L"REG_SZ " : L"REG_EXPAND_SZ ") + text;
    }
    case REG_DWORD: {
        DWORD data = 0;
        if (value.data.size() == sizeof(data))
            data = *reinterpret_cast<const DWORD*>(value.data.data());
        swprintf(number, 32, L"REG_DWORD 0x%lx", static_cast<unsigned long>(data));
        return number;
    }
    default: {
        swprintf(number, 32, L"type %lu", static_cast<unsigned long>(value.type));
        std::wstring text = number;
        for (BYTE byte : value.data)
        {
            swprintf(number, 32, L" %02x", byte);
            text += number;
        }
        return text;
    }
    }
}

} // namespace registry_table_detail

inline RegistryTable ReadRegistryTable(const RegistryPlaces& places)
{
    using namespace registry_table_detail;
    RegistryTable table;
    for (const RegistryPlace& place : places)
    {
        std::vector<Key> keys;
        ReadTree(place, L"", keys);
        const std::wstring root = RootName(place.root, place.view) + L"\\";
        for (const Key& key : keys)
        {
            const std::wstring row = root + Join(place.path, key.path);
            table[row] = L"(key)";
            for (const Value& value : key.values)
                table[row + L" : " + (value.name.empty() ? L"(default)" : value.name)] = DataText(value);
        }
    }
    return table;
}

// One line per changed row, in row order: "+ row = data" for a new row, "- row = data" for a gone
// one, "~ row = old -> new" for a changed one.
inline std::vector<std::wstring> RegistryDifference(const RegistryTable& before, const RegistryTable& after)
{
    std::vector<std::wstring> lines;
    auto was = before.begin();
    auto is = after.begin();
    while (was != before.end() || is != after.end())
    {
        if (is == after.end() || (was != before.end() && was->first < is->first))
        {
            lines.push_back(L"- " + was->first + L" = " + was->second);
            ++was;
        }
        else if (was == before.end() || is->first < was->first)
        {
            lines.push_back(L"+ " + is->first + L" = " + is->second);
            ++is;
        }
        else
        {
            if (was->second != is->second)
                lines.push_back(L"~ " + was->first + L" = " + was->second + L" -> " + is->second);
            ++was;
            ++is;
        }
    }
    return lines;
}

// Deletes the place's key with everything below it; nothing when it is missing.
inline void DeleteRegistryPlace(const RegistryPlace& place)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(place.root, place.path.c_str(), 0, KEY_ALL_ACCESS | place.view, &opened) != ERROR_SUCCESS)
        return;
    {
        CRegKeyHandle key(opened);
        RegDeleteTreeW(key.Get(), nullptr);
    }
    RegDeleteKeyExW(place.root, place.path.c_str(), place.view, 0);
}

// The places as they were when the object was made, put back when it goes: a place that did not
// exist is deleted again, one that did is emptied and written back key by key.
class CSavedRegistryTrees
{
public:
    explicit CSavedRegistryTrees(RegistryPlaces places) : m_places(std::move(places))
    {
        for (const RegistryPlace& place : m_places)
        {
            std::vector<registry_table_detail::Key> keys;
            registry_table_detail::ReadTree(place, L"", keys);
            m_saved.push_back(std::move(keys));
        }
    }
    CSavedRegistryTrees(const CSavedRegistryTrees&) = delete;
    CSavedRegistryTrees& operator=(const CSavedRegistryTrees&) = delete;
    ~CSavedRegistryTrees()
    {
        for (size_t index = 0; index < m_places.size(); ++index)
            Restore(m_places[index], m_saved[index]);
    }

private:
    static void Restore(const RegistryPlace& place, const std::vector<registry_table_detail::Key>& keys)
    {
        DeleteRegistryPlace(place);
        for (const registry_table_detail::Key& saved : keys)
        {
            HKEY created = nullptr;
            if (RegCreateKeyExW(place.root, registry_table_detail::Join(place.path, saved.path).c_str(), 0,
                                nullptr, 0, KEY_ALL_ACCESS | place.view, nullptr, &created,
                                nullptr) != ERROR_SUCCESS)
                continue;
            CRegKeyHandle key(created);
            for (const registry_table_detail::Value& value : saved.values)
                RegSetValueExW(key.Get(), value.name.c_str(), 0, value.type,
                               value.data.empty() ? nullptr : value.data.data(),
                               static_cast<DWORD>(value.data.size()));
        }
    }

    RegistryPlaces m_places;
    std::vector<std::vector<registry_table_detail::Key>> m_saved;
};

} // namespace testing_support
