#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/framework/Catalogue.h"

namespace snv {
class ChunkNode;
}

// Typed payloads in the font text. A compiler turns a source text into a
// leaf's bytes and, where it can, bytes back into source text. Each one is
// registered once, with the places (leaf id inside component id) where a
// dump shows its form:
//
//   DATA rules <<END        the source inline
//   ...
//   END
//   DATA rules file "x.txt" the source from a file next to the text form
//
// A dump uses a compiler only when compiling its source gives back the very
// bytes of the leaf; otherwise the leaf is shown in hex.

namespace snvfont {

// A fault in a source text; line counts from 1 (0 when unknown).
class CompileError : public std::runtime_error {
 public:
  CompileError(int line, const std::string& message) : std::runtime_error(message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

struct LeafContext {
  snv::ChunkId leaf;       // e.g. "DATA"
  snv::ChunkId component;  // the chunk holding the leaf, e.g. "TXFX"
};

struct PayloadCompiler {
  std::string name;  // the keyword of the text form: a lowercase word
  std::vector<LeafContext> contexts;
  // Source text to payload bytes; throws CompileError.
  std::function<std::vector<uint8_t>(const std::string& source)> compile;
  // Payload bytes to source text; nullopt when the bytes are not of this kind.
  std::function<std::optional<std::string>(const std::vector<uint8_t>& payload)> decompile;
};

// A source for several leaves that follow one another in a component, in
// the order of `leaves` (the parser's lexicon is five subchunks):
//
//   PARS {
//     lexicon <<END           the leaves' source inline, or
//     ...
//     END
//     lexicon file "x.txt"    from a file next to the text form
//   }
//
// A dump uses it where those leaves stand in that order and compiling its
// source gives back their very bytes.
struct ChunkGroupCompiler {
  std::string name;
  snv::ChunkId component;
  std::vector<snv::ChunkId> leaves;
  // Source text to the leaves' bytes, one per id; throws CompileError.
  std::function<std::vector<std::vector<uint8_t>>(const std::string& source)> compile;
  // The source of the leaves from child `first` of the component on; it may
  // read the component's other children. nullopt when they are not of this kind.
  std::function<std::optional<std::string>(const snv::ChunkNode& component, size_t first)> decompile;
};

// The compilers known to the tool: the built-in table, then any registered
// at run time.
const std::vector<PayloadCompiler>& PayloadCompilers();
void RegisterPayloadCompiler(PayloadCompiler compiler);
const PayloadCompiler* FindPayloadCompiler(const std::string& name);
const PayloadCompiler* PayloadCompilerFor(snv::ChunkId leaf, snv::ChunkId component);
const std::vector<ChunkGroupCompiler>& ChunkGroupCompilers();
const ChunkGroupCompiler* FindChunkGroupCompiler(const std::string& name);

}  // namespace snvfont
