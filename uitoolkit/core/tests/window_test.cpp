// The window base: class registration, the modal loop and its result, WM_QUIT, centring, and the
// system-version tests.

#include "platform/Handles.h"
#include "testing/MessagePump.h"
#include "uitoolkit/core/HighDpi.h"
#include "uitoolkit/core/PaintManagerUI.h"
#include "uitoolkit/core/WindowWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace UiKit;

namespace
{

// The class counts its OnFinalMessage calls and keeps the handle it was given, so tests can check
// how a window ends.
class CPlainWindow : public CWindowWnd
{
public:
    int finalMessages = 0;
    HWND finalHandle = nullptr;

protected:
    LPCWSTR GetWndClassName() const override { return L"UiKitPlainTestWindow"; }
    void OnFinalMessage(HWND hWnd) override
    {
        ++finalMessages;
        finalHandle = hWnd;
    }
};

class CSuperEdit : public CWindowWnd
{
protected:
    LPCWSTR GetWndClassName() const override { return L"UiKitSuperEditTest"; }
    LPCWSTR GetSuperClassName() const override { return L"EDIT"; }
};

class CMissingSuper : public CWindowWnd
{
protected:
    LPCWSTR GetWndClassName() const override { return L"UiKitMissingSuperTest"; }
    LPCWSTR GetSuperClassName() const override { return L"NoSuchSystemClassAnywhere"; }
};

// Runs `action` once the modal loop is running (from a thread timer of the loop's thread).
class CDuringLoop
{
public:
    // A timer with no window is a thread timer, so Tick runs from whatever message loop is pumping
    // at the time, here ShowModal's loop; s_action is static, so only one instance can be waiting
    // at a time.
    explicit CDuringLoop(std::function<void()> action)
    {
        s_action = std::move(action);
        m_timer = SetTimer(nullptr, 0, 20, Tick);
    }
    ~CDuringLoop() { KillTimer(nullptr, m_timer); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
    {
        // The timer is killed first so that the action runs once.
        KillTimer(nullptr, id);
        if (s_action)
        {
            // The action is taken out and cleared before it runs, so a Tick that arrives while it
            // is running finds nothing to do.
            auto action = std::move(s_action);
            s_action = nullptr;
            action();
        }
    }
    static std::function<void()> s_action;
    UINT_PTR m_timer;
};
std::function<void()> CDuringLoop::s_action;

} // namespace

TEST(WindowWnd, OwnClassRegistersOnceAndBindsTheObject)
{
    CHighDpi::SetScale(100);
    CPlainWindow first;
    CPlainWindow second;
    ASSERT_NE(nullptr, first.Create(nullptr, L"one", WS_POPUP, 0, 0, 0, 50, 50));
    ASSERT_NE(nullptr, second.Create(nullptr, L"two", WS_POPUP, 0, 0, 0, 50, 50));
    // Create stores the object's address as a property on its window.
    EXPECT_EQ(&first, GetPropW(first, L"Kivo_WndPropThis"));
    HWND hWnd = first;
    DestroyWindow(first);
    // After destruction the object drops its handle, and OnFinalMessage has run once with the old
    // one.
    EXPECT_EQ(nullptr, first.GetHWND());
    EXPECT_EQ(1, first.finalMessages);
    EXPECT_EQ(hWnd, first.finalHandle);
    first.ShowWindow(true); // nothing without a window
    first.Close(1);
    // The object can make a window again.
    ASSERT_NE(nullptr, first.Create(nullptr, L"again", WS_POPUP, 0, 0, 0, 10, 10));
    DestroyWindow(first);
    DestroyWindow(second);
}

TEST(WindowWnd, SuperclassRoutesThroughTheSystemProcedure)
{
    CSuperEdit edit;
    ASSERT_NE(nullptr, edit.Create(nullptr, L"typed", WS_POPUP, 0, 0, 0, 80, 20));
    // A superclassed window is bound to its object in the same way, but under this property name.
    EXPECT_EQ(&edit, GetPropW(edit, L"WndX"));
    wchar_t text[16] = {};
    GetWindowTextW(edit, text, 16);
    // The title passed to Create becomes the edit's text through the system procedure.
    EXPECT_EQ(std::wstring(L"typed"), text);
    DestroyWindow(edit);
    CMissingSuper missing;
    // Create answers null when the superclass can't be found.
    EXPECT_EQ(nullptr, missing.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10));
}

TEST(WindowWnd, ShowModalAnswersTheCloseResult)
{
    CPlainWindow owner;
    ASSERT_NE(nullptr, owner.Create(nullptr, L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 0, 200, 200));
    CPlainWindow dialog;
    ASSERT_NE(nullptr, dialog.Create(owner, L"modal", WS_POPUP, 0, 10, 10, 50, 50));
    CDuringLoop closer([&] {
        EXPECT_FALSE(IsWindowEnabled(owner)); // disabled while the loop runs
        dialog.Close(7);
    });
    // The loop answers the value passed to Close, 7, and once it ends the owner is enabled again.
    EXPECT_EQ(7u, dialog.ShowModal());
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

TEST(WindowWnd, ShowModalEndedByDestructionAnswersZero)
{
    CPlainWindow dialog;
    ASSERT_NE(nullptr, dialog.Create(nullptr, L"modal", WS_POPUP, 0, 10, 10, 50, 50));
    HWND hWnd = dialog;
    CDuringLoop destroyer([hWnd] { DestroyWindow(hWnd); });
    // A window destroyed without Close makes ShowModal answer 0.
    EXPECT_EQ(0u, dialog.ShowModal());
}

TEST(WindowWnd, QuitDuringTheModalLoopIsPostedAgain)
{
    CPlainWindow dialog;
    ASSERT_NE(nullptr, dialog.Create(nullptr, L"modal", WS_POPUP, 0, 10, 10, 50, 50));
    CDuringLoop quitter([] { PostQuitMessage(3); });
    dialog.ShowModal();
    MSG msg = {};
    // The WM_QUIT taken by the modal loop is posted again, so the thread's queue still holds it
    // with exit code 3.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
    DestroyWindow(dialog);
}

TEST(WindowWnd, CentringStaysInsideTheWorkArea)
{
    CHighDpi::SetScale(100);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // The work area is that of the monitor nearest (0, 0), the monitor where windows created at
    // the origin appear.
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &info);
    const RECT work = info.rcWork;

    CPlainWindow alone;
    ASSERT_NE(nullptr, alone.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 100, 60));
    alone.CenterWindow();
    RECT rc = {};
    GetWindowRect(alone, &rc);
    // A 100 x 60 window is centred by subtracting half its size, 50 and 30, from the middle of the
    // work area.
    EXPECT_EQ((work.left + work.right) / 2 - 50, rc.left);
    EXPECT_EQ((work.top + work.bottom) / 2 - 30, rc.top);

    CPlainWindow owner;
    // The 40 x 40 owner at the right edge, top 100, has its centre at (work.right - 20, 120).
    ASSERT_NE(nullptr, owner.Create(nullptr, L"", WS_POPUP, 0, work.right - 40, 100, 40, 40));
    CPlainWindow child;
    ASSERT_NE(nullptr, child.Create(owner, L"", WS_POPUP, 0, 0, 0, 200, 100));
    child.CenterWindow();
    GetWindowRect(child, &rc);
    // Centred on the owner, the child would run from work.right - 120 to work.right + 80, so it is
    // shifted until its right edge meets the work area's edge.
    EXPECT_EQ(work.right - 200, rc.left); // kept inside instead of running off the right edge
    // The top is the owner's centre less half the child's height: 120 - 50 = 70.
    EXPECT_EQ(120 - 50, rc.top);
    DestroyWindow(child);
    DestroyWindow(owner);
    DestroyWindow(alone);
}

TEST(WindowVersion, ComparisonTable)
{
    struct Case
    {
        DWORD major, minor;
        WORD sp;
        DWORD wantMajor, wantMinor;
        WORD wantSp;
        bool expected;
    } cases[] = {
        {6, 3, 0, 6, 3, 0, true},   {6, 3, 0, 6, 2, 0, true},  {6, 3, 0, 10, 0, 0, false},
        {6, 1, 1, 6, 1, 1, true},   {6, 1, 0, 6, 1, 1, false}, {10, 0, 0, 6, 3, 5, true},
        {5, 9, 9, 6, 0, 0, false},
    };
    // The comparison goes by major, then minor, then service pack: 10.0 against 6.3 sp5 holds on
    // the major alone, while 6.1 sp0 against 6.1 sp1 fails on the service pack.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, VersionAtLeast(c.major, c.minor, c.sp, c.wantMajor, c.wantMinor, c.wantSp))
            << c.major << "." << c.minor << " sp" << c.sp << " vs " << c.wantMajor << "." << c.wantMinor;
}

namespace
{

// The probe's exit code under the system version Wine reports for `version` ("" = the default).
DWORD ProbeUnder(const wchar_t* version)
{
    // 0xFFFFFFFF means the key could not be opened or the probe could not be started.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return 0xFFFFFFFF;
    CRegKeyHandle owner(key);
    wchar_t old[64] = {};
    DWORD oldSize = sizeof(old);
    // The old value is saved so that it can be put back after the probe has run.
    const bool hadOld = RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(old),
                                         &oldSize) == ERROR_SUCCESS;
    // An empty version deletes the value, which leaves Wine's default in place.
    if (*version)
        RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, L"Version");

    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring probe(path);
    // The probe is looked for in the same folder as the running test executable.
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) + L"uikit_version_probe.exe";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    DWORD code = 0xFFFFFFFF;
    if (CreateProcessW(probe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    {
        CKernelHandle process(pi.hProcess);
        CKernelHandle thread(pi.hThread);
        // The wait is at most 20 seconds before the exit code is read.
        WaitForSingleObject(pi.hProcess, 20000);
        GetExitCodeProcess(pi.hProcess, &code);
    }
    // The earlier setting is put back whether or not the probe ran.
    if (hadOld)
        RegSetValueExW(key, L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(old), oldSize);
    else
        RegDeleteValueW(key, L"Version");
    return code;
}

} // namespace

// The probe sets bit 0 for 8, bit 1 for 8.1 and bit 2 for 10, so Windows 10 gives 1 + 2 + 4 = 7
// and 8.1 gives 1 + 2 = 3.
TEST(WindowVersion, RtlGetVersionUnderBothSystemVersions)
{
    // Windows 7 (Wine's default here): none of the newer-system tests hold.
    EXPECT_EQ(0u, ProbeUnder(L"win7"));
    // Windows 10: all of them.
    EXPECT_EQ(7u, ProbeUnder(L"win10"));
    // Windows 8.1: 8 and 8.1, not 10.
    EXPECT_EQ(3u, ProbeUnder(L"win81"));
}
