/*
 * Tests the window wrapper: messages reach the object's message map from WM_NCCREATE on, pass
 * through single, range, command and chained handlers, and fall back to default processing when no
 * handler claims them. CTestWindow records every message its map sees and has hooks for the
 * WM_CREATE result, copied data and destroying or deleting itself inside a handler. Static fields
 * keep what OnFinalMessage saw, and the WindowTest fixture resets them before each test. The tests
 * also cover class registration, a message-only window fed from another thread, and how the object
 * and window lifetimes end: destroy in a handler, delete in a handler, scope exit and failed
 * creation.
 */
#include "platform/atl/Window.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

using testing_support::PumpUntil;

constexpr UINT WM_PING = WM_APP + 1;    // answered with wParam + 1
constexpr UINT WM_PASS_ON = WM_APP + 2; // handler declines
// A range of ten messages; OnRange answers the first with 100 and the last with 109.
constexpr UINT WM_RANGE_FIRST = WM_APP + 10;
constexpr UINT WM_RANGE_LAST = WM_APP + 19;
constexpr UINT WM_CHAINED = WM_APP + 30; // answered by the chained base map
constexpr UINT WM_MEMBER = WM_APP + 31;  // answered by the chained member map
constexpr UINT WM_DESTROY_SELF = WM_APP + 40;
constexpr UINT WM_DELETE_SELF = WM_APP + 41;

// Base class whose map CTestWindow chains to after its own handlers; it answers WM_CHAINED with
// 3000.
class CChainedMap
{
public:
    BEGIN_MSG_MAP(CChainedMap)
    MESSAGE_HANDLER(WM_CHAINED, OnChained)
    END_MSG_MAP()

    LRESULT OnChained(UINT, WPARAM, LPARAM, BOOL&) { return 3000; }
};

// Reached through the m_member field via CHAIN_MSG_MAP_MEMBER; it answers WM_MEMBER with 4000.
class CMemberMap
{
public:
    BEGIN_MSG_MAP(CMemberMap)
    MESSAGE_HANDLER(WM_MEMBER, OnMember)
    END_MSG_MAP()

    LRESULT OnMember(UINT, WPARAM, LPARAM, BOOL&) { return 4000; }
};

// Records what its map sees; used on the stack or on the heap (then deletes itself at the end).
class CTestWindow : public CWindowImpl<CTestWindow, CWindow, CFrameWinTraits>, public CChainedMap
{
public:
    // The class test checks these back: style exactly CS_DBLCLKS, an arrow cursor, and a
    // background stored as COLOR_BTNFACE + 1.
    DECLARE_WND_CLASS_EX(L"OvTestWindowClass", CS_DBLCLKS, COLOR_BTNFACE)

    explicit CTestWindow(bool deleteAtEnd = false) : m_deleteAtEnd(deleteAtEnd) {}
    // Lets a test learn that the object was destroyed, even when a handler deleted it.
    ~CTestWindow() override
    {
        if (m_destroyedFlag)
            *m_destroyedFlag = true;
    }

    // The push runs before every handler, so m_seen records each message that reaches the map,
    // handled or not. The chains come last, so this class's own handlers win.
    BEGIN_MSG_MAP(CTestWindow)
    m_seen.push_back(uMsg);
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_PING, OnPing)
    MESSAGE_HANDLER(WM_PASS_ON, OnPassOn)
    MESSAGE_RANGE_HANDLER(WM_RANGE_FIRST, WM_RANGE_LAST, OnRange)
    MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
    MESSAGE_HANDLER(WM_DESTROY_SELF, OnDestroySelf)
    MESSAGE_HANDLER(WM_DELETE_SELF, OnDeleteSelf)
    COMMAND_HANDLER(7, BN_DOUBLECLICKED, OnCommandDoubleClick)
    COMMAND_ID_HANDLER(7, OnCommand)
    CHAIN_MSG_MAP(CChainedMap)
    CHAIN_MSG_MAP_MEMBER(m_member)
    END_MSG_MAP()

    std::vector<UINT> m_seen;
    LPVOID m_createParam = nullptr;
    // Returned from WM_CREATE; -1 makes creation fail.
    int m_createResult = 0;
    std::wstring m_copyData;
    ULONG_PTR m_copyKind = 0;
    DWORD m_copyThread = 0;
    // Set only after DestroyWindow returns inside OnDestroySelf, so OnFinalMessage can tell
    // whether that handler had finished.
    bool m_handlerFinished = false;
    // When set, the destructor writes true through it.
    bool* m_destroyedFlag = nullptr;

    // What OnFinalMessage saw.
    static inline HWND s_finalWindow = nullptr;
    static inline bool s_finalHandleCleared = false;
    static inline bool s_finalAfterHandler = false;

    // Records the handle, whether m_hWnd was already cleared, and whether the destroying handler
    // had finished; then deletes the object only if it was made with deleteAtEnd.
    void OnFinalMessage(HWND hWnd) override
    {
        s_finalWindow = hWnd;
        s_finalHandleCleared = m_hWnd == nullptr;
        s_finalAfterHandler = m_handlerFinished;
        if (m_deleteAtEnd)
            delete this;
    }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        m_createParam = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        return m_createResult;
    }
    LRESULT OnPing(UINT, WPARAM wParam, LPARAM, BOOL&) { return static_cast<LRESULT>(wParam) + 1; }
    // Clearing bHandled sends the message on to the rest of the map and then default processing;
    // the 99 is never seen, and the sender gets 0.
    LRESULT OnPassOn(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        bHandled = FALSE;
        return 99;
    }
    LRESULT OnRange(UINT uMsg, WPARAM, LPARAM, BOOL&) { return uMsg - WM_RANGE_FIRST + 100; }
    LRESULT OnCopyData(UINT, WPARAM, LPARAM lParam, BOOL&)
    {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        m_copyKind = data->dwData;
        // cbData counts bytes, so it is divided by the character size; the sender leaves out the
        // terminator, e.g. 20 bytes give the 10 characters of "reply text".
        m_copyData.assign(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
        // Recorded to show that a send from another thread is handled on the window's own thread.
        m_copyThread = GetCurrentThreadId();
        return TRUE;
    }
    LRESULT OnDestroySelf(UINT, WPARAM, LPARAM, BOOL&)
    {
        DestroyWindow();
        m_handlerFinished = true; // still allowed: the final message waits for this handler
        return 5;
    }
    LRESULT OnDeleteSelf(UINT, WPARAM, LPARAM, BOOL&)
    {
        // After this the object no longer exists; the test expects the window to be gone and
        // OnFinalMessage not to run.
        delete this;
        return 6;
    }
    LRESULT OnCommandDoubleClick(WORD, WORD, HWND, BOOL&) { return 71; }
    // For id 7 and code BN_SETFOCUS this gives 7000 + 70 + BN_SETFOCUS.
    LRESULT OnCommand(WORD code, WORD id, HWND, BOOL&) { return 7000 + id * 10 + code; }

    bool m_deleteAtEnd;
    CMemberMap m_member;
};

// A window that declares no class of its own.
class CPlainWindow : public CWindowImpl<CPlainWindow>
{
public:
    // No DECLARE_WND_CLASS here, so the class name is generated.
    BEGIN_MSG_MAP(CPlainWindow)
    MESSAGE_HANDLER(WM_PING, OnPing)
    END_MSG_MAP()

    LRESULT OnPing(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
};

class WindowTest : public testing::Test
{
protected:
    // These statics outlive each test; clearing them makes each test see only its own window's
    // final message.
    void SetUp() override
    {
        CTestWindow::s_finalWindow = nullptr;
        CTestWindow::s_finalHandleCleared = false;
        CTestWindow::s_finalAfterHandler = false;
    }
};

TEST_F(WindowTest, MessagesReachTheMapFromCreationOn)
{
    CTestWindow window;
    int userParam = 0;
    RECT rect = {10, 10, 210, 110};
    // &userParam is passed as the creation parameter and arrives in CREATESTRUCT::lpCreateParams,
    // which OnCreate keeps.
    HWND hWnd = window.Create(nullptr, rect, L"routed", 0, 0, CMenuOrIdArg(), &userParam);
    ASSERT_NE(nullptr, hWnd);
    EXPECT_EQ(hWnd, window.m_hWnd);
    // The handle maps back to the very object that created it.
    EXPECT_EQ(&window, CWindowImplRoot::FromHandle(hWnd));

    // Messages before WM_NCCREATE (WM_GETMINMAXINFO for this frame) have no object yet.
    ASSERT_FALSE(window.m_seen.empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCCREATE), window.m_seen.front());
    EXPECT_EQ(&userParam, window.m_createParam);
    EXPECT_NE(0, GetWindowLongW(hWnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW); // frame traits apply

    EXPECT_EQ(42, window.SendMessage(WM_PING, 41));
    // No handler claims it, and default processing answers 0.
    EXPECT_EQ(0, window.SendMessage(WM_PASS_ON)); // default processing answers
    EXPECT_EQ(100, window.SendMessage(WM_RANGE_FIRST));
    EXPECT_EQ(109, window.SendMessage(WM_RANGE_LAST));
    // One past the range is not handled by OnRange, so default processing answers 0.
    EXPECT_EQ(0, window.SendMessage(WM_RANGE_LAST + 1));
    EXPECT_EQ(3000, window.SendMessage(WM_CHAINED));
    EXPECT_EQ(4000, window.SendMessage(WM_MEMBER));
    EXPECT_EQ(71, window.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_DOUBLECLICKED)));
    // Any code other than BN_DOUBLECLICKED falls to OnCommand: 7000 + 7 * 10 + code.
    EXPECT_EQ(7070 + BN_SETFOCUS, window.SendMessage(WM_COMMAND, MAKEWPARAM(7, BN_SETFOCUS)));

    wchar_t title[32] = {};
    GetWindowTextW(hWnd, title, 32); // WM_GETTEXT is left to the default processing
    EXPECT_STREQ(L"routed", title);

    EXPECT_TRUE(window.DestroyWindow());
    // After destruction the object no longer holds a handle, and OnFinalMessage saw the old one
    // with m_hWnd already cleared.
    EXPECT_EQ(nullptr, window.m_hWnd);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(hWnd, CTestWindow::s_finalWindow);
    EXPECT_TRUE(CTestWindow::s_finalHandleCleared);
}

TEST_F(WindowTest, ClassIsRegisteredOnceWithItsDeclaredData)
{
    CTestWindow first;
    CTestWindow second;
    RECT rect = {0, 0, 50, 50};
    ASSERT_NE(nullptr, first.Create(nullptr, rect));
    ASSERT_NE(nullptr, second.Create(nullptr, rect));
    // An object that already owns a window refuses a second Create.
    EXPECT_EQ(nullptr, first.Create(nullptr, rect)); // one window per object

    wchar_t className[64] = {};
    GetClassNameW(first.m_hWnd, className, 64);
    EXPECT_STREQ(L"OvTestWindowClass", className);
    // Equality shows the declared style is the only class style.
    EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS), GetClassLongPtrW(first.m_hWnd, GCL_STYLE));
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(LoadCursorW(nullptr, IDC_ARROW)),
              GetClassLongPtrW(first.m_hWnd, GCLP_HCURSOR));
    EXPECT_EQ(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1), GetClassLongPtrW(first.m_hWnd, GCLP_HBRBACKGROUND));

    // Without a declaration a class name is made up and used the same way.
    CPlainWindow plain;
    ASSERT_NE(nullptr, plain.Create(HWND_MESSAGE));
    EXPECT_EQ(1, plain.SendMessage(WM_PING));
    GetClassNameW(plain.m_hWnd, className, 64);
    EXPECT_STRNE(L"", className);
    EXPECT_STRNE(L"OvTestWindowClass", className);
}

TEST_F(WindowTest, MessageOnlyWindowReceivesCopyDataFromAnotherThread)
{
    CTestWindow window;
    // Other test programs may run beside this one on the same desktop.
    const std::wstring title = L"OvMessageOnly" + std::to_wstring(GetCurrentProcessId());
    // WS_CHILD under the HWND_MESSAGE parent; the title carries the process id so FindWindowExW
    // finds only this process's window.
    HWND hWnd = window.Create(HWND_MESSAGE, nullptr, title.c_str(), WS_CHILD);
    ASSERT_NE(nullptr, hWnd);
    // With HWND_MESSAGE as the parent, FindWindowExW searches message-only windows.
    EXPECT_EQ(hWnd, FindWindowExW(HWND_MESSAGE, nullptr, L"OvTestWindowClass", title.c_str()));

    std::atomic<bool> sent{false};
    LRESULT answer = 0;
    // A cross-thread SendMessageW blocks until this thread takes messages, so the main thread must
    // pump while the sender waits.
    std::thread sender([&] {
        const wchar_t payload[] = L"reply text";
        COPYDATASTRUCT data = {};
        data.dwData = 8;
        // The payload array has 11 characters including the terminator; one is dropped, leaving 20
        // bytes.
        data.cbData = sizeof(payload) - sizeof(wchar_t);
        data.lpData = const_cast<wchar_t*>(payload);
        answer = SendMessageW(hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
        sent = true;
    });
    // Pumping here lets the sent message be handled on this thread; join follows because the
    // lambda holds references to locals.
    bool delivered = PumpUntil([&] { return sent.load(); });
    sender.join();
    ASSERT_TRUE(delivered);
    EXPECT_EQ(TRUE, answer);
    EXPECT_EQ(8u, window.m_copyKind);
    EXPECT_EQ(L"reply text", window.m_copyData);
    EXPECT_EQ(GetCurrentThreadId(), window.m_copyThread); // handled on the window's thread
}

TEST_F(WindowTest, FinalMessageWaitsForTheHandlerThatDestroyedTheWindow)
{
    // Made with deleteAtEnd, so OnFinalMessage deletes it and the test never does.
    auto* window = new CTestWindow(true);
    HWND hWnd = window->Create(HWND_MESSAGE);
    ASSERT_NE(nullptr, hWnd);

    // The handler destroyed the window yet its return value 5 still reaches the sender.
    EXPECT_EQ(5, SendMessageW(hWnd, WM_DESTROY_SELF, 0, 0));
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(hWnd, CTestWindow::s_finalWindow); // and it deleted the object
    // True only if OnFinalMessage ran after OnDestroySelf had set m_handlerFinished, i.e. after
    // the handler returned.
    EXPECT_TRUE(CTestWindow::s_finalAfterHandler);
}

TEST_F(WindowTest, ObjectDeletedInAHandlerTakesItsWindowAlong)
{
    bool destroyed = false;
    auto* window = new CTestWindow(false);
    // deleteAtEnd is false; the handler deletes the object itself, and the flag reports when the
    // destructor ran.
    window->m_destroyedFlag = &destroyed;
    HWND hWnd = window->Create(HWND_MESSAGE);
    ASSERT_NE(nullptr, hWnd);

    EXPECT_EQ(6, SendMessageW(hWnd, WM_DELETE_SELF, 0, 0));
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(IsWindow(hWnd));
    // No OnFinalMessage reached the deleted object.
    EXPECT_EQ(nullptr, CTestWindow::s_finalWindow); // a dead object hears nothing more
}

TEST_F(WindowTest, ObjectGoingOutOfScopeDestroysItsWindow)
{
    HWND hWnd = nullptr;
    {
        CTestWindow window;
        hWnd = window.Create(HWND_MESSAGE);
        ASSERT_NE(nullptr, hWnd);
    }
    // Leaving scope destroyed the window, and OnFinalMessage did not run.
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(nullptr, CTestWindow::s_finalWindow);
}

TEST_F(WindowTest, FailedCreationLeavesNoWindow)
{
    CTestWindow window;
    // WM_CREATE answering -1 makes window creation fail, so Create returns null and no handle is
    // kept.
    window.m_createResult = -1;
    EXPECT_EQ(nullptr, window.Create(HWND_MESSAGE));
    EXPECT_EQ(nullptr, window.m_hWnd);

    // A failed creation leaves the object reusable.
    window.m_createResult = 0; // a later try succeeds
    EXPECT_NE(nullptr, window.Create(HWND_MESSAGE));
}

} // namespace
