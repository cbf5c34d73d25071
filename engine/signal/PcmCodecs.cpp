/*
 * Converts stored speech samples to 16-bit PCM or to the output format, and encodes them back. A
 * StoredSamples run passes through WithReader, which picks a reader for its format; DecodeSamples
 * copies what the reader yields, while DecodeAndResample feeds it to Resample. The readers only
 * move forward, so the code pulling from them must ask for samples in order. Byte codes are looked
 * up in tables built at compile time, and the Log8 encoder searches the decoder's own table sorted
 * by value. ImaAdpcmState is shared by both directions, which keeps them in step.
 */
#include "engine/signal/PcmCodecs.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"

namespace snv {

namespace {

constexpr int16_t ImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a nibble: small differences (0 to 3) lower the step index by
// one, large ones raise it by 2 to 8, so the step grows faster than it shrinks.
constexpr int ImaIndexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr int16_t ClampTo16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// G.711 expansion: sign, three exponent bits, four mantissa bits.
constexpr int16_t ALawValue(uint8_t code) {
  // The XOR undoes the inversion of alternate bits in stored A-law. Exponent 0 is the linear part,
  // where 8 is half a quantisation step; above it, 0x108 adds the implied leading bit and the same
  // half step. So 0xD5 gives 8, 0x55 gives -8 and 0xAA gives 32256.
  int32_t a = code ^ 0x55;
  int32_t magnitude = (a & 0x0F) << 4;
  int exponent = (a & 0x70) >> 4;
  if (exponent == 0)
    magnitude += 8;
  else
    magnitude = (magnitude + 0x108) << (exponent - 1);
  return static_cast<int16_t>((a & 0x80) != 0 ? magnitude : -magnitude);
}

constexpr int16_t MuLawValue(uint8_t code) {
  // Mu-law is stored with its bits inverted. The bias 0x84 goes in before the shift and comes out
  // after it, so 0xFF decodes to 0 and 0x00 to 132 - 32256 = -32124.
  int32_t u = ~code & 0xFF;
  int32_t magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
  return static_cast<int16_t>((u & 0x80) != 0 ? 0x84 - magnitude : magnitude - 0x84);
}

// Bit 6 selects the floating-point range: 0x40 has magnitude 256, and 0x7F has 480 << 7 = 61440,
// which the clamp turns into -32768. Without it, the low five bits are the magnitude itself, or
// eight times it when bit 5 is set. Several codes therefore share a value, which EncodeLog8 has to
// allow for.
constexpr int16_t Log8Value(uint8_t code) {
  int32_t magnitude = 0;
  if ((code & 0x40) != 0) {
    magnitude = ((code & 7) * 32 + 256) << ((code >> 3) & 7);
  } else {
    magnitude = code & 31;
    if ((code & 0x20) != 0) magnitude <<= 3;
  }
  return ClampTo16((code & 0x80) != 0 ? magnitude : -magnitude);
}

constexpr int16_t Unsigned8Value(uint8_t code) { return static_cast<int16_t>((code - 128) * 256); }

using CodeTable = std::array<int16_t, 256>;

constexpr CodeTable MakeTable(int16_t (*value)(uint8_t)) {
  CodeTable table{};
  for (int code = 0; code < 256; ++code) table[code] = value(static_cast<uint8_t>(code));
  return table;
}

constexpr CodeTable ALawTable = MakeTable(ALawValue);
constexpr CodeTable MuLawTable = MakeTable(MuLawValue);
constexpr CodeTable Log8Table = MakeTable(Log8Value);
constexpr CodeTable Unsigned8Table = MakeTable(Unsigned8Value);

// Readers hand out the decoded samples of a run one after another and
// give silence rather than read beyond the stored bytes.
class Linear16Reader {
 public:
  // Both ends are rounded down to whole samples. Next tests only for equality with end_, so an odd
  // byte count or a first sample beyond the data must not let at_ step over it.
  explicit Linear16Reader(const StoredSamples& source)
      : at_(source.bytes + std::min<size_t>(2 * size_t{source.first}, source.byteCount & ~size_t{1})),
        end_(source.bytes + (source.byteCount & ~size_t{1})) {}
  int16_t Next() {
    if (at_ == end_) return 0;
    auto sample = static_cast<int16_t>(LoadU16(at_));
    at_ += 2;
    return sample;
  }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

class ByteCodeReader {
 public:
  ByteCodeReader(const StoredSamples& source, const CodeTable& table)
      : at_(source.bytes + std::min<size_t>(source.first, source.byteCount)),
        end_(source.bytes + source.byteCount),
        table_(table) {}
  int16_t Next() { return at_ == end_ ? 0 : table_[*at_++]; }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
  const CodeTable& table_;
};

// The state at sample `first` comes from decoding every sample before it:
// an ADPCM stream cannot be entered in the middle.
class ImaReader {
 public:
  explicit ImaReader(const StoredSamples& source) : bytes_(source.bytes), byteCount_(source.byteCount) {
    for (uint32_t i = 0; i < source.first; ++i) Next();
  }
  int16_t Next() {
    size_t byte = index_ / 2;
    // At the end of the data neither index_ nor the state moves, so further calls repeat the last
    // decoded sample instead of giving silence.
    if (byte >= byteCount_) return state_.Predictor();
    uint8_t code = bytes_[byte];
    uint8_t nibble = (index_ & 1) == 0 ? code & 0x0F : code >> 4;
    ++index_;
    return state_.Decode(nibble);
  }

 private:
  const uint8_t* bytes_;
  size_t byteCount_;
  size_t index_ = 0;
  ImaAdpcmState state_;
};

// Calls body(reader) with the reader of the source's format; false for an
// unknown format.
template <class Body>
bool WithReader(const StoredSamples& source, Body body) {
  switch (source.format) {
    case Linear16: {
      Linear16Reader reader(source);
      body(reader);
      return true;
    }
    case Unsigned8:
    case ALaw:
    case MuLaw:
    case Log8: {
      const CodeTable& table = source.format == Unsigned8 ? Unsigned8Table
                               : source.format == ALaw    ? ALawTable
                               : source.format == MuLaw   ? MuLawTable
                                                          : Log8Table;
      ByteCodeReader reader(source, table);
      body(reader);
      return true;
    }
    case ImaAdpcm: {
      ImaReader reader(source);
      body(reader);
      return true;
    }
    default:
      return false;
  }
}

// Output sample m at read position m x step (16.16): linear between the
// source samples k and k + 1, or sample k itself when it is the last.
template <class Reader, class Write>
void Resample(Reader& reader, uint32_t n, uint64_t step, uint32_t outCount, Write write) {
  // n must be at least 1, since n - 1 would wrap at 0; DecodeAndResample rejects empty runs before
  // coming here.
  int32_t x0 = reader.Next();
  int32_t x1 = n > 1 ? reader.Next() : x0;
  uint32_t k = 0;
  uint64_t position = 0;
  for (uint32_t m = 0; m < outCount; ++m, position += step) {
    auto wanted = static_cast<uint32_t>(std::min<uint64_t>(position >> 16, n - 1));
    // When downsampling, wanted can jump by more than one. The samples in between are still read
    // one at a time, because an ADPCM reader needs them to keep its state.
    while (k < wanted) {
      ++k;
      x0 = x1;
      x1 = k + 1 < n ? reader.Next() : x0;
    }
    int64_t f = static_cast<int64_t>(position & 0xFFFF);
    // f is the weight of the right neighbour in 65536ths. Going from 8000 to 16000 Hz the step is
    // 32768, so output sample 1 has k = 0 and f = 32768, the mean of samples 0 and 1. The 64-bit f
    // keeps the products from overflowing.
    int32_t value = k + 1 < n ? static_cast<int32_t>((x1 * f + x0 * (65536 - f)) >> 16) : x0;
    write(m, value);
  }
}

struct Log8Candidate {
  int16_t value;
  uint8_t code;
};

// Every code by value, the smallest code first among equal values.
constexpr std::array<Log8Candidate, 256> MakeLog8ByValue() {
  std::array<Log8Candidate, 256> byValue{};
  for (int code = 0; code < 256; ++code) byValue[code] = {Log8Table[code], static_cast<uint8_t>(code)};
  // Ordering equal values by code makes the encoder's choice definite: 32767 is shared by 0xF8 to
  // 0xFF and encodes to 0xF8.
  std::sort(byValue.begin(), byValue.end(), [](const Log8Candidate& a, const Log8Candidate& b) {
    return a.value != b.value ? a.value < b.value : a.code < b.code;
  });
  return byValue;
}

constexpr std::array<Log8Candidate, 256> Log8ByValue = MakeLog8ByValue();

int SampleAt(const uint8_t* samples, uint16_t format, uint32_t k) {
  return format == Linear16 ? static_cast<int16_t>(LoadU16(samples + 2 * size_t{k})) : samples[k];
}

}  // namespace

int16_t DecodeALaw(uint8_t code) { return ALawTable[code]; }
int16_t DecodeMuLaw(uint8_t code) { return MuLawTable[code]; }
int16_t DecodeLog8(uint8_t code) { return Log8Table[code]; }
int16_t DecodeUnsigned8(uint8_t code) { return Unsigned8Table[code]; }

int16_t ImaAdpcmState::Decode(uint8_t nibble) {
  // The difference is an eighth of the step plus the step, its half and its quarter as bits 2, 1
  // and 0 ask, each shifted down separately. From the initial state the step is 7, so nibble 6
  // adds 0 + 7 + 3 = 10 and moves the step index to 6.
  int32_t step = ImaSteps[stepIndex_];
  int32_t difference = step >> 3;
  if ((nibble & 4) != 0) difference += step;
  if ((nibble & 2) != 0) difference += step >> 1;
  if ((nibble & 1) != 0) difference += step >> 2;
  predictor_ = std::clamp<int32_t>((nibble & 8) != 0 ? predictor_ - difference : predictor_ + difference, -32768,
                                   32767);
  // The index is changed only after the difference is computed: a nibble is scaled by the step
  // chosen by those before it. The clamp keeps it within the 89 table entries.
  stepIndex_ = std::clamp(stepIndex_ + ImaIndexSteps[nibble & 7], 0, 88);
  return static_cast<int16_t>(predictor_);
}

uint8_t ImaAdpcmState::Encode(int16_t sample) {
  // Takes the step, its half and its quarter off the remaining difference, greedily from the
  // largest. For sample 10 in the initial state, 10 - 7 leaves 3 and 3 - 3 leaves 0, giving nibble
  // 6.
  int32_t step = ImaSteps[stepIndex_];
  int32_t difference = sample - predictor_;
  uint8_t nibble = 0;
  if (difference < 0) {
    nibble = 8;
    difference = -difference;
  }
  if (difference >= step) {
    nibble |= 4;
    difference -= step;
  }
  if (difference >= step >> 1) {
    nibble |= 2;
    difference -= step >> 1;
  }
  if (difference >= step >> 2) nibble |= 1;
  // Running the decoder here makes the next difference relate to what a decoder will have reached,
  // not to the true sample, so rounding errors don't pile up.
  Decode(nibble);
  return nibble;
}

bool DecodeSamples(const StoredSamples& source, std::vector<int16_t>& out) {
  if (!IsKnownPcmFormat(source.format)) return false;
  out.resize(source.count);
  return WithReader(source, [&](auto& reader) {
    for (int16_t& sample : out) sample = reader.Next();
  });
}

bool CanConvert(uint16_t sourceFormat, uint16_t outputFormat) {
  if (!IsKnownPcmFormat(sourceFormat)) return false;
  return outputFormat == Linear16 || (outputFormat == Unsigned8 && sourceFormat != Log8);
}

int DecodeAndResample(const StoredSamples& source, uint32_t sourceRate, uint32_t targetRate, uint16_t outputFormat,
                      uint32_t maxCount, std::vector<uint8_t>& out) {
  if (targetRate == 0) targetRate = sourceRate;
  if (!CanConvert(source.format, outputFormat) || sourceRate == 0 || source.count == 0) return StatusNoMemory;
  uint64_t outCount = uint64_t{source.count} * targetRate / sourceRate;
  // A count within maxCount also fits 32 bits, so the casts below lose nothing.
  if (outCount == 0 || outCount > maxCount) return StatusNoMemory;
  // Rounded down, so the read position can lag slightly but never runs ahead of the exact ratio.
  uint64_t step = uint64_t{sourceRate} * 65536 / targetRate;
  std::vector<uint8_t> result;
  try {
    result.resize(StoredBytes(outputFormat, static_cast<uint32_t>(outCount)));
  } catch (const std::bad_alloc&) {
    return StatusNoMemory;
  }
  uint8_t* bytes = result.data();
  auto count = static_cast<uint32_t>(outCount);
  WithReader(source, [&](auto& reader) {
    if (outputFormat == Linear16)
      Resample(reader, source.count, step, count,
               [bytes](uint32_t m, int32_t v) { StoreU16(bytes + 2 * size_t{m}, static_cast<uint16_t>(v)); });
    else
      Resample(reader, source.count, step, count, [bytes](uint32_t m, int32_t v) { bytes[m] = ToUnsigned8(v); });
  });
  // The result is built aside and swapped in last, which is what leaves out untouched on the
  // failure returns above.
  out.swap(result);
  return StatusOk;
}

uint32_t SnapToUpwardZeroCrossing(const uint8_t* samples, uint32_t length, uint16_t format, uint32_t position) {
  if (position >= length || !IsOutputPcmFormat(format) || samples == nullptr) return position;
  const int zero = format == Linear16 ? 0 : 128;
  auto upward = [&](uint32_t k) {
    // Samples equal to zero count on both sides, so a stretch of silence is a crossing at each of
    // its samples after the first.
    return k >= 1 && k < length && SampleAt(samples, format, k - 1) <= zero && SampleAt(samples, format, k) >= zero;
  };
  int64_t forward = -1;
  for (uint32_t k = position + 1; k <= position + 5 && k + 1 <= length; ++k) {
    if (upward(k)) {
      forward = k;
      break;
    }
  }
  if (format == Unsigned8) return forward >= 0 ? static_cast<uint32_t>(forward) : position;
  int64_t backward = -1;
  // Starts at the position itself, so a Linear16 position already on a crossing has distance 0 and
  // stays, as the forward search begins one sample later.
  for (int64_t k = position; k >= int64_t{position} - 4 && k >= 1; --k) {
    if (upward(static_cast<uint32_t>(k))) {
      backward = k;
      break;
    }
  }
  if (forward < 0 && backward < 0) return position;
  if (forward < 0) return static_cast<uint32_t>(backward);
  if (backward < 0) return static_cast<uint32_t>(forward);
  int64_t behind = position - backward;
  int64_t ahead = forward - position;
  if (behind == ahead) return position;
  return static_cast<uint32_t>(behind < ahead ? backward : forward);
}

uint8_t EncodeALaw(int16_t sample) {
  constexpr int32_t SegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
  // A-law keeps 13 bits. Negative values map through -value - 1, so samples -8 to -1 share
  // magnitude 0. Sample 1000 becomes 125, segment 2, mantissa 15, code 0x2F and, after the mask,
  // 0xFA, which decodes to 1008.
  int32_t value = sample >> 3;
  uint8_t mask = 0xD5;
  if (value < 0) {
    mask = 0x55;
    value = -value - 1;
  }
  int segment = 0;
  while (segment < 8 && value > SegmentEnds[segment]) ++segment;
  if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
  int32_t code = segment << 4;
  code |= segment < 2 ? (value >> 1) & 0x0F : (value >> segment) & 0x0F;
  return static_cast<uint8_t>(code ^ mask);
}

uint8_t EncodeMuLaw(int16_t sample) {
  constexpr int32_t SegmentEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
  constexpr int32_t Clip = 8159;
  int32_t value = sample >> 2;
  uint8_t mask = 0xFF;
  if (value < 0) {
    value = -value;
    mask = 0x7F;
  }
  // Adds the decoder's bias at 14-bit scale, 33. Sample 1000 becomes 250 + 33 = 283, segment 3,
  // mantissa 1, stored as 0xCE, which decodes to 988. A clipped value reaches 8192, just past the
  // last segment end, and takes the largest code of its sign.
  value = std::min(value, Clip) + (0x84 >> 2);
  int segment = 0;
  while (segment < 8 && value > SegmentEnds[segment]) ++segment;
  if (segment >= 8) return static_cast<uint8_t>(0x7F ^ mask);
  int32_t code = (segment << 4) | ((value >> (segment + 1)) & 0x0F);
  return static_cast<uint8_t>(code ^ mask);
}

uint8_t EncodeLog8(int16_t sample) {
  // Finds the first entry not below the sample; on an exact match this is already the smallest
  // code for that value.
  auto above = std::lower_bound(Log8ByValue.begin(), Log8ByValue.end(), sample,
                                [](const Log8Candidate& c, int16_t v) { return c.value < v; });
  if (above == Log8ByValue.begin()) return above->code;
  if (above == Log8ByValue.end()) return Log8ByValue.back().code;
  // The entry before may be the last of several equal ones, so this goes back to the first, the
  // smallest code.
  auto below = above - 1;
  while (below != Log8ByValue.begin() && (below - 1)->value == below->value) --below;
  // A tie goes to the lower value: 36 lies midway between 32 and 40 and encodes as 32.
  return sample - below->value <= above->value - sample ? below->code : above->code;
}

std::vector<uint8_t> EncodeSamples(const int16_t* samples, size_t count, uint16_t format) {
  std::vector<uint8_t> out;
  switch (format) {
    case Linear16:
      out.resize(2 * count);
      for (size_t i = 0; i < count; ++i) StoreU16(out.data() + 2 * i, static_cast<uint16_t>(samples[i]));
      break;
    case Unsigned8:
      for (size_t i = 0; i < count; ++i) out.push_back(ToUnsigned8(samples[i]));
      break;
    case ALaw:
      for (size_t i = 0; i < count; ++i) out.push_back(EncodeALaw(samples[i]));
      break;
    case MuLaw:
      for (size_t i = 0; i < count; ++i) out.push_back(EncodeMuLaw(samples[i]));
      break;
    case Log8:
      for (size_t i = 0; i < count; ++i) out.push_back(EncodeLog8(samples[i]));
      break;
    case ImaAdpcm: {
      ImaAdpcmState state;
      // The bytes must start at zero because the two nibbles are ORed in. Looping over twice the
      // byte count, not over count, keeps an odd last sample from writing past the end.
      out.assign(count / 2, 0);
      for (size_t i = 0; i < 2 * out.size(); ++i)
        out[i / 2] |= static_cast<uint8_t>(state.Encode(samples[i]) << (4 * (i & 1)));
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace snv
