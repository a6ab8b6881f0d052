#pragma once

// Runs a property over generated cases: seeded pseudo-random generation with a fixed seed, so that CI
// runs the same cases every time, and more seeds by hand. A case that fails is made smaller while it
// still fails, and the failure names the seed and the smallest case found.
//
//     testing_support::CheckProperty<Case>(
//         {"what is sent comes back", 20240611u, 4},          // name, fixed seed, cases per seed
//         [](std::mt19937& random) { return GenerateCase(random); },
//         [](const Case& c) { return SmallerCases(c); },     // each one step smaller, most hopeful first
//         [](const Case& c, std::string& why) { return Holds(c, why); },
//         [](const Case& c) { return Describe(c); });
//
// CheckTalliedProperty does the same with the steps each case applied counted (testing/ActionTally.h).
//
// By hand, in the environment of the test program (testing/PropertySeeds.h):
//   OV_PROPERTY_SEEDS=<n>  runs n seeds, the fixed one and the n - 1 after it;
//   OV_PROPERTY_SEED=<s>   runs seed s alone (the seed a failure printed).

#include <gtest/gtest.h>

#include "testing/ActionTally.h"
#include "testing/PropertySeeds.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support
{

struct PropertyRun
{
    const char* name;
    uint32_t fixedSeed;
    int casesPerSeed;
    // The most candidates tried while making a failing case smaller.
    int shrinkTries = 200;
};

// True when every generated case holds; each failure is reported with its seed, its case number and
// the smallest failing case found.
template <class Case>
bool CheckProperty(const PropertyRun& run, const std::function<Case(std::mt19937&)>& generate,
                   const std::function<std::vector<Case>(const Case&)>& shrink,
                   const std::function<bool(const Case&, std::string&)>& holds,
                   const std::function<std::string(const Case&)>& describe)
{
    bool allHeld = true;
    for (const uint32_t seed : PropertySeeds(run.fixedSeed, 1))
    {
        std::mt19937 random(seed);
        for (int number = 0; number < run.casesPerSeed; ++number)
        {
            Case failing = generate(random);
            std::string why;
            if (holds(failing, why))
                continue;
            allHeld = false;
            int tries = 0;
            for (bool smaller = true; smaller && tries < run.shrinkTries;)
            {
                smaller = false;
                for (const Case& candidate : shrink(failing))
                {
                    if (++tries > run.shrinkTries)
                        break;
                    std::string candidateWhy;
                    if (!holds(candidate, candidateWhy))
                    {
                        failing = candidate;
                        why = candidateWhy;
                        smaller = true;
                        break;
                    }
                }
            }
            ADD_FAILURE() << run.name << ": fails with OV_PROPERTY_SEED=" << seed << " (case " << number
                          << "): " << why << "\nsmallest case found:\n"
                          << describe(failing);
            // The seed's later cases would only repeat the news.
            break;
        }
    }
    return allHeld;
}

// CheckProperty, with what each case applied counted by kind (testing/ActionTally.h): holds counts into
// the case's tally, which a failure names; the tallies of the generated cases (not of the smaller ones
// tried after a failure) make the run's, printed as its summary line, and a kind never applied over a
// run whose cases all held fails it.
template <class Case>
bool CheckTalliedProperty(const PropertyRun& run, const std::vector<std::string>& kinds,
                          const std::function<Case(std::mt19937&)>& generate,
                          const std::function<std::vector<Case>(const Case&)>& shrink,
                          const std::function<bool(const Case&, ActionTally&, std::string&)>& holds,
                          const std::function<std::string(const Case&)>& describe)
{
    ActionTally total(kinds);
    bool generated = false;
    const bool allHeld = CheckProperty<Case>(
        run,
        [&generate, &generated](std::mt19937& random) {
            generated = true;
            return generate(random);
        },
        shrink,
        [&holds, &total, &generated](const Case& c, std::string& why) {
            ActionTally tally = total.Empty();
            const bool held = holds(c, tally, why);
            if (!held)
                why += " (" + tally.Describe() + ")";
            if (generated)
                total.Add(tally);
            generated = false;
            return held;
        },
        describe);
    // A failing case ends its seed's run: the kinds its later cases would have applied are not missed.
    if (allHeld)
        total.Finish(run.name);
    else
        total.PrintSummary(run.name);
    return allHeld;
}

// A size to generate for a text or list of that limit: at the limit, just below it, none, small, or
// anywhere up to it.
inline size_t GeneratedSize(std::mt19937& random, size_t limit)
{
    switch (random() % 5)
    {
    case 0:
        return limit;
    case 1:
        return limit - std::min<size_t>(limit, 1 + random() % 2);
    case 2:
        return 0;
    case 3:
        return std::min<size_t>(limit, random() % 4);
    default:
        return random() % (limit + 1);
    }
}

// UTF-8 text of `length` characters (each one UTF-16 unit): letters, blanks, characters JSON escapes
// (quotes, backslashes, control characters), non-ASCII ones and the separators of offered values.
inline std::string GeneratedText(std::mt19937& random, size_t length)
{
    static const char* const pieces[] = {"a", "Z", " ", "\"", "\\", "\x01", "\t", "\xC3\xA9", "{", "^"};
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
    return text;
}

} // namespace testing_support
