/*
 * Advances the water and keeps the shown picture in step with it. The two height fields trade
 * roles by swapping pointers: drops and steps write into the older one, frames read the newer.
 * calm_ lets StepWave skip ticks over zero water, while composed_ tells whether the shown pixels
 * are the newest state's frame, so a change to the background or the obstacle in effect must clear
 * it. The open-edge mask is derived from the obstacle's mask and has to be rebuilt after it.
 */
#include "pond/pond.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "render/backgrounds.h"
#include "render/frame.h"
#include "sim/drop.h"

namespace kt {

namespace {

// How many ticks may pass before the pond looks whether its water has
// become calm: looking costs a read of both fields, a few percent of a tick.
constexpr int kCalmCheckTicks = 64;

// ORs the cells together eight bytes at a time, without an early exit. The field's size must be a
// multiple of eight, or the last read would pass its end; memcpy keeps the wide read free of
// alignment and aliasing trouble.
bool AllZero(const THeightField& field) {
    std::uint64_t any = 0;
    for (std::size_t i = 0; i < field.size(); i += sizeof any) {
        std::uint64_t eight;
        std::memcpy(&eight, field.data() + i, sizeof eight);
        any |= eight;
    }
    return any == 0;
}

}  // namespace

TPond::TPond(const TKernels& kernels) : kernels_(kernels) {
    LoadBackground();
    // Needed even with no barrier chosen: ObstacleMask dereferences barrierMask_ without a null
    // test.
    BuildBarrier();
    // Both fields start zero: THeightField value-initialises its cells.
}

void TPond::StepWave(std::int64_t ticks,
                     const std::function<void(const TPond&, std::int64_t ticks)>& afterEach) {
    // Held for the whole loop, so nothing called from it may rebuild the masks.
    const TObstacleMask& mask = Mask();
    const TTankSettings& tank = settings_.tank;
    const bool driven = tank.Driven();
    for (; ticks > 0 && !calm_; --ticks) {
        ++ticks_;
        // The tick kernel steps into OldField and composes Shown from that
        // new state, in one pass where the level allows; the exchange then
        // makes the new state CurField, as composing after it would have.
        // Driven cells take their heights between the step and the frame.
        if (ticks == 1 && !driven) {
            kernels_.tick(*cur_, *old_, Damping(), mask, background_, shown_.Rows());
        } else {
            kernels_.step(*cur_, *old_, Damping(), mask);
        }
        std::swap(cur_, old_);
        // Must follow the exchange, when *cur_ is the new state, and precede the frame, which
        // would otherwise miss the driven heights.
        if (driven) DriveSources(*cur_, tank.sources, tank.wave, mask, ticks_);
        composed_ = ticks == 1;
        if (composed_ && driven) kernels_.frame(*cur_, background_, shown_.Rows());
        if (composed_) DrawObstacleOver(shown_.Rows());
        NoteTick();
        if (afterEach) afterEach(*this, 1);
    }
    // Two zero fields step to zero, and exchanging them changes nothing: of
    // the ticks left, only the last one's frame can differ from what shows.
    const std::int64_t skipped = std::max<std::int64_t>(ticks, 0);
    // With 100 ticks asked and calm found at the 64th, 36 are skipped: the clock still advances by
    // 36 and afterEach gets one call with 36, before the missing frame is composed.
    ticks_ += static_cast<std::uint64_t>(skipped);
    if (skipped > 0 && afterEach) afterEach(*this, skipped);
    if (skipped > 0 && !composed_) Compose();
}

void TPond::NoteTick() {
    if (++ticksUnchecked_ < kCalmCheckTicks) return;
    ticksUnchecked_ = 0;
    // One zero field is not enough: a drop waits in the older field while the present one may
    // still be flat.
    calm_ = !settings_.tank.Driven() && AllZero(*cur_) && AllZero(*old_);
}

void TPond::Compose() {
    kernels_.frame(*cur_, background_, shown_.Rows());
    DrawObstacleOver(shown_.Rows());
    composed_ = true;
}

const TObstacleMask& TPond::Mask() const {
    return openMask_ ? *openMask_ : ObstacleMask();
}

void TPond::BuildOpenMask() {
    // Dropped first, so that going back to mirroring edges leaves it null and Mask falls through
    // to the obstacle's own.
    openMask_.reset();
    if (settings_.tank.edges == edOpen) {
        openMask_ = std::make_unique<TObstacleMask>(ObstacleMask().WithOpenEdges());
    }
}

const TObstacleMask& TPond::ObstacleMask() const {
    switch (settings_.obstacle) {
        case omWalls:
            return walls_.Mask();
        case omBarrier:
            return *barrierMask_;
        default:
            return MaskOf(settings_.obstacle);
    }
}

void TPond::DrawObstacleOver(TPixelRows rows) const {
    if (settings_.obstacle == omWalls) {
        DrawWalls(walls_, rows);
    } else if (settings_.obstacle == omBarrier) {
        DrawMaskedRectangles(barrierRectangles_, rows);
    } else {
        DrawObstacle(kObstacles[settings_.obstacle], rows);
    }
}

// Leaves shown_ and composed_ as they are, so it can be called at any time.
TPicture TPond::Frame() const {
    TPicture frame;
    kernels_.frame(*cur_, background_, frame.Rows());
    DrawObstacleOver(frame.Rows());
    return frame;
}

// The shown frame stays valid, since it depends on the newer field alone; clearing calm_ is what
// makes the next tick run.
void TPond::DropAt(int x, int y, int amplitude) {
    StampDrop(*old_, x, y, Radius(), amplitude);
    calm_ = false;
}

void TPond::ChangeSettings(int strength, int damping) {
    settings_.strength = std::clamp(strength, kStrengthControl.minimum, kStrengthControl.maximum);
    settings_.damping = std::clamp(damping, kDampingControl.minimum, kDampingControl.maximum);
}

void TPond::SelectBackground(bool plain) {
    settings_.plainBackground = plain;
    LoadBackground();
}

void TPond::SetObstacle(TObstacleMode mode) {
    // Ticking the obstacle already in effect keeps the frame valid, so a still pond stays still.
    if (mode != settings_.obstacle) composed_ = false;
    settings_.obstacle = mode;
    if (openMask_) BuildOpenMask();
}

void TPond::SetTank(const TTankSettings& tank) {
    // Both comparisons need the old settings, so they come before the assignment.
    const bool newBarrier = tank.barrier != settings_.tank.barrier;
    const bool newEdges = tank.edges != settings_.tank.edges;
    settings_.tank = tank;
    if (newBarrier) {
        BuildBarrier();
        if (settings_.obstacle == omBarrier) composed_ = false;
    }
    // After BuildBarrier, because the open mask may be built from the barrier's.
    if (newBarrier || newEdges) BuildOpenMask();
    // Only ever cleared here: once the sources are gone, NoteTick finds out when the water has
    // settled.
    if (tank.Driven()) calm_ = false;
}

void TPond::BuildBarrier() {
    barrierRectangles_ = BarrierRectangles(settings_.tank.barrier);
    barrierMask_ = std::make_unique<TObstacleMask>(barrierRectangles_);
}

bool TPond::SetWalls(const TCellRectangle& rectangle, bool wall) {
    const bool changed = walls_.Set(rectangle, wall);
    if (changed && settings_.obstacle == omWalls) {
        composed_ = false;
        if (openMask_) BuildOpenMask();
    }
    return changed;
}

void TPond::SetPicture(const TPicture& picture) {
    if (ownPicture_) {
        ownPicture_->CopyFrom(picture);
    } else {
        ownPicture_ = std::make_unique<TPicture>(picture);
    }
    // With the plain picture chosen, the new one is only kept, and the shown frame is not
    // disturbed.
    if (!settings_.plainBackground) LoadBackground();
}

void TPond::SetTexture() {
    if (!ownPicture_) return;
    ownPicture_.reset();
    if (!settings_.plainBackground) LoadBackground();
}

void TPond::LoadBackground() {
    const TPicture& unplain = ownPicture_ ? *ownPicture_ : TexturedPicture();
    background_.CopyFrom(settings_.plainBackground ? PlainPicture() : unplain);
    // Copies into the existing pixels, which a view may be showing in place.
    shown_.CopyFrom(background_);
    composed_ = false;
}

void TPond::Restore(const TSettings& settings, const THeightField& cur, const THeightField& old,
                    std::span<const bool, kFieldCells> walls, const TPicture* ownPicture,
                    std::uint64_t ticks) {
    settings_ = settings;
    ticks_ = ticks;
    BuildBarrier();
    *cur_ = cur;
    *old_ = old;
    walls_.Assign(walls);
    // Needs the settings, the barrier and the walls already restored, as its base may come from
    // any of them.
    BuildOpenMask();
    ownPicture_ = ownPicture ? std::make_unique<TPicture>(*ownPicture) : nullptr;
    calm_ = !settings_.tank.Driven() && AllZero(*cur_) && AllZero(*old_);
    ticksUnchecked_ = 0;
    LoadBackground();
}

void TPond::ShowDifference(std::span<const std::uint8_t> bgr) {
    const std::uint8_t* in = bgr.data();
    for (int y = 0; y < kPictureSize; ++y) {
        std::uint8_t* out = shown_.Row(y);
        for (int x = 0; x < kPictureSize; ++x, out += 4, in += 3) {
            for (int channel = 0; channel < 3; ++channel) {
                // Wraps modulo 256: 250 plus 10 gives 4. `bgr` must hold three bytes for every
                // pixel; the fourth byte of each shown pixel is left alone.
                out[channel] = static_cast<std::uint8_t>(out[channel] + in[channel]);
            }
        }
    }
    composed_ = false;
}

// ticks_ runs on, so the sources keep their phase.
void TPond::Reset() {
    shown_.CopyFrom(background_);
    cur_->fill(0);
    old_->fill(0);
    calm_ = !settings_.tank.Driven();  // sources go on driving calm water
    composed_ = false;
    ticksUnchecked_ = 0;
}

}  // namespace kt
