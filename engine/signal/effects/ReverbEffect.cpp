/*
 * Feeds a mono mix of each frame through one reverberation network and blends the tap sums back
 * into the channels in place. The constructor allocates the lines for the sample rate; StoreValue
 * then keeps settings as Q13 integers, and Refresh places the pre-delay reader. Within a frame the
 * order is fixed: Diffuse, LeftTank, RightTank, then the outputs. leftToRight_ carries signal
 * between the halves in the same frame, feedback_ carries it into the next, and the outputs step
 * the tap lines that the tanks have just written.
 */
#include "engine/signal/effects/ReverbEffect.h"

#include <memory>

#include "engine/signal/effects/EffectKind.h"

namespace snv {

namespace {

// The enum below gives the index into this table, and Refresh uses the same number as a bit
// position, so the two orders must agree.
constexpr std::string_view Values[] = {"pre-delay ms", "bandwidth", "damping", "decay", "mix"};
enum Value { PreDelay, Bandwidth, Damping, Decay, Mix };

// The single-precision constant nearest 1/29761, the rate of the design.
constexpr float PerDesignSample = 3.3601020e-5f;
constexpr double MaxPreDelayMs = 100.0;

enum { TankLeftAllPass1, TankLeftAllPass2, TankRightAllPass1, TankRightAllPass2 };
enum { TankLeftDelay1, TankLeftDelay2, TankRightDelay1, TankRightDelay2 };

std::unique_ptr<EffectStage> Create(const EffectFormat& format) { return std::make_unique<ReverbEffect>(format); }

}  // namespace

extern const EffectKind ReverbKind{"RV", "reverberation", Values, &Create};

// The product is formed in double and truncated: 142 at 48000 Hz gives 229.02, so 229 slots. A
// rate low enough to give 0 makes the line's Allocate fail.
uint32_t ReverbEffect::LengthAt(uint32_t rate, uint32_t designLength) {
  return static_cast<uint32_t>(static_cast<double>(rate) * designLength * static_cast<double>(PerDesignSample));
}

ReverbEffect::ReverbEffect(const EffectFormat& format)
    : EffectWithMemory(ReverbKind.key, format, std::size(Values), TailTracker::Fade::TwoSeconds) {
  // MemoryReady is reached only when each line was allocated; one failure leaves the effect
  // without that mark.
  if (format.Supported() && AllocateLines(format.rate)) MemoryReady();
}

bool ReverbEffect::AllocateLines(uint32_t rate) {
  // One pointer walks DesignLengths through the whole method, so lines must be allocated in table
  // order: 4 input, 8 tank, 14 taps.
  const uint32_t* length = DesignLengths;
  // Room for MaxPreDelayMs: 4800 samples at 48000 Hz. The line adds one slot itself, so the
  // longest delay still fits.
  if (!preDelayLine_.Allocate(rate * 100 / 1000)) return false;
  for (AllPassLine& line : input_)
    if (!line.Allocate(LengthAt(rate, *length++))) return false;
  // Each tank half: all-pass, delay, all-pass, delay.
  for (int half = 0; half < 2; ++half) {
    if (!tankAllPass_[2 * half].Allocate(LengthAt(rate, *length++))) return false;
    if (!tankDelay_[2 * half].Allocate(LengthAt(rate, *length++))) return false;
    if (!tankAllPass_[2 * half + 1].Allocate(LengthAt(rate, *length++))) return false;
    if (!tankDelay_[2 * half + 1].Allocate(LengthAt(rate, *length++))) return false;
  }
  for (DelayLine& tap : taps_)
    if (!tap.Allocate(LengthAt(rate, *length++))) return false;
  return true;
}

void ReverbEffect::StoreValue(size_t index, double value, bool) {
  switch (index) {
    case PreDelay:
      // Milliseconds become whole samples, rounded down: 0.5 ms at 44100 Hz is 22.05, kept as 22.
      preDelay_ = static_cast<uint32_t>(fx::Limit(value, 0.0, MaxPreDelayMs) * Format().rate * 0.001);
      break;
    case Bandwidth:
      bandwidth_ = fx::ToQ13(fx::Limit(value, 0.0, 1.0));
      break;
    case Damping:
      // Stored inverted because the tank filters use it as the weight of the new sample: damping
      // 0.25 is kept as 0.75, or 6144 in Q13, and damping 1 freezes the filter state.
      damping_ = fx::ToQ13(1.0 - fx::Limit(value, 0.0, 1.0));
      break;
    case Decay:
      decay_ = fx::ToQ13(fx::Limit(value, 0.0, 1.0));
      break;
    case Mix: {
      double mix = fx::Limit(value, 0.0, 1.0);
      wet_ = fx::ToQ13(mix);
      dry_ = fx::ToQ13(1.0 - mix);
      break;
    }
  }
}

void ReverbEffect::Refresh(uint32_t changed) {
  // Only the pre-delay has to be pushed into a line, as a read position; the frame code reads the
  // other values directly.
  if ((changed & (1u << PreDelay)) != 0 && Usable()) preDelayLine_.SetDelay(preDelay_);
}

void ReverbEffect::PrintValue(size_t index, std::string& out) const {
  switch (index) {
    case PreDelay:
      // Works back from the stored samples, so it shows the delay in use; the rate test avoids a
      // division by zero.
      AppendFixed(out, Format().rate > 0 ? preDelay_ / (Format().rate * 0.001) : 0.0, 0);
      break;
    case Bandwidth:
      AppendFixed(out, fx::FromQ13(bandwidth_), 3);
      break;
    case Damping:
      AppendFixed(out, 1.0 - fx::FromQ13(damping_), 3);
      break;
    case Decay:
      AppendFixed(out, fx::FromQ13(decay_), 3);
      break;
    case Mix:
      AppendFixed(out, fx::FromQ13(wet_), 3);
      break;
  }
}

void ReverbEffect::ClearHistory() {
  preDelayLine_.Clear();
  for (AllPassLine& line : input_) line.Clear();
  for (AllPassLine& line : tankAllPass_) line.Clear();
  for (DelayLine& line : tankDelay_) line.Clear();
  for (DelayLine& tap : taps_) tap.Clear();
  // These hold signal outside the lines; a leftover feedback_ would start the tank ringing again
  // after a clear.
  bandwidthState_ = leftDamping_ = rightDamping_ = leftToRight_ = feedback_ = 0;
}

// Pre-delay, bandwidth filter and the four input all-passes.
int32_t ReverbEffect::Diffuse(int32_t x) {
  int32_t d = preDelayLine_.Process(x);
  // One-pole low-pass: the state moves towards the input by the bandwidth share. With bandwidth
  // 0.5, state 100 and input 300 it becomes 200. The difference is taken in 64 bits so that it
  // cannot overflow.
  bandwidthState_ = fx::Wrap(int64_t{bandwidthState_} + fx::MulQ13(int64_t{d} - bandwidthState_, bandwidth_));
  int32_t u = input_[0].Process(bandwidthState_, InputDiffusion1);
  u = input_[1].Process(u, InputDiffusion1);
  u = input_[2].Process(u, InputDiffusion2);
  return input_[3].Process(u, InputDiffusion2);
}

void ReverbEffect::LeftTank(int32_t u) {
  // feedback_ still holds the right half's result from the previous frame, which closes the loop.
  int32_t a = tankAllPass_[TankLeftAllPass1].Process(fx::Wrap(int64_t{u} + feedback_), -DecayDiffusion1);
  tankDelay_[TankLeftDelay1].Write(a);
  // Write does not move a line's position; the StepRead in LeftOutput or RightOutput does. Each
  // tap has its own line, so one value can be heard at several delays.
  taps_[L1990].Write(a);
  taps_[R353].Write(a);
  taps_[R3627].Write(a);
  int32_t r = tankDelay_[TankLeftDelay1].StepRead();
  leftDamping_ = fx::Wrap(int64_t{leftDamping_} + fx::MulQ13(int64_t{r} - leftDamping_, damping_));
  taps_[L187].Write(leftDamping_);
  taps_[R1228].Write(leftDamping_);
  // Decay is applied here and again at the exit of the half, so a trip round both halves meets it
  // four times: 0.5 leaves 0.0625 of the signal, before the filters' own effect.
  int32_t b = tankAllPass_[TankLeftAllPass2].Process(fx::MulQ13(leftDamping_, decay_), DecayDiffusion2);
  tankDelay_[TankLeftDelay2].Write(b);
  taps_[L1066].Write(b);
  taps_[R2673].Write(b);
  leftToRight_ = fx::MulQ13(tankDelay_[TankLeftDelay2].StepRead(), decay_);
}

void ReverbEffect::RightTank(int32_t u) {
  // Uses the value LeftTank computed in this same frame, so the halves cannot be swapped.
  int32_t e = tankAllPass_[TankRightAllPass1].Process(fx::Wrap(int64_t{u} + leftToRight_), -DecayDiffusion1);
  tankDelay_[TankRightDelay1].Write(e);
  taps_[L266].Write(e);
  taps_[L2974].Write(e);
  taps_[R2111].Write(e);
  int32_t r = tankDelay_[TankRightDelay1].StepRead();
  rightDamping_ = fx::Wrap(int64_t{rightDamping_} + fx::MulQ13(int64_t{r} - rightDamping_, damping_));
  taps_[L1913].Write(rightDamping_);
  taps_[R335].Write(rightDamping_);
  int32_t f = tankAllPass_[TankRightAllPass2].Process(fx::MulQ13(rightDamping_, decay_), DecayDiffusion2);
  tankDelay_[TankRightDelay2].Write(f);
  taps_[L1996].Write(f);
  taps_[R121].Write(f);
  feedback_ = fx::MulQ13(tankDelay_[TankRightDelay2].StepRead(), decay_);
}

int32_t ReverbEffect::LeftOutput() {
  // Each StepRead advances its tap, so this may run only once per frame. The seven values are
  // added in 64 bits and wrapped before the gain, 4096 in Q13, halves them.
  int64_t sum = int64_t{taps_[L2974].StepRead()} + taps_[L266].StepRead() + taps_[L1996].StepRead() -
                taps_[L1913].StepRead() - taps_[L1066].StepRead() - taps_[L1990].StepRead() -
                taps_[L187].StepRead();
  return fx::MulQ13(fx::Wrap(sum), OutputGain);
}

int32_t ReverbEffect::RightOutput() {
  int64_t sum = int64_t{taps_[R2673].StepRead()} + taps_[R3627].StepRead() + taps_[R353].StepRead() -
                taps_[R335].StepRead() - taps_[R2111].StepRead() - taps_[R121].StepRead() -
                taps_[R1228].StepRead();
  return fx::MulQ13(fx::Wrap(sum), OutputGain);
}

void ReverbEffect::ProcessBlock(int32_t* left, int32_t* right, uint32_t frames) {
  for (uint32_t i = 0; i < frames; ++i) {
    // The sum is halved in 64 bits, so two full-scale channels cannot overflow.
    int32_t x = right != nullptr ? fx::Wrap((int64_t{left[i]} + right[i]) / 2) : left[i];
    int32_t u = Diffuse(x);
    LeftTank(u);
    RightTank(u);
    // The sample on the right-hand side is still the dry input. With mix 0.25, a wet 400 and a dry
    // 800 give (400 * 2048 + 800 * 6144) >> 13 = 700.
    left[i] = fx::Wrap((int64_t{LeftOutput()} * wet_ + int64_t{left[i]} * dry_) >> fx::QBits);
    if (right == nullptr) {
      tail_.EndFrame(left[i]);
      continue;
    }
    right[i] = fx::Wrap((int64_t{right[i]} * dry_ + int64_t{RightOutput()} * wet_) >> fx::QBits);
    tail_.EndFrame(left[i], right[i]);
  }
}

}  // namespace snv
