#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sapi/SapiTypes.h"
#include "tools/sd_sonvel/MessageSink.h"

// The engine's output of one message on its way to speech-dispatcher: the
// audio (as the site receives it, in the engine's format) goes out as 705
// blocks of 16-bit mono at most one chunk long, and each bookmark as an
// index mark between the blocks at the audio position its event names.
// Stop ends the output before the next block, so that no more than a chunk
// is heard after it; a pause ends it just after the next mark of the
// server's own ("__spd_…").

namespace sonvel::module {

struct PcmFormat {
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  uint16_t channels = 0;

  uint32_t FrameBytes() const { return static_cast<uint32_t>(channels) * (bitsPerSample / 8u); }
};

class AudioDelivery {
 public:
  // How much audio one block carries at most.
  static constexpr uint32_t kChunkMs = 20;

  // halt is called (on the engine's thread) when a pause has ended the
  // output, so that the engine can be stopped too.
  AudioDelivery(MessageSink& sink, const PcmFormat& format, std::function<void()> halt = {});
  AudioDelivery(const AudioDelivery&) = delete;
  AudioDelivery& operator=(const AudioDelivery&) = delete;

  // From the site: audio and events, in the order the engine gives them.
  void Audio(const void* data, size_t bytes);
  void Event(const SPEVENT& event);
  // The engine has finished: marks still waiting for audio that never
  // came are given now, unless the output was stopped.
  void Finish();

  void Stop() { stopped_ = true; }
  void PauseAtServerMark() { pauseRequested_ = true; }
  bool Stopped() const { return stopped_; }
  bool Paused() const { return paused_; }
  uint64_t FramesSent() const;

 private:
  struct PendingMark {
    uint64_t frame;
    std::string name;
  };

  void SendMarksUpTo(uint64_t frame);
  void SendMark(const std::string& name);
  void SendBlock(const uint8_t* frames, size_t count);
  int16_t MonoSample(const uint8_t* frame) const;

  MessageSink& sink_;
  PcmFormat format_;
  std::function<void()> halt_;
  uint32_t frameBytes_;
  uint32_t chunkFrames_;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> pauseRequested_{false};
  std::atomic<bool> paused_{false};
  mutable std::mutex mutex_;
  std::vector<uint8_t> partialFrame_;  // bytes of a frame split between writes
  std::vector<int16_t> block_;
  std::deque<PendingMark> marks_;
  uint64_t framesSent_ = 0;
};

}  // namespace sonvel::module
