/*
 * Turns the bytes of a container file into a tree of chunks and writes the tree back. Load and
 * LoadBytes both go through Read, which resets the state and tree, and ReadAll, which decodes the
 * header and hands the body to ReadChunks. ReadChunks and ReadPayload then call each other, one
 * round per nesting level. A failure while reading sets lastStatus and leaves a reason and offset
 * in the source, which Read copies to failure_.
 */
#include "engine/fonts/Container.h"

#include <new>

#include "engine/framework/ByteOrder.h"
#include "engine/fonts/ContainerWriter.h"
#include "engine/framework/Status.h"

namespace snv {

namespace {

int Fail(int status) {
  lastStatus = status;
  return 0;
}

int Fail(ContainerSource& source, uint64_t offset, const char* what) {
  source.NoteFailure(offset, what);
  return Fail(StatusBadData);
}

int ReadPayload(ContainerSource& source, uint32_t size, ChunkNode& node, int depth) {
  // Bit 31 marks a container and the low 31 bits are the length: 0x80000015 is a container with 21
  // bytes of children.
  uint32_t length = size & ChunkLengthMask;
  if ((size & ContainerSizeBit) != 0) {
    node.SetContainer(true);
    // The chunk header has already been read, so stepping back 8 bytes reports where the chunk
    // starts.
    if (depth >= MaxChunkDepth) return Fail(source, source.Offset() - ChunkHeaderSize, "containers nested too deep");
    if (!ReadChunks(source, length, node, depth + 1)) return 0;
  } else if (length > 0) {
    Stream& data = node.Data();
    if (!data.Reserve(length)) {
      source.NoteFailure(source.Offset(), "no memory for the payload");
      return Fail(StatusNoMemory);
    }
    if (!source.Read(data.Data(), length)) return Fail(source, source.Offset(), "payload cut short");
    data.SetPosition(length);
    data.SetPosition(0);
  }
  node.SetLoaded(true);
  return 1;
}

}  // namespace

int ReadChunks(ContainerSource& source, uint64_t length, ChunkNode& parent, int depth) {
  uint64_t remaining = length;
  while (remaining >= ChunkHeaderSize) {
    uint8_t head[ChunkHeaderSize];
    uint64_t at = source.Offset();
    if (!source.Read(head, sizeof head)) return Fail(source, at, "chunk header cut short");
    remaining -= ChunkHeaderSize;
    ChunkId id = LoadU32(head);
    uint32_t size = LoadU32(head + 4);
    if (ChunkIdHasZeroByte(id)) return Fail(source, at, "zero byte in chunk id");
    // Checked before the payload is allocated; it also keeps the subtraction below from wrapping
    // the unsigned remaining.
    if ((size & ChunkLengthMask) > remaining) return Fail(source, at, "chunk longer than what remains of its parent");
    ChunkNode* child = parent.AddChild(id);
    if (!ReadPayload(source, size, *child, depth)) return 0;
    remaining -= size & ChunkLengthMask;
  }
  // With a length of 30, one leaf of 15 bytes takes 23 and leaves 7, too few for another header.
  if (remaining > 0) {
    // A correctly written file has none; skipping them keeps the siblings
    // that follow this chunk readable.
    std::string stray(static_cast<size_t>(remaining), '\0');
    if (!source.Read(stray.data(), stray.size())) return Fail(source, source.Offset(), "stray bytes cut short");
    parent.SetStrayBytes(std::move(stray));
  }
  parent.SetLoaded(true);
  return 1;
}

Container::Container() : root_(std::make_unique<ChunkNode>(BlankChunkId, true)) {}

Container::~Container() = default;

int Container::Load(const std::string& path) {
  path_ = path;
  FileSource source;
  if (!source.Open(path)) {
    failure_ = {0, "cannot be opened"};
    return Fail(StatusBadArgument);
  }
  return Read(source);
}

int Container::LoadBytes(const uint8_t* bytes, size_t size) {
  MemorySource source(bytes, size);
  return Read(source);
}

int Container::Read(ContainerSource& source) {
  // This clears the save flag too, so SetSaveOnClose has to be called after loading.
  state_ = 0;
  root_ = std::make_unique<ChunkNode>(BlankChunkId, true);
  int loaded = ReadAll(source);
  failure_ = {source.FailureOffset(), source.Failure() != nullptr ? source.Failure() : ""};
  return loaded;
}

int Container::ReadAll(ContainerSource& source) {
  uint8_t head[ContainerHeaderSize];
  if (!source.Read(head, sizeof head)) return Fail(source, 0, "header shorter than 24 bytes");
  if (!DecodeContainerHeader(head, header_)) return Fail(source, 0, "not a container file (wrong magic)");
  state_ = StateOpened | (header_.reversed ? StateReversedOrder : StateNormalOrder);
  try {
    // The subtraction cannot wrap: the header was read in full, so the size is at least 24.
    if (!ReadChunks(source, source.Size() - ContainerHeaderSize, *root_)) return 0;
  } catch (const std::bad_alloc&) {
    source.NoteFailure(source.Offset(), "out of memory");
    return Fail(StatusNoMemory);
  }
  state_ |= StateLoaded;
  return 1;
}

int Container::Save() {
  header_.SetTime(LocalTimeNow());
  header_.reversed = false;
  std::vector<uint8_t> bytes;
  // Built in memory first, so a chunk too large to write fails before the old file is truncated.
  // Stray bytes are left out.
  if (!SerializeContainer(header_, *root_, false, bytes)) return 0;
  return WriteBytesToFile(path_, bytes);
}

void Container::Close() {
  if ((state_ & StateSaveOnClose) != 0) Save();
  // An empty root replaces the tree, so Root() stays valid after closing.
  root_ = std::make_unique<ChunkNode>(BlankChunkId, true);
  // With the save flag cleared, a second Close does not write the empty tree over the file.
  state_ = 0;
}

void Container::SetSaveOnClose(bool on) {
  state_ = on ? state_ | StateSaveOnClose : state_ & ~StateSaveOnClose;
}

}  // namespace snv
