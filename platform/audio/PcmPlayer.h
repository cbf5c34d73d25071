#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Plays interleaved PCM on the system's default sound output.
class PcmPlayer {
 public:
  PcmPlayer();
  ~PcmPlayer();
  PcmPlayer(const PcmPlayer&) = delete;
  PcmPlayer& operator=(const PcmPlayer&) = delete;

  // False, with the reason in problem, when there is no sound output or it
  // refuses the format. The device is the system's name for an output.
  bool Open(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels, std::string& problem,
            const char* device = "default");
  // Blocks until the device has taken the bytes (whole frames; a partial
  // frame waits for the next call).
  bool Write(const void* data, size_t bytes, std::string& problem);
  // Plays what is queued to the end, then closes.
  void Finish();
  // Stops at once, dropping what is queued.
  void Stop();

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};

}  // namespace platform
