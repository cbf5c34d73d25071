#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The archive's compression: one bzip2 stream per file, through libbz2's
// buffer-to-buffer calls. Results are libbz2's codes (BZ_OK is 0).

namespace snvsetup {

inline constexpr int kBzipBlockSize = 9;

// libbz2's name of a result code ("BZ_OK", "BZ_DATA_ERROR", ...).
const char* Bzip2ResultName(int code);

// Compresses into a buffer of `capacity` bytes; out holds the stream on
// BZ_OK. BZ_OUTBUFF_FULL when it does not fit.
int Bzip2Compress(const uint8_t* data, size_t size, size_t capacity, std::vector<uint8_t>& out);

// The buffer the packer gives a file: its size and 1000 bytes, and never
// less than libbz2's own bound for data that does not compress (1% and 600
// bytes more than the input).
size_t Bzip2PackingCapacity(size_t size);

// Decompresses one stream into exactly `expected` bytes: BZ_OUTBUFF_FULL
// when the stream holds more, BZ_UNEXPECTED_EOF when it ends early or gives
// fewer.
int Bzip2Decompress(const uint8_t* data, size_t size, uint8_t* out, size_t expected);

}  // namespace snvsetup
