#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/prosody/ModelObject.h"
#include "tools/snvfont/PayloadCompiler.h"

// What the source forms of the voice models share: reading lines and
// numbers, and going through a model's own reader and writer, so that a
// text form makes exactly the bytes the engine would store.

namespace snvfont {

// The lines of a source; a CR before a line end is dropped.
std::vector<std::string_view> SourceLines(const std::string& source);
std::string_view Trim(std::string_view text);
// The parts between blanks (and `separator`, when given), empty ones left out.
std::vector<std::string_view> SplitBlanks(std::string_view text, char separator = ' ');
std::string WithoutBlanks(std::string_view text);

// A decimal or "0x" hexadecimal integer with an optional "-"; nothing when
// the text is anything else or does not fit in 64 bits.
std::optional<int64_t> ParseInteger(std::string_view text);
// Whether the text starts like a number (a digit, or "-" and a digit).
bool LooksNumeric(std::string_view text);

// A model object of the engine, destroyed as the engine destroys them.
template <class Model>
class ModelHolder {
 public:
  ModelHolder() : model_(new Model()) {}
  ~ModelHolder() { model_->Destroy(); }
  ModelHolder(const ModelHolder&) = delete;
  ModelHolder& operator=(const ModelHolder&) = delete;
  Model* operator->() { return model_; }
  Model& operator*() { return *model_; }

 private:
  Model* model_;
};

// The leaves the model's Store writes; throws CompileError when it fails.
std::vector<LeafBytes> StoredLeaves(snv::CMSegObject& model);
// Loads the model from a chunk holding these leaves; false when it refuses them.
bool LoadFromLeaves(snv::CMSegObject& model, const std::vector<LeafBytes>& leaves);

}  // namespace snvfont
