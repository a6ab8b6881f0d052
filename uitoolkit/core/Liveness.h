#pragma once

// Whether an object still exists, for code that raises an event or a notification and then goes on.
// Any handler may destroy the control that raised it, its container, the paint manager or the whole
// window; the raising code takes a token of what it touches afterwards before the raise and asks the
// token after it.
//
//     const CAliveToken alive = control->AliveToken();
//     control->Event(event);          // a handler may delete the control
//     if (!alive.IsAlive())
//         return;                     // nothing of it is touched again
//
// The object keeps a CLiveness; the block the tokens share outlives the object and says it is gone.
// Single-threaded, like the toolkit.

namespace UiKit
{

class CAliveToken
{
public:
    CAliveToken() noexcept = default;
    CAliveToken(const CAliveToken& other) noexcept;
    CAliveToken& operator=(const CAliveToken& other) noexcept;
    ~CAliveToken();

    // A token taken of nothing (default constructed) answers false.
    bool IsAlive() const noexcept { return m_state && m_state->alive; }

private:
    friend class CLiveness;
    struct State
    {
        int refs;
        bool alive;
    };
    explicit CAliveToken(State* state) noexcept;
    void Release() noexcept;

    State* m_state = nullptr;
};

class CLiveness
{
public:
    CLiveness() noexcept = default;
    CLiveness(const CLiveness&) = delete;
    CLiveness& operator=(const CLiveness&) = delete;
    ~CLiveness() { MarkGone(); }

    // The shared block is made on the first request: most controls are never watched.
    CAliveToken Token() const;
    // From here on every token answers false (the owner's destruction has begun).
    void MarkGone() noexcept;

private:
    mutable CAliveToken m_self;
    bool m_gone = false;
};

} // namespace UiKit
