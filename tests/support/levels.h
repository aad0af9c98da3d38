// Tests run once for each kernel level and variant: value-parameterised over
// AllKernels(), each named after its variant ("…/avx512_loads") and skipped
// where the processor lacks it.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernels/kernels.h"

namespace kt {

inline void PrintTo(const TKernels& kernels, std::ostream* out) {
    *out << kernels.name;
}

namespace test {

/// Every level and variant this build knows.
inline std::vector<TKernels> EveryLevel() {
    return {AllKernels().begin(), AllKernels().end()};
}

/// The levels and variants other than the plain one, which is the reference
/// itself.
inline std::vector<TKernels> FastLevels() {
    std::vector<TKernels> fast;
    for (const TKernels& kernels : AllKernels()) {
        if (kernels.level != TKernelLevel::Plain) fast.push_back(kernels);
    }
    return fast;
}

/// The variant's name as a test name takes it: "avx512_gathers".
inline std::string LevelName(const testing::TestParamInfo<TKernels>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

/// The fixture of every per-level suite: GetParam() is the level's kernels.
class TLevelTest : public testing::TestWithParam<TKernels> {
protected:
    void SetUp() override {
        if (!Supported(GetParam())) GTEST_SKIP() << "this processor lacks " << GetParam().name;
    }
};

}  // namespace test
}  // namespace kt
