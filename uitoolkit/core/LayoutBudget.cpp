/*
 * Counts depth, controls made and includes taken for one layout build, shared by every CScope
 * opened on a thread while the first is alive. The outermost CScope creates the budget and deletes
 * it on exit; inner scopes only borrow it, so nested builds count against the same limits.
 * CDepthGuard sets and later restores the depth for a child layout's tree, while EnterElement and
 * LeaveElement move it one level.
 */
#include "uitoolkit/core/LayoutBudget.h"

#include "support/Log.h"

#include <algorithm>

namespace UiKit
{

namespace
{

// The build running on this thread; windows are built on their own thread.
thread_local CLayoutBudget* t_current = nullptr;

} // namespace

// The scope owns the budget only when no build runs on this thread yet.
CLayoutBudget::CScope::CScope() : m_pBudget(t_current), m_bOwner(t_current == nullptr)
{
    if (m_bOwner)
    {
        m_pBudget = new CLayoutBudget;
        t_current = m_pBudget;
    }
}

CLayoutBudget::CScope::~CScope()
{
    if (!m_bOwner)
        return;
    // Cleared before the delete so the next scope on this thread begins a fresh build instead of
    // borrowing a freed one.
    t_current = nullptr;
    delete m_pBudget;
}

CLayoutBudget::CDepthGuard::CDepthGuard(CLayoutBudget& budget, int depth)
    : m_budget(budget), m_saved(budget.m_depth)
{
    m_budget.m_depth = depth;
}

CLayoutBudget::CDepthGuard::~CDepthGuard()
{
    // The saved depth comes back whatever the elements inside did to it.
    m_budget.m_depth = m_saved;
}

void CLayoutBudget::Report(bool& reported, const wchar_t* what, int limit)
{
    // Once per build and limit: a hostile layout could otherwise fill the log with the same line.
    if (reported)
        return;
    reported = true;
    LOG_ERROR << L"Layout build: " << what << L" past the limit of " << limit << L"; skipped";
}

bool CLayoutBudget::EnterElement()
{
    // Depths 0 to 63 may be entered, so at most 64 levels nest.
    if (m_depth >= kMaxNesting)
    {
        Report(m_nestingReported, L"elements nested", kMaxNesting);
        return false;
    }
    ++m_depth;
    return true;
}

void CLayoutBudget::LeaveElement()
{
    // Guarded so an unmatched leave never drives the depth below zero.
    if (m_depth > 0)
        --m_depth;
}

bool CLayoutBudget::TakeControl()
{
    if (m_controls >= kMaxControls)
    {
        Report(m_controlsReported, L"controls made", kMaxControls);
        return false;
    }
    ++m_controls;
    return true;
}

// Too many repeats are logged on every refusal, not once. Comparing with kMaxIncludes - m_includes
// avoids overflowing a sum: with 200 taken, 60 more is refused because 56 remain. A negative count
// passes and adds nothing.
bool CLayoutBudget::TakeIncludes(int repeats)
{
    if (repeats > kMaxIncludeRepeats)
    {
        LOG_ERROR << L"Layout build: an include repeated " << repeats << L" times, more than "
                  << kMaxIncludeRepeats << L"; skipped";
        return false;
    }
    if (repeats > kMaxIncludes - m_includes)
    {
        Report(m_includesReported, L"layouts included", kMaxIncludes);
        return false;
    }
    m_includes += std::max(repeats, 0);
    return true;
}

} // namespace UiKit
