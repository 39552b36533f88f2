#include <gtest/gtest.h>

#include "ConversionFuzz.h"

using namespace shaderconv;

// A fixed seed and count keep this short and repeatable; the long run is the ShaderConversionFuzz program.
TEST(ConversionFuzz, RandomAndMutatedInputsStayInsideTheirBuffers) {
    const FuzzStats stats = RunConversionFuzz(20261227, 40000, [](const std::string& what) { ADD_FAILURE() << what; });
    EXPECT_EQ(stats.failures, 0u);
    // The mutations must reach the accepting paths too, or the checks on accepted output test nothing.
    EXPECT_GT(stats.declarationsAccepted, 1000u);
    EXPECT_GT(stats.shadersConverted, 1000u);
    EXPECT_GT(stats.shadersCounted, stats.shadersConverted);
}
