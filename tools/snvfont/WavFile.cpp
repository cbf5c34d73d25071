/*
 * Converts between WAV files and the stored sample bytes of a speech unit. Reading walks the RIFF
 * chunks, decodes the format chunk, maps it to a stored format and copies the data, throwing on
 * whatever does not fit. Writing builds the format chunk first, then the body around it, then the
 * RIFF header, because each header carries the size of what follows. IMA ADPCM differs in both
 * directions: its block header exists in the WAV but not in the stored bytes, so it is checked and
 * dropped on reading and put back as zeros on writing.
 */
#include "tools/snvfont/WavFile.h"

#include <cstdio>
#include <stdexcept>

#include "engine/framework/ByteOrder.h"
#include "engine/signal/PcmCodecs.h"

namespace snvfont {

namespace {

constexpr uint16_t WaveFormatExtensible = 0xFFFE;
// A mono IMA ADPCM block begins with a 16-bit predictor, a step index and a reserved byte.
constexpr size_t ImaBlockHeader = 4;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

struct Format {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// Needs size readable bytes at body, which ReadWav has checked. The average byte rate at offset 8
// is skipped, so a wrong value there does no harm. An extensible header shorter than 40 bytes
// keeps its 0xFFFE tag, which StoredFormatOf then refuses.
Format ReadFormat(const uint8_t* body, size_t size) {
  if (size < 16) Fail("its 'fmt ' chunk is too short");
  Format f;
  f.tag = snv::LoadU16(body);
  f.channels = snv::LoadU16(body + 2);
  f.rate = snv::LoadU32(body + 4);
  f.blockAlign = snv::LoadU16(body + 12);
  f.bits = snv::LoadU16(body + 14);
  // The extensible form names the format in the first bytes of its GUID.
  if (f.tag == WaveFormatExtensible && size >= 40) f.tag = snv::LoadU16(body + 24);
  return f;
}

uint16_t StoredFormatOf(const Format& f) {
  if (f.channels != 1) Fail("it has " + std::to_string(f.channels) + " channels; a unit is mono");
  auto need = [&](uint16_t bits) {
    if (f.bits != bits) Fail("it has " + std::to_string(f.bits) + " bits where its format has " + std::to_string(bits));
  };
  switch (f.tag) {
    case WaveFormatPcm:
      if (f.bits == 16) return snv::Linear16;
      if (f.bits == 8) return snv::Unsigned8;
      // Fail does not return, so PCM of another width cannot fall through into the A-law case.
      Fail("it is PCM with " + std::to_string(f.bits) + " bits; 8 or 16 are read");
    case WaveFormatALaw: need(8); return snv::ALaw;
    case WaveFormatMuLaw: need(8); return snv::MuLaw;
    case WaveFormatImaAdpcm: need(4); return snv::ImaAdpcm;
    case WaveFormatSonvelLog8: need(8); return snv::Log8;
    default: {
      char tag[8];
      std::snprintf(tag, sizeof tag, "0x%04X", f.tag);
      Fail(std::string("its format tag ") + tag + " is none of PCM, A-law, mu-law, IMA ADPCM, Log8");
    }
  }
}

// IMA ADPCM as a unit stores it: one block that starts from silence.
std::vector<uint8_t> ImaBlockBytes(const Format& f, const uint8_t* data, size_t size) {
  // A block size equal to the data size means exactly one block. As the field has 16 bits, data
  // above 65535 bytes is refused here.
  if (size < ImaBlockHeader || f.blockAlign != size)
    Fail("its IMA ADPCM is not one block (give the unit a PCM file, snvfont encodes it)");
  // The header is dropped below, so a start other than predictor 0 and step index 0 would be lost
  // and the samples would decode wrongly.
  if (data[0] != 0 || data[1] != 0 || data[2] != 0)
    Fail("its IMA ADPCM block does not start at 0 with step index 0 (give the unit a PCM file)");
  return std::vector<uint8_t>(data + ImaBlockHeader, data + size);
}

void PutTag(std::string& out, const char* id, uint32_t size) {
  out.append(id, 4);
  uint8_t n[4];
  snv::StoreU32(n, size);
  out.append(reinterpret_cast<const char*>(n), 4);
}

// Shifts put the low byte first whatever the host's byte order; 0x4C38 becomes 38 4C.
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

WavSamples ReadWav(std::string_view file) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < 12 || file.compare(0, 4, "RIFF") != 0 || file.compare(8, 4, "WAVE") != 0)
    Fail("it is not a RIFF WAVE file");
  Format format;
  bool haveFormat = false;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Fewer than 8 bytes left at the end cannot hold a chunk header and are ignored.
  for (size_t at = 12; at + 8 <= file.size();) {
    std::string_view id = file.substr(at, 4);
    uint32_t size = snv::LoadU32(bytes + at + 4);
    at += 8;
    // Comparing with the bytes that remain, instead of adding size to the position, avoids
    // overflow on a huge size.
    if (size > file.size() - at) Fail("its '" + std::string(id) + "' chunk runs past the end of the file");
    if (id == "fmt ") {
      format = ReadFormat(bytes + at, size);
      haveFormat = true;
    } else if (id == "data" && data == nullptr) {
      // The first data chunk counts, whereas a later format chunk replaces an earlier one. The
      // format is applied after the loop, so the two may come in either order.
      data = bytes + at;
      dataSize = size;
    }
    // Chunks are padded to even length and the size leaves the pad out: a size of 5 moves on by 6.
    // If the last pad byte is missing, the position passes the end and the loop stops.
    at += size + (size & 1);
  }
  if (!haveFormat) Fail("it has no 'fmt ' chunk");
  if (data == nullptr) Fail("it has no 'data' chunk");
  WavSamples samples;
  samples.format = StoredFormatOf(format);
  samples.rate = format.rate;
  if (samples.format == snv::ImaAdpcm)
    samples.bytes = ImaBlockBytes(format, data, dataSize);
  else
    samples.bytes.assign(data, data + dataSize);
  if (samples.format == snv::Linear16 && samples.bytes.size() % 2 != 0) Fail("its 16-bit data has an odd length");
  samples.count = snv::SamplesInBytes(samples.format, static_cast<uint32_t>(samples.bytes.size()));
  return samples;
}

std::string WriteWav(uint16_t format, uint32_t rate, const uint8_t* bytes, size_t byteCount, uint32_t count) {
  uint16_t tag = WaveFormatPcm;
  uint16_t bits = 8;
  switch (format) {
    case snv::Linear16: bits = 16; break;
    case snv::Unsigned8: break;
    case snv::ALaw: tag = WaveFormatALaw; break;
    case snv::MuLaw: tag = WaveFormatMuLaw; break;
    case snv::ImaAdpcm: tag = WaveFormatImaAdpcm, bits = 4; break;
    case snv::Log8: tag = WaveFormatSonvelLog8; break;
    default: throw std::runtime_error("sample format " + std::to_string(format) + " has no WAV form");
  }
  const bool ima = format == snv::ImaAdpcm;
  const size_t dataSize = byteCount + (ima ? ImaBlockHeader : 0);
  const uint16_t blockAlign = ima ? static_cast<uint16_t>(dataSize) : static_cast<uint16_t>(bits / 8);
  // Two samples per byte, plus the one in the block header: 100 stored bytes give 201 samples in a
  // block of 104 bytes.
  const uint32_t samplesPerBlock = ima ? static_cast<uint32_t>(2 * byteCount + 1) : 1;

  std::string fmt;
  PutU16(fmt, tag);
  PutU16(fmt, 1);
  PutU32(fmt, rate);
  // The product is taken in 64 bits so that it cannot overflow. At rate 8000, the block of 104
  // bytes and 201 samples gives 4139 bytes per second, rounded down.
  PutU32(fmt, static_cast<uint32_t>(uint64_t{rate} * blockAlign / samplesPerBlock));
  PutU16(fmt, blockAlign);
  PutU16(fmt, bits);
  // Formats other than PCM carry the size of their extra fields: 2 for IMA ADPCM, whose samples
  // per block follow, and 0 for the rest.
  if (tag != WaveFormatPcm) PutU16(fmt, ima ? 2 : 0);
  if (ima) PutU16(fmt, static_cast<uint16_t>(samplesPerBlock));

  std::string body = "WAVE";
  PutTag(body, "fmt ", static_cast<uint32_t>(fmt.size()));
  body += fmt;
  if (tag != WaveFormatPcm) {
    PutTag(body, "fact", 4);
    // The extra sample is the predictor in the block header, which a player outputs first.
    PutU32(body, ima ? count + 1 : count);
  }
  PutTag(body, "data", static_cast<uint32_t>(dataSize));
  if (ima) body.append(ImaBlockHeader, '\0');
  if (byteCount > 0) body.append(reinterpret_cast<const char*>(bytes), byteCount);
  // The pad byte is left out of the data chunk's size but counted in the RIFF size, which is taken
  // from the finished body.
  if (dataSize & 1) body.push_back('\0');

  std::string file;
  PutTag(file, "RIFF", static_cast<uint32_t>(body.size()));
  return file + body;
}

}  // namespace snvfont
