#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/FontWriter.h"

// Hand-made container bytes for the cases a correct writer never produces:
// damaged ids, lengths beyond their parent, stray bytes.

namespace snv::rawbytes {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline Bytes U32(uint32_t value) {
  Bytes bytes(4);
  StoreU32(bytes.data(), value);
  return bytes;
}

// A chunk whose size field says `size` whatever the payload is.
inline Bytes RawChunk(const std::string& id, uint32_t size, const Bytes& payload) {
  return Text(id) + U32(size) + payload;
}

inline Bytes Leaf(const std::string& id, const Bytes& payload) {
  return RawChunk(id, static_cast<uint32_t>(payload.size()), payload);
}

inline Bytes Box(const std::string& id, const Bytes& children) {
  return RawChunk(id, 0x80000000u | static_cast<uint32_t>(children.size()), children);
}

inline Bytes FileHeader(bool reversed = false, const std::string& type = "SNV4", const std::string& version = "0100",
                        const std::string& time = "202612181130") {
  Bytes magic = reversed ? Bytes{0, 'V', 'N', 'S'} : Bytes{'S', 'N', 'V', 0};
  return magic + Text(type) + Text(version) + Text(time);
}

inline Bytes UuidBytes(uint8_t first) {
  Uuid uuid = MakeTestUuid(first);
  return Bytes(uuid.bytes, uuid.bytes + 16);
}

inline Bytes UuidLeaf(uint8_t first) { return Leaf("UUID", UuidBytes(first)); }

}  // namespace snv::rawbytes
