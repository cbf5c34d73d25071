#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/ContainerHeader.h"
#include "engine/fonts/ContainerSource.h"

// An open container file: the header and the tree of chunks of its body.
// The reader trusts no length it reads: every chunk must fit what remains
// of its parent before anything is allocated for it.

namespace snv {

class Container {
 public:
  // State flags.
  static constexpr uint32_t StateOpened = 1;
  static constexpr uint32_t StateNormalOrder = 2;
  static constexpr uint32_t StateReversedOrder = 4;
  static constexpr uint32_t StateLoaded = 8;
  static constexpr uint32_t StateSaveOnClose = 16;

  Container();
  ~Container();
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // Reads the file's header and builds the tree; 0 on any failure (the
  // status says why), after which the container is to be discarded.
  int Load(const std::string& path);
  // The same over bytes in memory.
  int LoadBytes(const uint8_t* bytes, size_t size);
  // Writes the tree to the path with the current local time; 0 when the
  // file cannot be written.
  int Save();
  // Saves when the save flag is set, then frees the tree.
  void Close();

  const std::string& Path() const { return path_; }
  void SetPath(const std::string& path) { path_ = path; }
  const ContainerHeader& Header() const { return header_; }
  ContainerHeader& Header() { return header_; }
  const std::string& Type() const { return header_.type; }
  const std::string& Version() const { return header_.version; }
  CreationTime Time() const { return header_.Time(); }

  // Why the last Load failed and at which byte offset ("" after success).
  struct Failure {
    uint64_t offset = 0;
    std::string what;
  };
  const Failure& LastFailure() const { return failure_; }

  uint32_t State() const { return state_; }
  bool IsLoaded() const { return (state_ & StateLoaded) != 0; }
  bool IsReversed() const { return (state_ & StateReversedOrder) != 0; }
  void SetSaveOnClose(bool on);

  // The node whose children are the chunks of the body.
  ChunkNode& Root() { return *root_; }
  const ChunkNode& Root() const { return *root_; }

 private:
  int Read(ContainerSource& source);
  int ReadAll(ContainerSource& source);

  std::string path_;
  ContainerHeader header_;
  std::unique_ptr<ChunkNode> root_;
  uint32_t state_ = 0;
  Failure failure_;
};

// Containers nest at most this deep; a deeper file is damaged (a real font
// nests three levels) and would otherwise exhaust the stack.
inline constexpr int MaxChunkDepth = 256;

// Reads chunks into parent from a source positioned at the start of a
// payload of `length` bytes. Up to 7 bytes left at the end are skipped and
// kept as the parent's stray bytes. 0 on a damaged or short chunk.
int ReadChunks(ContainerSource& source, uint64_t length, ChunkNode& parent, int depth = 0);

}  // namespace snv
