/*
 * Cuts the engine's byte stream into mono blocks and sets the bookmarks between them by frame
 * position. Audio and Event work under one mutex and measure against the same count of frames
 * sent: Event queues a mark, and whichever call finds the count has reached it sends it. The stop
 * and pause flags are atomics set without the lock, so they take effect while Audio is still in
 * its loop.
 */
#include "tools/sd_sonvel/AudioDelivery.h"

#include <algorithm>

#include "tools/enginehost/Utf16.h"
#include "tools/sd_sonvel/Messages.h"

namespace sonvel::module {

namespace {

constexpr std::string_view kServerMarkPrefix = "__spd_";

}  // namespace

AudioDelivery::AudioDelivery(MessageSink& sink, const PcmFormat& format, std::function<void()> halt)
    : sink_(sink), format_(format), halt_(std::move(halt)) {
  // Both values are kept at 1 or more: frameBytes_ is a divisor, and a chunk of 0 frames would
  // keep the loop in Audio from advancing. At 16000 Hz a chunk is 16000 * 20 / 1000 = 320 frames.
  frameBytes_ = std::max(format_.FrameBytes(), 1u);
  chunkFrames_ = std::max(format_.sampleRate * kChunkMs / 1000u, 1u);
  block_.reserve(chunkFrames_);
}

uint64_t AudioDelivery::FramesSent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return framesSent_;
}

void AudioDelivery::Audio(const void* data, size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto* input = static_cast<const uint8_t*>(data);
  // A frame begun in the last write is completed first.
  std::vector<uint8_t> joined;
  if (!partialFrame_.empty()) {
    joined = partialFrame_;
    joined.insert(joined.end(), input, input + bytes);
    partialFrame_.clear();
    // joined is declared outside this branch because input points into it until the call ends.
    input = joined.data();
    bytes = joined.size();
  }
  size_t frames = bytes / frameBytes_;
  size_t done = 0;
  while (done < frames && !stopped_) {
    SendMarksUpTo(framesSent_);
    // Sending a mark can itself stop the output, so the flag is tested again before any audio
    // follows.
    if (stopped_) break;
    size_t count = std::min<size_t>(chunkFrames_, frames - done);
    // A mark waiting inside this stretch cuts the block there.
    if (!marks_.empty() && marks_.front().frame > framesSent_) {
      // With 100 frames sent and a mark at 250, a chunk of 320 is cut to 150, and the next pass
      // sends the mark first.
      count = std::min<size_t>(count, marks_.front().frame - framesSent_);
    }
    SendBlock(input + done * frameBytes_, count);
    done += count;
  }
  // With 4-byte frames, a write of 10 bytes sends two frames and keeps 2 bytes for the next.
  if (!stopped_) partialFrame_.assign(input + frames * frameBytes_, input + bytes);
}

void AudioDelivery::Event(const SPEVENT& event) {
  if (event.eEventId != SPEI_TTS_BOOKMARK || event.elParamType != SPET_LPARAM_IS_STRING) return;
  const auto* name = reinterpret_cast<const WCHAR*>(event.lParam);
  std::lock_guard<std::mutex> lock(mutex_);
  if (stopped_) return;
  // The event's offset counts bytes; a position inside a frame rounds down to that frame's start.
  uint64_t frame = event.ullAudioStreamOffset / frameBytes_;
  marks_.push_back({frame, Utf8FromUtf16(name)});
  SendMarksUpTo(framesSent_);
}

void AudioDelivery::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!marks_.empty() && !stopped_) {
    SendMark(marks_.front().name);
    marks_.pop_front();
  }
}

// Marks leave in the order they came, each once the audio before it has.
void AudioDelivery::SendMarksUpTo(uint64_t frame) {
  // Only the front is looked at, so a mark waiting for later audio holds back those behind it.
  while (!marks_.empty() && marks_.front().frame <= frame && !stopped_) {
    SendMark(marks_.front().name);
    marks_.pop_front();
  }
}

void AudioDelivery::SendMark(const std::string& name) {
  sink_.Send(IndexMarkEvent(name));
  if (pauseRequested_ && name.starts_with(kServerMarkPrefix)) {
    paused_ = true;
    stopped_ = true;
    // halt_ runs with mutex_ held, so it must not call back into Audio, Event, Finish or
    // FramesSent.
    if (halt_) halt_();
  }
}

void AudioDelivery::SendBlock(const uint8_t* frames, size_t count) {
  block_.clear();
  for (size_t i = 0; i < count; ++i) block_.push_back(MonoSample(frames + i * frameBytes_));
  sink_.Send(AudioEvent(block_.data(), block_.size(), format_.sampleRate));
  framesSent_ += count;
}

// The channels' mean, as a 16-bit sample: 8-bit PCM is unsigned, wider
// samples keep their two highest bytes.
int16_t AudioDelivery::MonoSample(const uint8_t* frame) const {
  uint32_t sampleBytes = format_.bitsPerSample / 8u;
  if (sampleBytes == 0 || format_.channels == 0) return 0;
  int32_t sum = 0;
  for (uint16_t channel = 0; channel < format_.channels; ++channel) {
    const uint8_t* sample = frame + channel * sampleBytes;
    // Unsigned 128 becomes 0 and 255 becomes 32512; wider samples are little-endian, so their
    // highest byte comes last.
    int32_t value = sampleBytes == 1 ? (static_cast<int32_t>(sample[0]) - 128) * 256
                                     : static_cast<int16_t>(sample[sampleBytes - 1] << 8 | sample[sampleBytes - 2]);
    sum += value;
  }
  return static_cast<int16_t>(sum / format_.channels);
}

}  // namespace sonvel::module
