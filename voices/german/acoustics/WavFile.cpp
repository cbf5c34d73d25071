/*
 * Turns mono 16-bit samples into the bytes of a RIFF WAVE file and back. Numbers are put together
 * and taken apart by shifts, low byte first, so the result does not depend on the byte order of
 * the machine. Writing builds the whole file in memory, stores it under a temporary name and then
 * renames it. Reading loads the whole file and hands it to the parser, which walks the chunks up
 * to the first data chunk.
 */
#include "voices/german/acoustics/WavFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace german {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// No bounds check here: the caller must know that at + 1 (at + 3 for Get32) lies inside the
// buffer.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | static_cast<uint32_t>(b[at + 1]) << 8; }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

[[noreturn]] void Fail(const std::string& origin, const std::string& what) {
  throw std::runtime_error(origin + ": " + what);
}

}  // namespace

void WriteMonoWave(const std::string& path, const MonoWave& wave) {
  const auto dataBytes = static_cast<uint32_t>(wave.samples.size() * 2);
  std::vector<uint8_t> bytes;
  bytes.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) bytes.push_back(static_cast<uint8_t>(c));
  // The RIFF size leaves out the 8 bytes before the form name: 100 samples make 200 data bytes, a
  // size field of 236 and a file of 244 bytes.
  Put32(bytes, 36 + dataBytes);
  for (char c : std::string("WAVEfmt ")) bytes.push_back(static_cast<uint8_t>(c));
  Put32(bytes, 16);
  Put16(bytes, 1);  // PCM
  Put16(bytes, 1);  // mono
  Put32(bytes, wave.sampleRate);
  Put32(bytes, wave.sampleRate * 2);
  Put16(bytes, 2);
  Put16(bytes, 16);
  for (char c : std::string("data")) bytes.push_back(static_cast<uint8_t>(c));
  Put32(bytes, dataBytes);
  for (int16_t s : wave.samples) Put16(bytes, static_cast<uint16_t>(s));

  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open or a full disk shows up here, while the target file is still untouched.
    if (!out.flush()) {
      std::remove(temporary.c_str());
      throw std::runtime_error(path + ": cannot write");
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error(path + ": cannot write");
  }
}

MonoWave ParseMonoWave(const std::vector<uint8_t>& b, const std::string& origin) {
  auto fail = [&](const std::string& what) { Fail(origin, what); };
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    fail("not a RIFF WAVE file");
  MonoWave wave;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
    const uint32_t length = Get32(b, at + 4);
    at += 8;
    // Since at is no larger than b.size() here, the subtraction cannot wrap, as at + length could
    // with a 32-bit size_t.
    if (length > b.size() - at) fail("chunk \"" + id + "\" runs past the end of the file");
    if (id == "fmt ") {
      if (length < 16) fail("format chunk too short");
      if (Get16(b, at) != 1 || Get16(b, at + 2) != 1 || Get16(b, at + 14) != 16) fail("not mono 16-bit PCM");
      wave.sampleRate = Get32(b, at + 4);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) fail("data before the format chunk");
      // An odd last byte is dropped: a length of 5 gives two samples.
      wave.samples.resize(length / 2);
      for (size_t i = 0; i < wave.samples.size(); ++i)
        wave.samples[i] = static_cast<int16_t>(Get16(b, at + 2 * i));
      return wave;
    }
    // Chunks are padded to an even length, so a length of 5 moves on by 6.
    at += length + (length & 1);
  }
  Fail(origin, "no data chunk");
}

MonoWave ReadMonoWave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseMonoWave(bytes, path);
}

}  // namespace german
