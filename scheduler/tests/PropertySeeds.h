#pragma once

// The seeds of a seeded, generated test. CI runs the test's fixed seed; by hand, more:
//
//     OV_PROPERTY_SEEDS=50   the fixed seed and the 49 after it
//     OV_PROPERTY_SEED=1234  that seed alone (to run a failure's seed again)
//
// e.g. OV_PROPERTY_SEEDS=50 scripts/test.sh -R scheduler_reply_routing_model_test

#include <cstdlib>
#include <vector>

namespace scheduler_testing
{

inline std::vector<unsigned> PropertySeeds(unsigned fixedSeed)
{
    if (const char* one = std::getenv("OV_PROPERTY_SEED"))
        return {static_cast<unsigned>(std::strtoul(one, nullptr, 10))};
    unsigned count = 1;
    if (const char* many = std::getenv("OV_PROPERTY_SEEDS"))
        count = static_cast<unsigned>(std::strtoul(many, nullptr, 10));
    std::vector<unsigned> seeds;
    for (unsigned i = 0; i < (count == 0 ? 1 : count); ++i)
        seeds.push_back(fixedSeed + i);
    return seeds;
}

} // namespace scheduler_testing
