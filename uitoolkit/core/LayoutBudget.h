#pragma once

// The limits of one build of a layout. A layout file may be hostile: it may nest without end, include a
// layout thousands of times or make millions of controls (a layout that leads back to itself is refused
// by its chain, LayoutChain.h). One build counts across every layout it includes and every child layout
// built while it runs (child layouts are built when their tree is attached to a window, so attaching a
// tree is a build of its own); past a limit the offending element is skipped with a logged error and
// the rest builds.
//
//     CLayoutBudget::CScope build;        // joins the build running on this thread, or begins one
//     if (!build->TakeControl())          // one more control?
//         continue;

namespace UiKit
{

class CLayoutBudget
{
public:
    // Elements deep, counted through includes and child layouts from the root of the window's tree.
    static constexpr int kMaxNesting = 64;
    // Controls one build makes.
    static constexpr int kMaxControls = 4096;
    // Layouts one build includes, every repeat of an "Include" counted.
    static constexpr int kMaxIncludes = 256;
    // Repeats of one "Include" (its "count").
    static constexpr int kMaxIncludeRepeats = 100;

    class CScope
    {
    public:
        CScope();
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;
        ~CScope();
        CLayoutBudget* operator->() const { return m_pBudget; }
        CLayoutBudget& operator*() const { return *m_pBudget; }
        // This scope began the build (no other was running on the thread).
        bool BeganBuild() const { return m_bOwner; }

    private:
        CLayoutBudget* m_pBudget;
        bool m_bOwner;
    };

    // Places the elements that follow at a depth of the window's tree (a child layout's tree hangs
    // below the child layout); the depth before comes back when the guard goes.
    class CDepthGuard
    {
    public:
        CDepthGuard(CLayoutBudget& budget, int depth);
        CDepthGuard(const CDepthGuard&) = delete;
        CDepthGuard& operator=(const CDepthGuard&) = delete;
        ~CDepthGuard();

    private:
        CLayoutBudget& m_budget;
        int m_saved;
    };

    // One element one level deeper; false (logged) when that passes the nesting limit.
    bool EnterElement();
    void LeaveElement();
    int Depth() const { return m_depth; }
    // One more control; false (logged) past the limit.
    bool TakeControl();
    // `repeats` more included layouts; false (logged) when the element asks for more than an include may,
    // or when the build would include more than it may.
    bool TakeIncludes(int repeats);

    int ControlsMade() const { return m_controls; }

private:
    CLayoutBudget() = default;
    void Report(bool& reported, const wchar_t* what, int limit);

    int m_depth = 0;
    int m_controls = 0;
    int m_includes = 0;
    bool m_nestingReported = false;
    bool m_controlsReported = false;
    bool m_includesReported = false;
};

} // namespace UiKit
