/*
 * Routes window messages to C++ objects. CWndClassInfo registers a class, once, whose procedure is
 * WindowProc. CreateRouted parks the creating object in a thread-local slot, the window's
 * WM_NCCREATE claims it, and from then on the object's pointer is stored in GWLP_USERDATA. Each
 * dispatch pushes a CDispatchScope onto the object's chain of nested scopes. The object's
 * destructor marks the innermost scope so no scope touches a deleted object. After WM_NCDESTROY
 * detaches the window, the outermost scope calls OnFinalMessage once every nested handler has
 * returned.
 */
#include "platform/atl/Window.h"

#include <cwchar>

namespace
{

// The module this code is linked into: its classes and windows belong to it, not to the program.
HINSTANCE CurrentModule() noexcept
{
    HMODULE module = nullptr;
    // Finds the module from this function's own address without adding a reference, so no handle
    // needs freeing.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&CurrentModule), &module);
    return module;
}

// The object whose Create is running on this thread, claimed by its window's WM_NCCREATE.
thread_local CWindowImplRoot* t_creatingWindow = nullptr;

} // namespace

// ---------------------------------------------------------------------------------------------------

CWndClassInfo::CWndClassInfo(LPCWSTR className, UINT style, HBRUSH background, LPCWSTR systemCursor) noexcept
    : m_className(className), m_style(style), m_background(background), m_systemCursor(systemCursor)
{
    if (!m_className)
    {
        // Without a class name, one is built from this object's address, so each unnamed class
        // info gets a distinct name.
        _snwprintf(m_madeUpName, sizeof(m_madeUpName) / sizeof(m_madeUpName[0]), L"OvWindow:%p",
                   static_cast<void*>(this));
        // _snwprintf leaves no terminator when it truncates, so one is written at index 39.
        m_madeUpName[39] = L'\0';
        m_className = m_madeUpName;
    }
    else
    {
        m_madeUpName[0] = L'\0';
    }
}

CWndClassInfo::~CWndClassInfo()
{
    // Only a class this object registered is unregistered; a same-named class found already
    // registered is left alone.
    if (m_registeredHere.load())
        UnregisterClassW(MAKEINTATOM(m_atom.load()), m_instance);
}

ATOM CWndClassInfo::Register(WNDPROC windowProc) noexcept
{
    // A nonzero atom is returned as is. A zero atom (earlier failure) tries registration again.
    if (ATOM atom = m_atom.load())
        return atom;
    m_instance = CurrentModule();

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = m_style;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = m_instance;
    wc.hCursor = m_systemCursor ? LoadCursorW(nullptr, m_systemCursor) : nullptr;
    wc.hbrBackground = m_background;
    wc.lpszClassName = m_className;
    ATOM atom = RegisterClassExW(&wc);
    if (atom)
    {
        m_registeredHere.store(true);
    }
    else
    {
        WNDCLASSEXW existing = {};
        existing.cbSize = sizeof(existing);
        // On failure the name may already be taken; GetClassInfoExW returns that class's atom, and
        // it is reused only if it already uses this procedure.
        atom = static_cast<ATOM>(GetClassInfoExW(m_instance, m_className, &existing));
        // A class of this name that does not route to our objects is of no use.
        if (atom && existing.lpfnWndProc != windowProc)
            atom = 0;
    }
    m_atom.store(atom);
    return atom;
}

// ---------------------------------------------------------------------------------------------------

CWindowImplRoot::~CWindowImplRoot()
{
    if (m_innermostScope)
        m_innermostScope->m_objectGone = true;
}

CWindowImplRoot* CWindowImplRoot::FromHandle(HWND hWnd) noexcept
{
    if (!hWnd)
        return nullptr;
    return reinterpret_cast<CWindowImplRoot*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
}

LRESULT CALLBACK CWindowImplRoot::WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWindowImplRoot* self = FromHandle(hWnd);
    if (!self)
    {
        // Messages arriving before WM_NCCREATE, or for windows not made by CreateRouted, get
        // default handling.
        if (message != WM_NCCREATE || !t_creatingWindow)
            return ::DefWindowProcW(hWnd, message, wParam, lParam);
        self = t_creatingWindow;
        // The slot is cleared at once, so a window created from inside this object's handlers
        // cannot claim the same object.
        t_creatingWindow = nullptr;
        self->AttachWindow(hWnd);
    }

    LRESULT result = 0;
    CDispatchScope scope(*self);
    // If a handler destroyed the object, m_superWindowProc can no longer be read and the message
    // is not passed on.
    if (!self->ProcessWindowMessage(hWnd, message, wParam, lParam, result, 0) && !scope.ObjectGone())
        result = ::CallWindowProcW(self->m_superWindowProc, hWnd, message, wParam, lParam);
    // The window is detached here, but OnFinalMessage waits for the outermost scope to close.
    if (message == WM_NCDESTROY && !scope.ObjectGone())
        self->DetachWindow(hWnd);
    return result;
}

HWND CWindowImplRoot::CreateRouted(ATOM classAtom, HWND parent, const RECT* rect, LPCWSTR title, DWORD style,
                                   DWORD exStyle, HMENU menuOrId, LPVOID param) noexcept
{
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
    if (rect)
    {
        x = rect->left;
        y = rect->top;
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
    // Saving the outer slot lets a window be created while another object's creation is still
    // running on this thread.
    CWindowImplRoot* outerCreation = t_creatingWindow;
    t_creatingWindow = this;
    HWND hWnd = CreateWindowExW(exStyle, MAKEINTATOM(classAtom), title, style, x, y, width, height, parent,
                                menuOrId, CurrentModule(), param);
    // Nothing of this object is touched from here on: a failed creation may have ended it.
    t_creatingWindow = outerCreation;
    return hWnd;
}

void CWindowImplRoot::AttachWindow(HWND hWnd) noexcept
{
    // Clears a pending final window, so a reattached object does not get OnFinalMessage for its
    // old window.
    m_finalWindow = nullptr;
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowHandle(hWnd);
}

void CWindowImplRoot::DetachWindow(HWND hWnd) noexcept
{
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    SetWindowHandle(nullptr);
    m_finalWindow = hWnd;
}

void CWindowImplRoot::AbandonWindow(HWND hWnd) noexcept
{
    // Detaching before DestroyWindow sends the destroy messages to default handling and never
    // triggers OnFinalMessage.
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    SetWindowHandle(nullptr);
    ::DestroyWindow(hWnd);
}

// ---------------------------------------------------------------------------------------------------

CWindowImplRoot::CDispatchScope::CDispatchScope(CWindowImplRoot& owner) noexcept
    : m_owner(owner), m_outer(owner.m_innermostScope)
{
    owner.m_innermostScope = this;
}

CWindowImplRoot::CDispatchScope::~CDispatchScope()
{
    // The owner is gone, so it is not touched; the mark passes outward so enclosing scopes also
    // stay clear of it.
    if (m_objectGone)
    {
        if (m_outer)
            m_outer->m_objectGone = true;
        return;
    }
    m_owner.m_innermostScope = m_outer;
    // Only the outermost scope delivers the final message, after all nested handlers returned;
    // OnFinalMessage may delete the object, so nothing follows it.
    if (!m_outer && m_owner.m_finalWindow)
    {
        HWND finalWindow = m_owner.m_finalWindow;
        m_owner.m_finalWindow = nullptr;
        m_owner.OnFinalMessage(finalWindow);
    }
}
