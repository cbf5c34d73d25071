#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/Catalogue.h"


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

// A fault a compiler finds in a source that still compiles: the bytes are
// built as written (fonts made elsewhere build back as they are), and the
// author is told; --strict makes these errors.
struct SourceDiagnostic {
  int line;    // from 1
  int column;  // from 1, in characters
  std::string message;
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
  // Optional: the faults of a source that compiles.
  std::function<std::vector<SourceDiagnostic>(const std::string& source)> check = nullptr;
};

// The compilers known to the tool: the built-in table, then any registered
// at run time.
const std::vector<PayloadCompiler>& PayloadCompilers();
void RegisterPayloadCompiler(PayloadCompiler compiler);
const PayloadCompiler* FindPayloadCompiler(const std::string& name);
const PayloadCompiler* PayloadCompilerFor(snv::ChunkId leaf, snv::ChunkId component);

// A compiler of several sibling leaves at once, for payloads whose forms
// refer to each other (a tone program's JUMP entries name places in its
// CODE). Its source stands in the container in place of those leaves:
//
//   TOBI {
//     UUID guid {...}
//     tones <<END
//     ...
//     END
//   }
//
// A dump uses it for a run of leaves whose ids follow the order of `leaves`
// (each at most once), and only when compiling its source gives back the
// very leaves.
struct LeafBytes {
  snv::ChunkId id;
  std::vector<uint8_t> bytes;

  friend bool operator==(const LeafBytes&, const LeafBytes&) = default;
};

struct GroupCompiler {
  std::string name;  // a lowercase word, never of four characters (a chunk id)
  std::vector<snv::ChunkId> components;
  std::vector<snv::ChunkId> leaves;
  // Source text to leaves in order; throws CompileError.
  std::function<std::vector<LeafBytes>(const std::string& source)> compile;
  // Leaves to source text; nullopt when they are not of this kind.
  std::function<std::optional<std::string>(const std::vector<LeafBytes>& leaves)> decompile;
};

const std::vector<GroupCompiler>& GroupCompilers();
const GroupCompiler* FindGroupCompiler(const std::string& name);
const GroupCompiler* GroupCompilerFor(snv::ChunkId component);

// The bytes of a file that a source names (relative to the source);
// nullopt when it cannot be read.
using SourceFileReader = std::function<std::optional<std::string>(const std::string& name)>;

// Typed forms of a whole container chunk, whose source may name files
// beside it (a unit pool's WAV files and mark lists):
//
//   MSEG pool file "voice.pool/pool.txt"   the source from a file
//   MSEG pool <<END ... END                the source inline
//   MSEG pool file "x/pool.txt" {          chunks in braces after the source
//     DURA { ... }                         go to the form as they are
//   }
//
// A dump with side files uses a form only when building its source, files
// and chunks gives back the very bytes of the chunk.
struct ChunkFormDump {
  std::string source;
  std::map<std::string, std::string> files;  // name beside the source -> bytes
  std::unique_ptr<snv::ChunkNode> extra;     // the chunks written in braces
};

struct ChunkForm {
  std::string name;
  std::vector<LeafContext> contexts;  // (container id, the chunk holding it; 0 at the top)
  // Fills the empty container; throws CompileError.
  std::function<void(const std::string& source, const SourceFileReader& files, const snv::ChunkNode& extra,
                     snv::ChunkNode& container)>
      compile;
  // nullopt when the container has no source form.
  std::function<std::optional<ChunkFormDump>(const snv::ChunkNode& container)> decompile;
};

const std::vector<ChunkForm>& ChunkForms();
const ChunkForm* FindChunkForm(const std::string& name);
const ChunkForm* ChunkFormFor(snv::ChunkId container, snv::ChunkId parent);

}  // namespace snvfont
