/*
 * Serializes a chunk tree into a byte vector and writes such a vector to a file. SerializeChunk
 * and SerializeChildren call each other down the tree and only append, so after a failure the
 * vector can hold a partial result that must not be used.
 */
#include "engine/fonts/ContainerWriter.h"

#include <cstdio>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"
#include "platform/file/FilePath.h"

namespace snv {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  StoreU32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

int SerializeChildren(const ChunkNode& node, bool withStray, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < node.ChildCount(); ++i)
    if (!SerializeChunk(*node.Child(i), withStray, out)) return 0;
  if (withStray) out.insert(out.end(), node.StrayBytes().begin(), node.StrayBytes().end());
  return 1;
}

}  // namespace

int SerializeChunk(const ChunkNode& node, bool withStray, std::vector<uint8_t>& out) {
  // Needs the same withStray as the children below, or the size field would not match the bytes
  // that follow. A container holding one leaf of 5 bytes gets 0x8000000D, for 13.
  uint64_t length = node.PayloadLength(withStray);
  // Bit 31 is taken by the container flag, so the length must fit the low 31 bits.
  if (length > ChunkLengthMask) {
    lastStatus = StatusOutOfRange;
    return 0;
  }
  PutU32(out, node.Id());
  PutU32(out, static_cast<uint32_t>(length) | (node.IsContainer() ? ContainerSizeBit : 0));
  if (node.IsContainer()) return SerializeChildren(node, withStray, out);
  const uint8_t* data = node.Data().Data();
  if (length > 0) out.insert(out.end(), data, data + length);
  return 1;
}

int SerializeContainer(const ContainerHeader& header, const ChunkNode& root, bool withStray,
                       std::vector<uint8_t>& out) {
  uint8_t head[ContainerHeaderSize];
  EncodeContainerHeader(header, head);
  out.insert(out.end(), head, head + sizeof head);
  // The root gets no chunk header of its own; its children follow the file header directly.
  return SerializeChildren(root, withStray, out);
}

int WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = path.empty() ? nullptr : platform::OpenFile(path, "wb");
  if (file == nullptr) {
    lastStatus = StatusBadArgument;
    return 0;
  }
  bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose writes out what is still buffered, so its failure counts as a failed write.
  if (std::fclose(file) != 0) written = false;
  if (!written) lastStatus = StatusBadData;
  return written ? 1 : 0;
}

}  // namespace snv
