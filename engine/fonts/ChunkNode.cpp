/*
 * Keeps a tree of chunks whose nodes hold either bytes or child nodes, and searches the children
 * by id. FindChild and FindNextChild share one cursor per node, so a walk over equal ids starts
 * with the first and goes on with the second. Lengths are summed from the tree on demand, not
 * stored.
 */
#include "engine/fonts/ChunkNode.h"

#include <cstring>

namespace snv {

ChunkNode::ChunkNode(ChunkId id, bool container) : id_(id), container_(container) {}

bool ChunkNode::SetData(const void* bytes, uint32_t n) {
  data_.Clear();
  if (n > 0 && (!data_.Reserve(n) || !data_.Write(bytes, n))) {
    data_.Clear();
    return false;
  }
  data_.SetPosition(0);
  return true;
}

ChunkNode* ChunkNode::FindChild(ChunkId id) {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (id == AnyChunkId || children_[i]->Id() == id) {
      cursor_ = i;
      return children_[i].get();
    }
  }
  cursor_ = children_.empty() ? NoCursor : 0;
  return nullptr;
}

ChunkNode* ChunkNode::FindNextChild(ChunkId id) {
  size_t start = cursor_ == NoCursor ? 0 : cursor_ + 1;
  for (size_t i = start; i < children_.size(); ++i) {
    if (id == AnyChunkId || children_[i]->Id() == id) {
      cursor_ = i;
      return children_[i].get();
    }
  }
  return nullptr;
}

ChunkNode* ChunkNode::AddChild(ChunkId id, bool container) {
  return AdoptChild(std::make_unique<ChunkNode>(id, container));
}

ChunkNode* ChunkNode::AdoptChild(std::unique_ptr<ChunkNode> child) {
  // Bytes already in data_ stay but no longer count, because PayloadLength looks only at the
  // children of a container.
  container_ = true;
  children_.push_back(std::move(child));
  return children_.back().get();
}

uint64_t ChunkNode::PayloadLength(bool withStray) const {
  if (!container_) return data_.Length();
  uint64_t sum = withStray ? stray_.size() : 0;
  // The 8 is the child's own id and size field: leaves of 5 and 0 bytes give 13 + 8 = 21.
  for (const auto& child : children_) sum += child->PayloadLength(withStray) + 8;
  return sum;
}

std::string LeafText(const ChunkNode& leaf) {
  const Stream& data = leaf.Data();
  const char* text = reinterpret_cast<const char*>(data.Data());
  if (text == nullptr) return {};
  size_t length = data.Length();
  // The payload need not end in a NUL, so its length bounds the search.
  const void* nul = std::memchr(text, 0, length);
  return std::string(text, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length);
}

}  // namespace snv
