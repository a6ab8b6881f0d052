// The application module of a windowed program and its message loops: one loop per thread, with
// message filters that see each message before it is dispatched and idle handlers that run when the
// queue runs empty.
//
//     CAppModule g_module;                       // a static object of the program
//     g_module.Init(instance);
//     CMessageLoop loop;
//     g_module.AddMessageLoop(&loop);
//     int exitCode = loop.Run();                 // until PostQuitMessage(exitCode)
//     g_module.RemoveMessageLoop();
//     g_module.Term();
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "platform/atl/AtlModule.h"

// Sees each message of its loop before it is translated and dispatched; TRUE takes it.
class CMessageFilter
{
public:
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;

protected:
    ~CMessageFilter() = default;
};

// Runs when the loop's queue is empty; FALSE stops the idle round for this time.
class CIdleHandler
{
public:
    virtual BOOL OnIdle() = 0;

protected:
    ~CIdleHandler() = default;
};

class CMessageLoop
{
public:
    CMessageLoop() = default;
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    BOOL AddMessageFilter(CMessageFilter* filter);
    BOOL RemoveMessageFilter(CMessageFilter* filter);
    BOOL AddIdleHandler(CIdleHandler* handler);
    BOOL RemoveIdleHandler(CIdleHandler* handler);

    // Dispatches the thread's messages until WM_QUIT and returns its exit code.
    int Run();

private:
    BOOL PreTranslateMessage(MSG* msg);
    void OnIdle();

    std::vector<CMessageFilter*> m_filters;
    std::vector<CIdleHandler*> m_idleHandlers;
};

class CAppModule : public CAtlModule
{
public:
    CAppModule() noexcept = default;

    // The program's instance becomes the module's; the resource instance is unchanged.
    HRESULT Init(HINSTANCE instance) noexcept;
    // Forgets every loop.
    void Term() noexcept;

    // One loop per thread; FALSE when the calling thread has one already.
    BOOL AddMessageLoop(CMessageLoop* loop);
    BOOL RemoveMessageLoop();
    // The loop of the thread, or null.
    CMessageLoop* GetMessageLoop(DWORD threadId = ::GetCurrentThreadId()) const;

    HINSTANCE GetProgramInstance() const noexcept { return m_instance; }

private:
    HINSTANCE m_instance = nullptr;
    std::map<DWORD, CMessageLoop*> m_loops;
};
