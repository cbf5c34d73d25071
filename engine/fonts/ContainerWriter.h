#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/ContainerHeader.h"

// Writing a chunk tree as a container file: the header, then each child of
// the root as id, size and payload. A leaf's size is its data length, a
// container's 0x80000000 plus the sum over its children of their length + 8.

namespace snv {

// Appends the file's bytes to out. With withStray the stray bytes the reader
// kept are written back (a tool's exact copy); without, the tree is written
// clean. 0 (status: value out of range) when a payload does not fit 31 bits.
int SerializeContainer(const ContainerHeader& header, const ChunkNode& root, bool withStray,
                       std::vector<uint8_t>& out);
// Appends one chunk (header and payload).
int SerializeChunk(const ChunkNode& node, bool withStray, std::vector<uint8_t>& out);
// Writes the bytes to the path, replacing it; 0 when it cannot be written.
int WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace snv
