// Long fuzz run of the declaration and shader converters:
//   ShaderConversionFuzz [seed] [inputs]
// Prints what it covered; exit code 1 when any check failed (a read past an input faults the process).
#include <cstdio>
#include <cstdlib>

#include <windows.h>

#include "ConversionFuzz.h"

int main(int argc, char** argv) {
    const uint32_t seed = argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1;
    const size_t inputs = argc > 2 ? static_cast<size_t>(std::strtoull(argv[2], nullptr, 10)) : 2000000;
    const DWORD start = GetTickCount();
    const shaderconv::FuzzStats stats = shaderconv::RunConversionFuzz(
        seed, inputs, [](const std::string& what) { std::printf("FAILED: %s\n", what.c_str()); });
    std::printf(
        "seed %u: %u inputs in %lu ms; declarations accepted %u, shaders counted %u, converted %u; "
        "%u failures\n",
        static_cast<unsigned>(seed), static_cast<unsigned>(stats.inputs),
        static_cast<unsigned long>(GetTickCount() - start), static_cast<unsigned>(stats.declarationsAccepted),
        static_cast<unsigned>(stats.shadersCounted), static_cast<unsigned>(stats.shadersConverted),
        static_cast<unsigned>(stats.failures));
    return stats.failures ? 1 : 0;
}
