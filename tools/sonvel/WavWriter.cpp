/*
 * Writes PCM audio as a WAV file whose sizes are known only at the end. The constructor tests
 * whether the file can seek and, if so, reserves the header's place with a data size of 0. Append
 * then writes straight through, or collects the audio in held_ when seeking is impossible. Finish
 * writes the real header and reports any failure gathered in failed_ on the way.
 */
#include "tools/sonvel/WavWriter.h"

#include <stdexcept>

namespace sonvel {

namespace {

// RIFF sizes are 32-bit: audio beyond that is dropped.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Writes little-endian numbers and tags into a header of fixed size.
struct HeaderWriter {
  std::vector<unsigned char>& out;
  size_t at = 0;
  void Number(uint32_t value, int bytes) {
    // Lowest byte first: 0x1234 in 2 bytes is written as 34 12.
    for (int i = 0; i < bytes; ++i) out[at++] = static_cast<unsigned char>(value >> (8 * i) & 0xFF);
  }
  void Tag(const char* tag) {
    for (int i = 0; i < 4; ++i) out[at++] = static_cast<unsigned char>(tag[i]);
  }
};

}  // namespace

std::vector<unsigned char> WavWriter::Header(uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels,
                                             uint32_t dataBytes) {
  // Bytes per sample frame: 16 bits and 2 channels give 2 * 2 = 4.
  uint32_t blockAlign = channels * (bitsPerSample / 8u);
  std::vector<unsigned char> header(44);
  HeaderWriter w{header};
  w.Tag("RIFF");
  // The RIFF size leaves out its own tag and size field, 44 - 8 = 36, but counts the padding byte:
  // 5 bytes of audio give 36 + 5 + 1 = 42. The data size below stays 5.
  w.Number(36 + dataBytes + (dataBytes & 1), 4);
  w.Tag("WAVE");
  w.Tag("fmt ");
  w.Number(16, 4);
  w.Number(1, 2);  // PCM
  w.Number(channels, 2);
  w.Number(sampleRate, 4);
  w.Number(sampleRate * blockAlign, 4);
  w.Number(blockAlign, 2);
  w.Number(bitsPerSample, 2);
  w.Tag("data");
  w.Number(dataBytes, 4);
  return header;
}

WavWriter::WavWriter(FILE* file, std::string name, uint32_t sampleRate, uint16_t bitsPerSample, uint16_t channels)
    : name_(std::move(name)), file_(file), sampleRate_(sampleRate), bitsPerSample_(bitsPerSample), channels_(channels) {
  // A pipe refuses the seek; a file is left at its start, ready for the header.
  seekable_ = std::fseek(file_, 0, SEEK_SET) == 0;
  if (seekable_) {
    std::vector<unsigned char> header = Header(sampleRate_, bitsPerSample_, channels_, 0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  }
}

void WavWriter::Append(const void* data, size_t bytes) {
  if (finished_ || bytes == 0) return;
  if (dataBytes_ + bytes > kMaxDataBytes) return;
  dataBytes_ += bytes;
  const auto* in = static_cast<const unsigned char*>(data);
  if (!seekable_) {
    held_.insert(held_.end(), in, in + bytes);
    return;
  }
  if (std::fwrite(in, 1, bytes, file_) != bytes) failed_ = true;
}

void WavWriter::Finish() {
  if (finished_) return;
  // Set before the writing, so a second call does nothing even if this one throws, and a later
  // Append is ignored.
  finished_ = true;
  auto size = static_cast<uint32_t>(dataBytes_);
  std::vector<unsigned char> header = Header(sampleRate_, bitsPerSample_, channels_, size);
  if (seekable_) {
    // The padding has to come before the seek, while the file position is still at the end of the
    // audio.
    if (size & 1) failed_ |= std::fputc(0, file_) == EOF;  // chunks are padded to even sizes
    failed_ |= std::fseek(file_, 0, SEEK_SET) != 0;
    failed_ |= std::fwrite(header.data(), 1, header.size(), file_) != header.size();
  } else {
    if (size & 1) held_.push_back(0);
    failed_ |= std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    failed_ |= std::fwrite(held_.data(), 1, held_.size(), file_) != held_.size();
  }
  failed_ |= std::fflush(file_) != 0;
  if (failed_) throw std::runtime_error("cannot write " + name_);
}

}  // namespace sonvel
