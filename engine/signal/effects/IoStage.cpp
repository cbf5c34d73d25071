/*
 * Carries interleaved PCM through the effect chain in blocks of at most BlockFrames. For each
 * block Load spreads the bytes over left_ and right_, RunEffects lets the effects change these
 * arrays in place, and Store clamps them back into the same bytes. The effects run in the order
 * they were appended, each working on the output of the one before. Settings, tail and clearing
 * calls go to disabled effects as well.
 */
#include "engine/signal/effects/IoStage.h"

#include <algorithm>

namespace snv {

namespace {

constexpr int32_t Max16 = 32767;
constexpr int32_t Centre8 = 128;

int32_t Clamp(int32_t sample, int32_t low, int32_t high) { return std::clamp(sample, low, high); }

}  // namespace

IoStage::IoStage(const EffectFormat& format) : format_(format) {
  if (!format_.Supported()) return;
  // If the right array of a stereo stage cannot be had, the left one is given up too, so an empty
  // left_ alone tells ProcessBlock that the stage cannot work.
  if (!left_.Allocate(BlockFrames) || (format_.Stereo() && !right_.Allocate(BlockFrames))) left_.Allocate(0);
}

void IoStage::ProcessBlock(uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr || left_.Empty()) return;
  uint32_t frameBytes = format_.FrameBytes();
  // Bytes after the last whole frame are left as they are.
  uint32_t frames = length / frameBytes;
  for (uint32_t done = 0; done < frames;) {
    // The arrays hold BlockFrames entries: 2500 frames are done as 1024, 1024 and 452.
    uint32_t n = std::min(frames - done, BlockFrames);
    uint8_t* at = bytes + static_cast<size_t>(done) * frameBytes;
    Load(at, n);
    RunEffects(n);
    Store(at, n);
    done += n;
  }
}

void IoStage::Load(const uint8_t* bytes, uint32_t frames) {
  uint32_t channels = format_.channels;
  for (uint32_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      int32_t sample;
      if (format_.EightBit()) {
        sample = int32_t{bytes[i * channels + c]} - Centre8;
      } else {
        const uint8_t* p = bytes + (static_cast<size_t>(i) * channels + c) * 2;
        // The low byte comes first whatever the host's order, and the cast to int16_t restores the
        // sign: FF FF becomes -1.
        sample = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
      }
      (c == 0 ? left_ : right_)[i] = sample;
    }
  }
}

void IoStage::RunEffects(uint32_t frames) {
  int32_t* right = format_.Stereo() ? right_.Data() : nullptr;
  // A skipped effect leaves the arrays unchanged, so the signal passes on to the next one.
  for (const std::unique_ptr<EffectStage>& effect : effects_)
    if (effect->Enabled() && effect->Usable()) effect->ProcessBlock(left_.Data(), right, frames);
}

void IoStage::Store(uint8_t* bytes, uint32_t frames) const {
  uint32_t channels = format_.channels;
  for (uint32_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      int32_t sample = (c == 0 ? left_ : right_)[i];
      if (format_.EightBit()) {
        bytes[i * channels + c] = static_cast<uint8_t>(Clamp(sample, -Centre8, Centre8 - 1) + Centre8);
      } else {
        // The limit is symmetric, so an input of -32768 comes back as -32767 even when no effect
        // runs.
        auto value = static_cast<uint16_t>(static_cast<int16_t>(Clamp(sample, -Max16, Max16)));
        uint8_t* p = bytes + (static_cast<size_t>(i) * channels + c) * 2;
        p[0] = static_cast<uint8_t>(value & 0xFF);
        p[1] = static_cast<uint8_t>(value >> 8);
      }
    }
  }
}

void IoStage::WriteSettings(std::string& out) const {
  for (const std::unique_ptr<EffectStage>& effect : effects_) effect->WriteSettings(out);
}

void IoStage::ReadSettings(std::string_view text) {
  for (const std::unique_ptr<EffectStage>& effect : effects_) effect->ReadSettings(text);
}

bool IoStage::TailDone() {
  for (const std::unique_ptr<EffectStage>& effect : effects_)
    if (!effect->TailDone()) return false;
  return true;
}

void IoStage::ClearState() {
  for (const std::unique_ptr<EffectStage>& effect : effects_) effect->ClearState();
}

}  // namespace snv
