// Feeds arbitrary field contents, drops (centre, radius, amplitude), dampings
// and masks (a built-in obstacle's, or any cells) to the step, the drop, the
// frame composition and the tick kernel, and checks every fast kernel
// against the plain reference.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "kernels/kernels.h"
#include "render/backgrounds.h"
#include "sim/drop.h"

namespace {

using namespace kt;

void FillFrom(FuzzedDataProvider& input, THeightField& field) {
    const std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(kFieldCells);
    for (int i = 0; i < kFieldCells; ++i) {
        field[i] = bytes.empty() ? 0 : static_cast<std::int8_t>(bytes[i % bytes.size()]);
    }
}

// A built-in obstacle's mask, or one of any cells: a bit of the input for
// each, repeated over the field where the input holds fewer.
TObstacleMask MaskFrom(FuzzedDataProvider& input) {
    const int kind = input.ConsumeIntegralInRange(0, kObstacleModes);
    if (kind < kObstacleModes) return MaskOf(static_cast<TObstacleMode>(kind));
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, kFieldCells / 8);
    const std::vector<std::uint8_t> bits = input.ConsumeBytes<std::uint8_t>(length);
    auto masked = std::make_unique<std::array<bool, kFieldCells>>();
    for (std::size_t i = 0; i < masked->size() && !bits.empty(); ++i) {
        const std::size_t bit = i % (8 * bits.size());
        (*masked)[i] = (bits[bit / 8] >> (bit % 8) & 1) != 0;
    }
    return TObstacleMask(std::span<const bool, kFieldCells>(*masked));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const TObstacleMask mask = MaskFrom(input);
    // Any single-precision damping the program's range holds, not only k / 1000.
    const float damping = input.ConsumeBool()
                              ? DampingOfControl(input.ConsumeIntegralInRange(0, 100))
                              : input.ConsumeFloatingPointInRange(0.0f, 0.1f);
    const int x = input.ConsumeIntegral<int>();
    const int y = input.ConsumeIntegral<int>();
    const int radius = input.ConsumeIntegralInRange(0, kMaxDropRadius);
    const int amplitude = input.ConsumeIntegral<int>();
    const bool plain = input.ConsumeBool();
    auto cur = std::make_unique<THeightField>();
    auto old = std::make_unique<THeightField>();
    FillFrom(input, *cur);
    FillFrom(input, *old);
    StampDrop(*old, x, y, radius, amplitude);

    auto expected = std::make_unique<THeightField>(*old);
    StepWaveReference(*cur, *expected, damping, mask);
    const TPicture& background = plain ? PlainPicture() : TexturedPicture();
    TPicture expectedFrame, frame;
    ComposeFrameReference(*expected, background, expectedFrame.Rows());

    auto actual = std::make_unique<THeightField>();
    for (const TKernels& kernels : AllKernels()) {
        if (!Supported(kernels)) continue;
        *actual = *old;
        kernels.step(*cur, *actual, damping, mask);
        if (*actual != *expected) __builtin_trap();
        kernels.frame(*actual, background, frame.Rows());
        if (!(frame == expectedFrame)) __builtin_trap();
        // The whole tick, which some levels run in one pass.
        *actual = *old;
        kernels.tick(*cur, *actual, damping, mask, background, frame.Rows());
        if (*actual != *expected || !(frame == expectedFrame)) __builtin_trap();
    }
    return 0;
}
