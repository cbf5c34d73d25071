#pragma once

#include <cstdint>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/ByteOrder.h"

// Reading and writing the leaves of model chunks. Building a chunk tree
// allocates; callers of these helpers catch std::bad_alloc at their entry.

namespace snv {

// A bounded reader over a leaf's payload.
inline PayloadReader LeafReader(const ChunkNode& leaf) {
  return PayloadReader(leaf.Data().Data(), leaf.Data().Data() != nullptr ? leaf.Data().Length() : 0);
}

// Appends a leaf holding the bytes; false when the payload cannot be held.
inline bool AddLeaf(ChunkNode& parent, ChunkId id, const std::vector<uint8_t>& bytes) {
  if (bytes.size() > 0xFFFFFFFFu) return false;
  ChunkNode* leaf = parent.AddChild(id);
  leaf->SetLoaded(true);
  return leaf->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

inline ChunkNode& AddContainer(ChunkNode& parent, ChunkId id) { return *parent.AddChild(id, true); }

}  // namespace snv
