#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Mono 16-bit PCM WAVE files, the form the units leave the recipe in.

namespace german {

struct MonoWave {
  uint32_t sampleRate = 0;
  std::vector<int16_t> samples;
};

// Writes through a temporary file and a rename, so that no half-written
// file is left; throws std::runtime_error on failure.
void WriteMonoWave(const std::string& path, const MonoWave& wave);

// Reads a mono 16-bit PCM file; every chunk length is checked against the
// file. Throws std::runtime_error naming the fault.
MonoWave ReadMonoWave(const std::string& path);
MonoWave ParseMonoWave(const std::vector<uint8_t>& bytes, const std::string& origin);

}  // namespace german
