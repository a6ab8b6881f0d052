/*
 * Tests starting programs and registering libraries with regsvr32. DebugTextTest captures debugger
 * texts so each test can compare the exact failure messages. LaunchProcess and the registration
 * calls first run for real against cmd.exe and test libraries beside the program; registration
 * state is read from a scratch registry key whose path is passed on through an environment
 * variable. The seam tests then swap the bitness check, the folder lookups and the launcher for
 * recording functions driven by globals, so folders, parameters and texts are checked without
 * running anything. Their SetUp resets those globals before installing the seams, and TearDown
 * restores the previous seams.
 */
#include "platform/Handles.h"
#include "support/DebugText.h"
#include "support/Paths.h"
#include "support/Process.h"
#include "testing/Scratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using testing_support::CScratchFolder;
using testing_support::CScratchRegistryKey;

// Holds the captured texts in order; it is a global because the sink is a plain function pointer.
std::vector<std::wstring> g_debugTexts;

void CaptureDebugText(const wchar_t* text)
{
    g_debugTexts.emplace_back(text);
}

// Captures the debugger texts for the test's lifetime.
class DebugTextTest : public testing::Test
{
protected:
    // Clears the texts before installing the sink; the previous sink is kept so TearDown can put
    // it back.
    void SetUp() override
    {
        g_debugTexts.clear();
        m_previousSink = SetDebugTextSink(&CaptureDebugText);
    }
    void TearDown() override { SetDebugTextSink(m_previousSink); }

    DebugTextSink m_previousSink = nullptr;
};

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// Builds the path of a file in the test program's own folder by passing a null module.
std::wstring BesideTheProgram(const wchar_t* name)
{
    CMyString path;
    GetModuleRelativePath(nullptr, name, path);
    return path.GetString();
}

// --- LaunchProcess and WaitForProcess ---

using LaunchProcessTest = DebugTextTest;

TEST_F(LaunchProcessTest, MissingTextsOrFilesStartNothing)
{
    CScratchFolder scratch;
    // exitCode is preset so the test can show that failed calls never write it. Three null
    // arguments each write "parameter error", and a missing program writes "can not find the
    // file", in that order.
    DWORD exitCode = 12345;
    EXPECT_EQ(0, LaunchProcess(nullptr, L"cmd.exe", L"", true, &exitCode));
    EXPECT_EQ(0, LaunchProcess(SystemFolder().c_str(), nullptr, L"", true, &exitCode));
    EXPECT_EQ(0, LaunchProcess(SystemFolder().c_str(), L"cmd.exe", nullptr, true, &exitCode));
    EXPECT_EQ(0, LaunchProcess(scratch.Path().c_str(), L"missing.exe", L"", true, &exitCode));
    EXPECT_EQ(12345u, exitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"parameter error", L"parameter error", L"parameter error",
                                         L"can not find the file"}),
              g_debugTexts);
}

TEST_F(LaunchProcessTest, WaitsForTheProgramAndGivesItsExitCodeWithoutFailing)
{
    CScratchFolder scratch;
    const std::wstring marker = scratch.Path(L"ran.txt");
    // The marker is written just before the program ends; the exit code does not decide the result.
    const std::wstring parameters = L"/c echo done> \"" + marker + L"\" & exit 7";
    DWORD exitCode = 0;
    EXPECT_NE(0, LaunchProcess(SystemFolder().c_str(), L"cmd.exe", parameters.c_str(), true, &exitCode));
    EXPECT_EQ(7u, exitCode);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker.c_str())) << "waited for the program";

    // The exit-code pointer is optional; this call passes none.
    EXPECT_NE(0, LaunchProcess(SystemFolder().c_str(), L"cmd.exe", L"/c exit 0", true));
    EXPECT_TRUE(g_debugTexts.empty());
}

TEST_F(LaunchProcessTest, WithoutWaitingTheProgramIsStillStarted)
{
    // exitCode is still filled without waiting; its value depends on whether cmd has already
    // finished.
    DWORD exitCode = 0;
    EXPECT_NE(0, LaunchProcess(SystemFolder().c_str(), L"cmd.exe", L"/c exit 3", false, &exitCode));
    // Either still running or already done.
    EXPECT_TRUE(exitCode == STILL_ACTIVE || exitCode == 3u) << exitCode;
}

TEST(WaitForProcess, NullOrInvalidHandlesAreRefused)
{
    // Neither null nor INVALID_HANDLE_VALUE is waited on, and the exit code keeps its preset 99.
    DWORD exitCode = 99;
    EXPECT_FALSE(WaitForProcess(nullptr, WaitModeInfinite, &exitCode));
    EXPECT_FALSE(WaitForProcess(INVALID_HANDLE_VALUE, WaitModeNoWait, &exitCode));
    EXPECT_EQ(99u, exitCode);
}

// --- regsvr32 for real: the 64-bit test runs the system folder's (64-bit) regsvr32 ---

class RealRegistrationTest : public DebugTextTest
{
protected:
    // The scratch key's path goes into OV_REG_SERVER_KEY before each test and is removed after it;
    // the key itself belongs to m_key.
    void SetUp() override
    {
        DebugTextTest::SetUp();
        SetEnvironmentVariableW(L"OV_REG_SERVER_KEY", m_key.Path().c_str());
    }
    void TearDown() override
    {
        SetEnvironmentVariableW(L"OV_REG_SERVER_KEY", nullptr);
        DebugTextTest::TearDown();
    }

    // Registered means the DWORD value "Registered" can be read and equals 1; a missing key or
    // value counts as not registered.
    bool IsRegistered() const
    {
        DWORD value = 0;
        DWORD size = sizeof(value);
        return RegGetValueW(HKEY_CURRENT_USER, m_key.Path().c_str(), L"Registered", RRF_RT_REG_DWORD, nullptr,
                            &value, &size) == ERROR_SUCCESS &&
               value == 1;
    }

    CScratchRegistryKey m_key{L"regserver"};
};

TEST_F(RealRegistrationTest, RegistersAndUnregistersThroughRegsvr32)
{
    const std::wstring dll = BesideTheProgram(L"OvRegServerOk.dll");
    // Registering and then unregistering the same library must set and then clear the value, with
    // no debugger text.
    EXPECT_TRUE(Reg32BitDll(dll.c_str(), true));
    EXPECT_TRUE(IsRegistered());
    EXPECT_TRUE(Reg32BitDll(dll.c_str(), false));
    EXPECT_FALSE(IsRegistered());
    EXPECT_TRUE(g_debugTexts.empty());
}

TEST_F(RealRegistrationTest, AFailingRegistrationIsReportedAsFailure)
{
    const std::wstring dll = BesideTheProgram(L"OvRegServerFail.dll");
    EXPECT_FALSE(Reg32BitDll(dll.c_str(), true));
    EXPECT_FALSE(Reg32BitDll(dll.c_str(), false));
    EXPECT_FALSE(Reg32BitDll(BesideTheProgram(L"NoSuchServer.dll").c_str(), true));
    // There are exactly three failures, one text each, and every text starts with the same prefix
    // followed by the exit code.
    ASSERT_EQ(3u, g_debugTexts.size());
    for (const std::wstring& text : g_debugTexts)
        EXPECT_EQ(0u, text.find(L"Reg32BitDll: regsvr32 failed, exit code "))
            << CMyString(text.c_str()).ToUtf8();
    EXPECT_FALSE(IsRegistered());

    // LaunchProcess itself reports the start, and hands the failing exit code out.
    DWORD exitCode = 0;
    // Run directly through LaunchProcess, the same library still starts (nonzero result) but hands
    // back a nonzero exit code, which is what Reg32BitDll reports as failure.
    const std::wstring parameters = L"/s \"" + dll + L"\"";
    EXPECT_NE(0, LaunchProcess(SystemFolder().c_str(), L"regsvr32.exe", parameters.c_str(), true, &exitCode));
    EXPECT_NE(0u, exitCode);
}

TEST(WindowsBitness, A64BitBuildIsOn64BitWindowsAndAsksForNoWow64Folder)
{
    wchar_t folder[MAX_PATH] = {};
#ifdef _WIN64
    EXPECT_TRUE(Is64BitWindows());
    // A 64-bit build gets false here, whatever GetSystemWow64DirectoryW answers.
    EXPECT_FALSE(GetSystemWow64Dir(folder, MAX_PATH));
    // What the system itself says (a wine64-only prefix may still name a folder) does not matter here.
    wchar_t systemAnswer[MAX_PATH] = {};
    UINT length = GetSystemWow64DirectoryW(systemAnswer, MAX_PATH);
    RecordProperty("SystemWow64Directory", length ? CMyString(systemAnswer).ToUtf8() : std::string("(none)"));
#else
    // A null buffer gives false. Otherwise the bitness must agree: on 32-bit Windows the call
    // fails with ERROR_CALL_NOT_IMPLEMENTED, and on 64-bit Windows it finds a folder or fails for
    // another reason.
    EXPECT_FALSE(GetSystemWow64Dir(nullptr, MAX_PATH));
    EXPECT_EQ(Is64BitWindows(),
              GetSystemWow64Dir(folder, MAX_PATH) || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED);
#endif
}

// --- Registration through the seams: folders, parameters and failure texts ---

struct LaunchCall
{
    std::wstring folder;
    std::wstring file;
    std::wstring parameters;
    bool wait = false;
};
// State of the recording functions; RegistrationSeamTest::SetUp and each failure case reset it.
std::vector<LaunchCall> g_launches;
int g_launchResult = 1;
DWORD g_launchExitCode = 0;
std::wstring g_folder;
bool g_folderFound = true;
bool g_is64 = true;

// Records every call. It writes the exit code only when a pointer is given and the reported result
// is nonzero, as the real LaunchProcess leaves the code alone when it fails.
int RecordLaunch(const wchar_t* folder, const wchar_t* file, const wchar_t* parameters, bool wait,
                 DWORD* exitCode)
{
    g_launches.push_back({folder, file, parameters, wait});
    if (exitCode && g_launchResult != 0)
        *exitCode = g_launchExitCode;
    return g_launchResult;
}

// Copies g_folder only when it is marked found and fits with its terminator; a folder of
// `capacity` characters or more gives false.
bool FakeFolder(wchar_t* buffer, UINT capacity)
{
    if (!g_folderFound || g_folder.size() >= capacity)
        return false;
    wcscpy(buffer, g_folder.c_str());
    return true;
}

bool FakeIs64()
{
    return g_is64;
}

class RegistrationSeamTest : public DebugTextTest
{
protected:
    void SetUp() override
    {
        DebugTextTest::SetUp();
        g_launches.clear();
        g_launchResult = 1;
        g_launchExitCode = 0;
        g_folderFound = true;
        g_is64 = true;
        // A folder with a stand-in regsvr32.exe that is never run.
        g_folder = m_folder.Path();
        // Creates an empty regsvr32.exe so the existence check finds it; the handle closes when
        // SetUp ends.
        const CKernelHandle stub(CreateFileW(m_folder.Path(L"regsvr32.exe").c_str(), GENERIC_WRITE, 0,
                                             nullptr, CREATE_ALWAYS, 0, nullptr));
        RegServerSeams seams;
        seams.is64BitWindows = &FakeIs64;
        seams.wow64Folder = &FakeFolder;
        // Both folder lookups return the same folder, so both registration calls look in one
        // place.
        seams.systemFolder = &FakeFolder;
        seams.launch = &RecordLaunch;
        m_previous = SetRegServerSeams(seams);
    }
    void TearDown() override
    {
        SetRegServerSeams(m_previous);
        DebugTextTest::TearDown();
    }

    CScratchFolder m_folder{L"regsvr"};
    RegServerSeams m_previous;
};

struct Registrar
{
    const char* name;
    bool (*call)(const wchar_t*, bool);
    const wchar_t* prefix;
    const wchar_t* noFolderText;
};
// The two registration calls, each with its text prefix and the exact text it writes when its
// folder is not found.
const Registrar kRegistrars[] = {
    {"Reg64BitDLL", &Reg64BitDLL, L"Reg64BitDLL", L"Reg64BitDLL: cannot find 64 directory"},
    {"Reg32BitDll", &Reg32BitDll, L"Reg32BitDll", L"Reg32BitDll: cannot system32 directory"},
};

TEST_F(RegistrationSeamTest, RunsSilentRegsvr32FromTheFolderAndWaits)
{
    for (const Registrar& r : kRegistrars)
    {
        SCOPED_TRACE(r.name);
        g_launches.clear();
        EXPECT_TRUE(r.call(L"C:\\Program Files\\Orvantel\\Mernow64.dll", true));
        EXPECT_TRUE(r.call(L"C:\\Program Files\\Orvantel\\Mernow64.dll", false));
        ASSERT_EQ(2u, g_launches.size());
        EXPECT_EQ(g_folder, g_launches[0].folder);
        EXPECT_EQ(L"regsvr32.exe", g_launches[0].file);
        // Registering passes "/s", two spaces, then the quoted path; unregistering puts "/u"
        // between them, so the exact spacing is part of the expectation.
        EXPECT_EQ(L"/s  \"C:\\Program Files\\Orvantel\\Mernow64.dll\"", g_launches[0].parameters);
        EXPECT_TRUE(g_launches[0].wait);
        EXPECT_EQ(L"/s /u \"C:\\Program Files\\Orvantel\\Mernow64.dll\"", g_launches[1].parameters);
    }
    EXPECT_TRUE(g_debugTexts.empty());
}

TEST_F(RegistrationSeamTest, EachFailureHasItsText)
{
    for (const Registrar& r : kRegistrars)
    {
        SCOPED_TRACE(r.name);
        const std::wstring prefix = r.prefix;
        struct Case
        {
            const char* what;
            std::function<void()> arrange;
            const wchar_t* dll;
            std::wstring text;
        };
        // Each case starts from the state reset below and changes one thing. "No regsvr32" points
        // the folder at a path without the program, and "not started" expects a text without the
        // registrar's prefix.
        const Case cases[] = {
            {"null library", [] {}, nullptr, prefix + L" parameter wrong"},
            {"no folder", [] { g_folderFound = false; }, L"x.dll", r.noFolderText},
            {"no regsvr32", [this] { g_folder = m_folder.Path(L"empty"); }, L"x.dll",
             prefix + L": cannot find [" + m_folder.Path(L"empty") + L"\\regsvr32.exe]"},
            {"not started", [] { g_launchResult = 0; }, L"x.dll", L"failed to call regsvr32 register DLL"},
            {"failing exit code", [] { g_launchExitCode = 5; }, L"x.dll",
             prefix + L": regsvr32 failed, exit code 5"},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            g_debugTexts.clear();
            // The reset runs before every case because the arrange lambdas change the globals.
            g_folder = m_folder.Path();
            g_folderFound = true;
            g_launchResult = 1;
            g_launchExitCode = 0;
            c.arrange();
            EXPECT_FALSE(r.call(c.dll, true));
            // Each failure writes exactly one text.
            EXPECT_EQ(std::vector<std::wstring>{c.text}, g_debugTexts);
        }
    }
}

TEST_F(RegistrationSeamTest, On32BitWindowsThe64BitRegistrationIsSilentlyRefused)
{
    // With the bitness check reporting 32-bit, Reg64BitDLL returns false before anything else: no
    // launch and no text, even for a null library.
    g_is64 = false;
    EXPECT_FALSE(Reg64BitDLL(L"C:\\x.dll", true));
    EXPECT_FALSE(Reg64BitDLL(nullptr, true));
    EXPECT_TRUE(g_launches.empty());
    EXPECT_TRUE(g_debugTexts.empty());
    // The 32-bit registration does not depend on it.
    EXPECT_TRUE(Reg32BitDll(L"C:\\x.dll", true));
}

} // namespace
