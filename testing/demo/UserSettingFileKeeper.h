#pragma once

// What the demo programs leave of the scheduling component's per-user state.

#include <shlobj.h>
#include <windows.h>

#include <string>

namespace demo_text
{

// The per-user settings file the profile object writes; removed again unless it was there before.
class CUserSettingFileKeeper
{
public:
    CUserSettingFileKeeper()
    {
        wchar_t folder[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
        m_path = std::wstring(folder) + L"\\Orvantel Outlook Plugin\\userSetting.json";
        m_existed = GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    ~CUserSettingFileKeeper()
    {
        if (!m_existed)
            DeleteFileW(m_path.c_str());
    }
    CUserSettingFileKeeper(const CUserSettingFileKeeper&) = delete;
    CUserSettingFileKeeper& operator=(const CUserSettingFileKeeper&) = delete;

private:
    std::wstring m_path;
    bool m_existed = false;
};

} // namespace demo_text
