#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A RIFF WAVE file of PCM, written into a file the caller has opened (and
// closes). The sizes in the header are filled in at the end: by seeking back
// in a file, or (standard output, a pipe) by holding the audio until then.

namespace sonvel {

class WavWriter {
 public:
  // name is the file's name in messages.
  WavWriter(FILE* file, std::string name, uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels);
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  void Append(const void* data, size_t bytes);
  // Completes the header; throws when the file cannot be written.
  void Finish();

  // The 44-byte header for this much audio.
  static std::vector<unsigned char> Header(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels,
                                           uint32_t dataBytes);

 private:
  std::string name_;
  FILE* file_ = nullptr;
  bool seekable_ = false;
  bool failed_ = false;
  bool finished_ = false;
  uint32_t sampleRate_;
  uint16_t bitsPerSample_;
  uint16_t channels_;
  uint64_t dataBytes_ = 0;
  std::vector<unsigned char> held_;
};

}  // namespace sonvel
