#pragma once

// Seeds and shrinking for property tests: a test states a rule over cases made by a seeded generator,
// one case per seed. The fixed first seed and count are the test's own (what CI runs); more by hand:
//
//     OV_PROPERTY_SEEDS=5000 scripts/test.sh -R <test>   5000 cases, from the test's first seed on
//     OV_PROPERTY_SEED=77 scripts/test.sh -R <test>      the case of seed 77 alone (a failure's seed)
//     OV_PROPERTY_SEED=77 OV_PROPERTY_SEEDS=100 ...      seeds 77 to 176
//
// A failing case is shrunk before it is reported: steps are dropped, one at a time, for as long as the
// case still fails, so the report shows the seed and the smallest failing case found.
//
//     for (unsigned seed : PropertySeeds(kFirstSeed, kCiCases))
//     {
//         const std::vector<Step> steps = Generate(seed);
//         if (Check(steps).empty())
//             continue;
//         const std::vector<Step> smallest = ShrinkSteps(steps, [](const auto& s) { return !Check(s).empty(); });
//         ADD_FAILURE() << "seed " << seed << ": " << Check(smallest) << "\n" << Describe(smallest);
//     }

#include <windows.h>

#include <cwchar>
#include <vector>

namespace testing_support
{

// A number from the environment variable name; fallback when it is absent or no number.
inline unsigned PropertyEnvironmentNumber(const wchar_t* name, unsigned fallback)
{
    wchar_t text[32] = {};
    const DWORD length = GetEnvironmentVariableW(name, text, 32);
    if (length == 0 || length >= 32)
        return fallback;
    wchar_t* end = nullptr;
    const unsigned long value = wcstoul(text, &end, 10);
    return end != text && *end == L'\0' ? static_cast<unsigned>(value) : fallback;
}

// The seeds to run: count seeds from firstSeed, or what OV_PROPERTY_SEED and OV_PROPERTY_SEEDS ask for
// (OV_PROPERTY_SEED alone runs that one seed).
inline std::vector<unsigned> PropertySeeds(unsigned firstSeed, unsigned count)
{
    const unsigned fixed = PropertyEnvironmentNumber(L"OV_PROPERTY_SEED", 0);
    const unsigned first = fixed != 0 ? fixed : firstSeed;
    const unsigned runs = PropertyEnvironmentNumber(L"OV_PROPERTY_SEEDS", fixed != 0 ? 1 : count);
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < runs; ++i)
        seeds.push_back(first + i);
    return seeds;
}

// The smallest case found that still fails: steps dropped one at a time (from the end first, so that
// what leads up to the failure stays) for as long as fails(steps) holds.
template <class Step, class Fails>
std::vector<Step> ShrinkSteps(std::vector<Step> steps, Fails fails)
{
    for (bool dropped = true; dropped;)
    {
        dropped = false;
        for (size_t i = steps.size(); i-- > 0;)
        {
            std::vector<Step> fewer;
            for (size_t kept = 0; kept < steps.size(); ++kept)
            {
                if (kept != i)
                    fewer.push_back(steps[kept]);
            }
            if (fails(fewer))
            {
                steps = fewer;
                dropped = true;
            }
        }
    }
    return steps;
}

} // namespace testing_support
