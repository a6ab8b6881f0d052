/*
 * Tests the event source's delegate list through a small listener that logs one code per call, id
 * times ten plus a digit for the member called, so each test can compare the logged order with
 * what it expects. The tests cover these cases: one object and member pair is held only once,
 * raising calls the delegates in the order they were added and stops at the first false answer,
 * and an empty source answers true. They also cover a delegate that removes itself, or deletes the
 * whole source, while the source is being raised.
 */
#include "uitoolkit/core/Delegate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace UiKit;

namespace
{

struct Listener
{
    std::vector<int>* log;
    int id;
    bool answer = true;
    // RemoveSelf and DestroySource dereference this, so it must be set before either is added to a
    // source.
    CEventSource* source = nullptr;

    bool First(void*)
    {
        // For example, listener 2 logs 21 here.
        log->push_back(id * 10 + 1);
        return answer;
    }
    bool Second(void*)
    {
        log->push_back(id * 10 + 2);
        return true;
    }
    bool RemoveSelf(void*)
    {
        log->push_back(id * 10 + 3);
        *source -= MakeDelegate(this, &Listener::RemoveSelf);
        return true;
    }
    bool DestroySource(void*)
    {
        log->push_back(id * 10 + 4);
        // Deletes the source while it is still raising, and the test expects no later delegate to
        // run.
        delete source;
        source = nullptr;
        return true;
    }
};

} // namespace

TEST(Delegates, SameObjectAndFunctionIsAddedOnce)
{
    std::vector<int> log;
    Listener a{&log, 1};
    CEventSource source;
    // A source that holds no delegates converts to false.
    EXPECT_FALSE(source);
    EXPECT_TRUE(source(nullptr)); // empty answers true
    source += MakeDelegate(&a, &Listener::First);
    source += MakeDelegate(&a, &Listener::First);
    EXPECT_EQ(1, source.GetCount());
    // A freshly made delegate with the same object and member matches the one held, so removal
    // works without keeping the first delegate.
    source -= MakeDelegate(&a, &Listener::First);
    EXPECT_FALSE(source);
}

TEST(Delegates, CalledInOrderUntilOneAnswersFalse)
{
    std::vector<int> log;
    Listener a{&log, 1};
    Listener b{&log, 2};
    CEventSource source;
    source += MakeDelegate(&a, &Listener::First);
    source += MakeDelegate(&a, &Listener::Second);
    source += MakeDelegate(&b, &Listener::First);
    EXPECT_TRUE(source(nullptr));
    EXPECT_EQ((std::vector<int>{11, 12, 21}), log);
    log.clear();
    a.answer = false;
    // First returning false stops the raise right after 11, so a's Second and b's First never run
    // and the source answers false.
    EXPECT_FALSE(source(nullptr));
    EXPECT_EQ((std::vector<int>{11}), log);
}

TEST(Delegates, ADelegateThatRemovesItselfWhileRaisedLeavesTheOthersCalled)
{
    std::vector<int> log;
    CEventSource source;
    Listener a{&log, 1};
    Listener b{&log, 2};
    a.source = &source;
    source += MakeDelegate(&a, &Listener::RemoveSelf);
    source += MakeDelegate(&b, &Listener::First);
    EXPECT_TRUE(source(nullptr));
    // b is still called after a removes itself mid-raise, and only b stays in the list.
    EXPECT_EQ((std::vector<int>{13, 21}), log);
    EXPECT_EQ(1, source.GetCount());
    log.clear();
    source(nullptr);
    EXPECT_EQ((std::vector<int>{21}), log);
}

TEST(Delegates, ASourceDestroyedByItsOwnDelegateStopsSafely)
{
    std::vector<int> log;
    auto* source = new CEventSource;
    Listener a{&log, 1};
    Listener b{&log, 2};
    a.source = source;
    *source += MakeDelegate(&a, &Listener::DestroySource);
    *source += MakeDelegate(&b, &Listener::First);
    (*source)(nullptr);
    // Only 14 is logged, so b is never called once the source has been deleted.
    EXPECT_EQ((std::vector<int>{14}), log);
    EXPECT_EQ(nullptr, a.source);
}
