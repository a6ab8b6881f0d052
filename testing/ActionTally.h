#pragma once

// What a generated test did: how many steps of each kind it applied. A generated test declares the
// kinds it generates, counts each step it applied, names the tally in every failure and prints it as
// one summary line at the end of its run; a kind it generates but never applied over the whole run
// fails the run, since then the rule was never tried for that kind.
//
//     testing_support::ActionTally run({"type address", "tick country", "cancel"});
//     for (...each generated case...)
//     {
//         testing_support::ActionTally tally = run.Empty();
//         ...apply each step; tally.Applied("type address") once it took effect, or fail the case
//            naming the step when it cannot be applied...
//         run.Add(tally);                         // the generated case only, not its shrunk copies
//     }
//     run.Finish("options round trip");           // summary line; fails for kinds never applied
//
// A step that cannot be applied is never skipped: the case fails and says which step it was.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support
{

class ActionTally
{
public:
    explicit ActionTally(std::vector<std::string> kinds) : m_kinds(std::move(kinds))
    {
        for (const std::string& kind : m_kinds)
            m_counts[kind] = 0;
    }

    // A tally of the same kinds with nothing counted.
    ActionTally Empty() const
    {
        return ActionTally(m_kinds);
    }

    // One step of `kind` took effect. A kind the test did not declare is a fault of the test.
    void Applied(const std::string& kind, unsigned times = 1)
    {
        const auto found = m_counts.find(kind);
        if (found == m_counts.end())
        {
            ADD_FAILURE() << "a step of the undeclared kind \"" << kind << "\" was counted";
            m_counts[kind] = 0;
            m_kinds.push_back(kind);
        }
        m_counts[kind] += times;
    }

    unsigned Count(const std::string& kind) const
    {
        const auto found = m_counts.find(kind);
        return found == m_counts.end() ? 0 : found->second;
    }

    void Add(const ActionTally& other)
    {
        for (const std::string& kind : other.m_kinds)
            Applied(kind, other.Count(kind));
    }

    // "applied: 12 type address, 0 tick country, 3 cancel"
    std::string Describe() const
    {
        std::ostringstream text;
        text << "applied:";
        const char* separator = " ";
        for (const std::string& kind : m_kinds)
        {
            text << separator << Count(kind) << ' ' << kind;
            separator = ", ";
        }
        return text.str();
    }

    std::vector<std::string> NeverApplied() const
    {
        std::vector<std::string> never;
        for (const std::string& kind : m_kinds)
        {
            if (Count(kind) == 0)
                never.push_back(kind);
        }
        return never;
    }

    // The run's summary line.
    void PrintSummary(const std::string& testName) const
    {
        std::printf("[ tally    ] %s %s\n", testName.c_str(), Describe().c_str());
        std::fflush(stdout);
    }

    // Prints the run's summary line and fails the run for each kind it never applied.
    void Finish(const std::string& testName) const
    {
        PrintSummary(testName);
        for (const std::string& kind : NeverApplied())
            ADD_FAILURE() << testName << ": no step of the kind \"" << kind << "\" was applied over the run ("
                          << Describe() << ")";
    }

private:
    std::vector<std::string> m_kinds;
    std::map<std::string, unsigned> m_counts;
};

} // namespace testing_support
