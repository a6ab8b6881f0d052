#pragma once

// A small window base: a handle wrapper, per-class window class registration, and window
// implementations whose messages reach a message map of the implementing class.
//
//     class CReplyWnd : public CWindowImpl<CReplyWnd, CWindow, CNullTraits>
//     {
//     public:
//         DECLARE_WND_CLASS_EX(L"SomeClassName", 0, COLOR_WINDOW)
//         BEGIN_MSG_MAP(CReplyWnd)
//             MESSAGE_HANDLER(WM_COPYDATA, OnCopyData)
//         END_MSG_MAP()
//         LRESULT OnCopyData(UINT, WPARAM, LPARAM, BOOL& bHandled);
//     };
//     reply.Create(HWND_MESSAGE, nullptr, L"title");
//
// Messages find their object through GWLP_USERDATA, set when WM_NCCREATE arrives; messages before it
// (WM_GETMINMAXINFO) get the default processing. All classes registered here share one window
// procedure, so implementations may share a class name.

#include <windows.h>

#include <atomic>

// ---------------------------------------------------------------------------------------------------
// Handle wrapper; owns nothing.

class CWindow
{
public:
    HWND m_hWnd;

    CWindow(HWND hWnd = nullptr) noexcept : m_hWnd(hWnd) {}
    CWindow& operator=(HWND hWnd) noexcept
    {
        m_hWnd = hWnd;
        return *this;
    }
    operator HWND() const noexcept { return m_hWnd; }

    void Attach(HWND hWnd) noexcept { m_hWnd = hWnd; }
    HWND Detach() noexcept
    {
        HWND hWnd = m_hWnd;
        m_hWnd = nullptr;
        return hWnd;
    }

    BOOL IsWindow() const noexcept { return ::IsWindow(m_hWnd); }
    BOOL DestroyWindow() noexcept
    {
        if (!::DestroyWindow(m_hWnd))
            return FALSE;
        m_hWnd = nullptr;
        return TRUE;
    }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept
    {
        return ::SendMessageW(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const noexcept
    {
        return ::PostMessageW(m_hWnd, message, wParam, lParam);
    }

    BOOL ShowWindow(int command) const noexcept { return ::ShowWindow(m_hWnd, command); }
    BOOL EnableWindow(BOOL enable = TRUE) const noexcept { return ::EnableWindow(m_hWnd, enable); }
    HWND GetParent() const noexcept { return ::GetParent(m_hWnd); }
    HWND GetDlgItem(int id) const noexcept { return ::GetDlgItem(m_hWnd, id); }
    BOOL SetWindowText(LPCWSTR text) const noexcept { return ::SetWindowTextW(m_hWnd, text); }
    BOOL GetClientRect(RECT* rect) const noexcept { return ::GetClientRect(m_hWnd, rect); }
    BOOL GetWindowRect(RECT* rect) const noexcept { return ::GetWindowRect(m_hWnd, rect); }

    UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds) const noexcept
    {
        return ::SetTimer(m_hWnd, id, milliseconds, nullptr);
    }
    BOOL KillTimer(UINT_PTR id) const noexcept { return ::KillTimer(m_hWnd, id); }
};

// ---------------------------------------------------------------------------------------------------
// Window class registration data, one per implementing class (see DECLARE_WND_CLASS_EX).

class CWndClassInfo
{
public:
    // A null name makes one up that is unique to this object.
    CWndClassInfo(LPCWSTR className, UINT style, HBRUSH background,
                  LPCWSTR systemCursor = IDC_ARROW) noexcept;
    CWndClassInfo(const CWndClassInfo&) = delete;
    CWndClassInfo& operator=(const CWndClassInfo&) = delete;
    ~CWndClassInfo(); // unregisters the class when this object registered it

    // Registers the class in the calling module once; a class of that name registered by another
    // info is used when it has the same window procedure. 0 on failure; a later call tries again.
    ATOM Register(WNDPROC windowProc) noexcept;
    LPCWSTR ClassName() const noexcept { return m_className; }

private:
    LPCWSTR m_className;
    UINT m_style;
    HBRUSH m_background;
    LPCWSTR m_systemCursor;
    wchar_t m_madeUpName[40];
    std::atomic<ATOM> m_atom{0};
    std::atomic<bool> m_registeredHere{false};
    HINSTANCE m_instance = nullptr;
};

// background is a system colour index (COLOR_WINDOW...), as the class brush takes it.
#define DECLARE_WND_CLASS_EX(className, classStyle, background)                                              \
    static CWndClassInfo& GetWndClassInfo()                                                                  \
    {                                                                                                        \
        static CWndClassInfo info(className, classStyle,                                                     \
                                  reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((background) + 1)));         \
        return info;                                                                                         \
    }
#define DECLARE_WND_CLASS(className)                                                                         \
    DECLARE_WND_CLASS_EX(className, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

// ---------------------------------------------------------------------------------------------------
// Styles used when Create is given none.

template <DWORD Style = 0, DWORD ExStyle = 0> class CWinTraits
{
public:
    static DWORD GetWndStyle(DWORD style) noexcept { return style == 0 ? Style : style; }
    static DWORD GetWndExStyle(DWORD exStyle) noexcept { return exStyle == 0 ? ExStyle : exStyle; }
};

using CNullTraits = CWinTraits<0, 0>;
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits =
    CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE>;

// Create's rectangle (a RECT, a RECT pointer or null for the default position and size) and its
// menu or child identifier.
class CRectArg
{
public:
    CRectArg(const RECT* rect = nullptr) noexcept : m_rect(rect) {}
    CRectArg(const RECT& rect) noexcept : m_rect(&rect) {}
    const RECT* Get() const noexcept { return m_rect; }

private:
    const RECT* m_rect;
};

class CMenuOrIdArg
{
public:
    CMenuOrIdArg(HMENU menu = nullptr) noexcept : m_menu(menu) {}
    CMenuOrIdArg(UINT id) noexcept : m_menu(reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))) {}
    HMENU Get() const noexcept { return m_menu; }

private:
    HMENU m_menu;
};

// ---------------------------------------------------------------------------------------------------
// Message maps.

class CMessageMap
{
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID) = 0;

protected:
    ~CMessageMap() = default;
};

// Handlers: LRESULT Handler(UINT message, WPARAM, LPARAM, BOOL& bHandled); bHandled arrives TRUE, a
// handler that clears it passes the message on. Command handlers:
// LRESULT Handler(WORD notifyCode, WORD id, HWND control, BOOL& bHandled).
#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0)                                                          \
    {                                                                                                        \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)uMsg;                                                                                          \
        (void)wParam;                                                                                        \
        (void)lParam;                                                                                        \
        (void)lResult;                                                                                       \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID)                                                                                  \
        {                                                                                                    \
        case 0:

// One map entry: when condition holds, call decides; a handler that clears bHandled passes on.
#define MSG_MAP_ENTRY(condition, call)                                                                       \
    if (condition)                                                                                           \
    {                                                                                                        \
        bHandled = TRUE;                                                                                     \
        lResult = call;                                                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define MESSAGE_HANDLER(msg, func) MSG_MAP_ENTRY(uMsg == (msg), func(uMsg, wParam, lParam, bHandled))

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                       \
    MSG_MAP_ENTRY(uMsg >= (msgFirst) && uMsg <= (msgLast), func(uMsg, wParam, lParam, bHandled))

#define COMMAND_HANDLER(id, code, func)                                                                      \
    MSG_MAP_ENTRY(uMsg == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == (code),                  \
                  func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled))

#define COMMAND_ID_HANDLER(id, func)                                                                         \
    MSG_MAP_ENTRY(uMsg == WM_COMMAND && LOWORD(wParam) == (id),                                              \
                  func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled))

#define CHAIN_MSG_MAP(theChainClass)                                                                         \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))                         \
        return TRUE;

#define CHAIN_MSG_MAP_MEMBER(theChainMember)                                                                 \
    if ((theChainMember).ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, 0))                       \
        return TRUE;

#define END_MSG_MAP()                                                                                        \
    break;                                                                                                   \
    default:                                                                                                 \
        break;                                                                                               \
        }                                                                                                    \
        return FALSE;                                                                                        \
        }

// ---------------------------------------------------------------------------------------------------
// Routing core shared by every window implementation. Not a template, so that one window procedure
// serves them all. A dialog base can attach its object the same way (AttachWindow on its first
// message, CDispatchScope around each message, DetachWindow at WM_NCDESTROY).

class CWindowImplRoot : public CMessageMap
{
public:
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;

    // Called once the window is gone, after the outermost message of this object returned; the
    // object may delete itself here.
    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    // The window procedure of every class registered through CWndClassInfo.
    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    // The object a window of this base routes to, or null.
    static CWindowImplRoot* FromHandle(HWND hWnd) noexcept;

protected:
    CWindowImplRoot() = default;
    virtual ~CWindowImplRoot();

    virtual void SetWindowHandle(HWND hWnd) noexcept = 0;

    // Creates a window of the class atom whose messages come to this object.
    HWND CreateRouted(ATOM classAtom, HWND parent, const RECT* rect, LPCWSTR title, DWORD style,
                      DWORD exStyle, HMENU menuOrId, LPVOID param) noexcept;
    void AttachWindow(HWND hWnd) noexcept;
    void DetachWindow(HWND hWnd) noexcept; // at WM_NCDESTROY: OnFinalMessage follows
    // Stops routing and destroys the window without telling this object (used by destructors).
    void AbandonWindow(HWND hWnd) noexcept;

    // Marks one message being handled by this object. When the object is deleted meanwhile,
    // ObjectGone turns true and the scope touches nothing of it; when the outermost scope of a
    // detached object ends, OnFinalMessage runs.
    class CDispatchScope
    {
    public:
        explicit CDispatchScope(CWindowImplRoot& owner) noexcept;
        CDispatchScope(const CDispatchScope&) = delete;
        CDispatchScope& operator=(const CDispatchScope&) = delete;
        ~CDispatchScope();
        bool ObjectGone() const noexcept { return m_objectGone; }

    private:
        friend class CWindowImplRoot;
        CWindowImplRoot& m_owner;
        CDispatchScope* m_outer;
        bool m_objectGone = false;
    };

    WNDPROC m_superWindowProc = ::DefWindowProcW;

private:
    CDispatchScope* m_innermostScope = nullptr;
    HWND m_finalWindow = nullptr;
};

template <class TBase = CWindow> class CWindowImplBaseT : public TBase, public CWindowImplRoot
{
public:
    // The window goes with its object; it no longer reaches the object's message map then.
    ~CWindowImplBaseT() override
    {
        if (this->m_hWnd)
            AbandonWindow(this->m_hWnd);
    }

    // Leaves the object alone afterwards: OnFinalMessage may have deleted it.
    BOOL DestroyWindow() noexcept { return ::DestroyWindow(this->m_hWnd); }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) noexcept
    {
        return ::CallWindowProcW(m_superWindowProc, this->m_hWnd, message, wParam, lParam);
    }

protected:
    CWindowImplBaseT() = default;
    void SetWindowHandle(HWND hWnd) noexcept override { this->m_hWnd = hWnd; }
};

// A window implemented by T, which declares a message map and optionally its window class
// (DECLARE_WND_CLASS / DECLARE_WND_CLASS_EX; otherwise a made-up class name).
template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase>
{
public:
    DECLARE_WND_CLASS(nullptr)

    HWND Create(HWND parent, CRectArg rect = CRectArg(), LPCWSTR title = nullptr, DWORD style = 0,
                DWORD exStyle = 0, CMenuOrIdArg menuOrId = CMenuOrIdArg(), LPVOID param = nullptr) noexcept
    {
        if (this->m_hWnd)
            return nullptr;
        ATOM atom = T::GetWndClassInfo().Register(&CWindowImplRoot::WindowProc);
        if (!atom)
            return nullptr;
        return this->CreateRouted(atom, parent, rect.Get(), title, TWinTraits::GetWndStyle(style),
                                  TWinTraits::GetWndExStyle(exStyle), menuOrId.Get(), param);
    }

protected:
    CWindowImpl() = default;
};
