/*
 * Wraps libbz2's one-shot buffer calls, so whole files are packed and unpacked in memory with no
 * state kept between calls. Bzip2PackingCapacity gives a buffer size for Bzip2Compress, which cuts
 * its vector to the stream's real length. Bzip2Decompress needs the original size beforehand and
 * checks the result against it.
 */
#include "setup/core/Bzip2.h"

#include <bzlib.h>

#include <limits>

namespace snvsetup {

const char* Bzip2ResultName(int code) {
  switch (code) {
    case BZ_OK: return "BZ_OK";
    case BZ_RUN_OK: return "BZ_RUN_OK";
    case BZ_FLUSH_OK: return "BZ_FLUSH_OK";
    case BZ_FINISH_OK: return "BZ_FINISH_OK";
    case BZ_STREAM_END: return "BZ_STREAM_END";
    case BZ_SEQUENCE_ERROR: return "BZ_SEQUENCE_ERROR";
    case BZ_PARAM_ERROR: return "BZ_PARAM_ERROR";
    case BZ_MEM_ERROR: return "BZ_MEM_ERROR";
    case BZ_DATA_ERROR: return "BZ_DATA_ERROR";
    case BZ_DATA_ERROR_MAGIC: return "BZ_DATA_ERROR_MAGIC";
    case BZ_IO_ERROR: return "BZ_IO_ERROR";
    case BZ_UNEXPECTED_EOF: return "BZ_UNEXPECTED_EOF";
    case BZ_OUTBUFF_FULL: return "BZ_OUTBUFF_FULL";
    case BZ_CONFIG_ERROR: return "BZ_CONFIG_ERROR";
    default: return "BZ_UNKNOWN";
  }
}

size_t Bzip2PackingCapacity(size_t size) {
  size_t stated = size + 1000;
  // The extra 1 in 601 makes up for the fraction the division drops. At 10000 bytes this gives
  // 10701 and the stated 11000 wins; at 100000 it gives 101601 and beats 101000.
  size_t bound = size + size / 100 + 601;
  return stated > bound ? stated : bound;
}

int Bzip2Compress(const uint8_t* data, size_t size, size_t capacity, std::vector<uint8_t>& out) {
  constexpr size_t limit = std::numeric_limits<unsigned int>::max();
  // libbz2 counts in unsigned int, so the casts below would cut a larger size.
  if (size > limit || capacity > limit) return BZ_PARAM_ERROR;
  out.assign(capacity, 0);
  static const uint8_t none = 0;
  // Empty input may come as a null pointer, which libbz2 rejects even when the size is 0.
  if (data == nullptr) data = &none;
  unsigned int length = static_cast<unsigned int>(capacity);
  // libbz2 takes its input through a non-const pointer but does not write it.
  int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length,
                                        const_cast<char*>(reinterpret_cast<const char*>(data)),
                                        static_cast<unsigned int>(size), kBzipBlockSize, 0, 0);
  // length went in as the capacity and came back as the number of bytes written.
  out.resize(result == BZ_OK ? length : 0);
  return result;
}

int Bzip2Decompress(const uint8_t* data, size_t size, uint8_t* out, size_t expected) {
  constexpr size_t limit = std::numeric_limits<unsigned int>::max();
  if (size > limit || expected > limit) return BZ_PARAM_ERROR;
  // An empty file is an empty stream: libbz2 refuses a zero-sized output.
  uint8_t spare = 0;
  if (data == nullptr) data = &spare;
  unsigned int length = static_cast<unsigned int>(expected);
  int result = BZ2_bzBuffToBuffDecompress(expected > 0 ? reinterpret_cast<char*>(out) : reinterpret_cast<char*>(&spare),
                                          &length, const_cast<char*>(reinterpret_cast<const char*>(data)),
                                          static_cast<unsigned int>(size), 0, 0);
  // libbz2 answers BZ_OK for a stream that fills less than the buffer, so a short file shows only
  // here.
  if (result == BZ_OK && length != expected) return BZ_UNEXPECTED_EOF;
  return result;
}

}  // namespace snvsetup
