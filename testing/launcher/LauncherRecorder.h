#pragma once

// The recording stand-in of the launcher for tests: copies it as "Brevik.exe" into the folder where
// the code under test looks for the launcher, points it at a log of its own and reads what it was
// started with.
//
//     CLauncherRecorder launcher;
//     ASSERT_TRUE(launcher.InstallInto(addinFolder));
//     ... code that starts addinFolder\Brevik.exe ...
//     ASSERT_TRUE(launcher.WaitForStarts(1));
//     EXPECT_EQ(L"/CheckForUpdate", launcher.Starts()[0].arguments);
//
// While the object lives, the environment variable OV_LAUNCHER_LOG of this process names its log, so
// programs started from here write there. One recorder at a time.

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atl/AtlModule.h"
#include "platform/atl/TypeLib.h"
#include "support/TextConversion.h"
#include "testing/MessagePump.h"
#include "testing/Scratch.h"

namespace testing_support
{

struct LauncherStart
{
    std::wstring program;   // the full path the stand-in ran from
    std::wstring arguments; // its command line after the program name
};

class CLauncherRecorder
{
public:
    static constexpr wchar_t kLogVariable[] = L"OV_LAUNCHER_LOG";

    CLauncherRecorder() : m_logPath(m_folder.Path(L"launcher.log"))
    {
        wchar_t previous[MAX_PATH] = {};
        m_hadVariable = ::GetEnvironmentVariableW(kLogVariable, previous, MAX_PATH) != 0;
        m_previous = previous;
        ::SetEnvironmentVariableW(kLogVariable, m_logPath.c_str());
    }
    ~CLauncherRecorder()
    {
        ::SetEnvironmentVariableW(kLogVariable, m_hadVariable ? m_previous.c_str() : nullptr);
        std::error_code ignored;
        for (const std::wstring& copy : m_copies)
            std::filesystem::remove(copy, ignored);
    }
    CLauncherRecorder(const CLauncherRecorder&) = delete;
    CLauncherRecorder& operator=(const CLauncherRecorder&) = delete;

    // The built stand-in, beside the running program.
    static std::wstring StandInProgram()
    {
        std::wstring path;
        AtlGetModulePath(nullptr, path);
        return path.substr(0, path.find_last_of(L'\\')) + L"\\BrevikStandIn.exe";
    }

    // Copies the stand-in into folder as "Brevik.exe" (removed again with the recorder).
    bool InstallInto(const std::wstring& folder)
    {
        const std::wstring target = folder + L"\\Brevik.exe";
        if (!::CopyFileW(StandInProgram().c_str(), target.c_str(), FALSE))
            return false;
        m_copies.push_back(target);
        return true;
    }

    const std::wstring& LogPath() const { return m_logPath; }

    std::vector<LauncherStart> Starts() const
    {
        std::ifstream file(std::filesystem::path(m_logPath), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<LauncherStart> starts;
        size_t begin = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin))
        {
            const std::wstring line = Wide(text.substr(begin, end - begin));
            const size_t tab = line.find(L'\t');
            starts.push_back({line.substr(0, tab), tab == std::wstring::npos ? L"" : line.substr(tab + 1)});
            begin = end + 1;
        }
        return starts;
    }

    // Waits, pumping this thread's messages, until at least count starts are logged.
    bool WaitForStarts(size_t count, DWORD limitMs = 20000) const
    {
        return PumpUntil([&] { return Starts().size() >= count; }, limitMs);
    }

private:
    static std::wstring Wide(const std::string& utf8)
    {
        std::wstring out;
        return WidenText(CP_UTF8, utf8.data(), static_cast<int>(utf8.size()), out) ? out : std::wstring();
    }

    CScratchFolder m_folder{L"launcher"};
    std::wstring m_logPath;
    std::wstring m_previous;
    bool m_hadVariable = false;
    std::vector<std::wstring> m_copies;
};

} // namespace testing_support
