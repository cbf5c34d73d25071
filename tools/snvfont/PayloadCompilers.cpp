#include "tools/snvfont/PayloadCompiler.h"

#include "tools/snvfont/DurationSource.h"
#include "tools/snvfont/EffectSource.h"
#include "tools/snvfont/IntonationSource.h"
#include "tools/snvfont/ParserSources.h"
#include "tools/snvfont/PoolForm.h"
#include "tools/snvfont/RuleSource.h"
#include "tools/snvfont/ToneProgramSource.h"

namespace snvfont {

namespace {

// The typed payload compilers of the modules, one line each.
std::vector<PayloadCompiler> BuiltinCompilers() {
  return {
      RuleSourceCompiler(),
      IntonationSourceCompiler(),
      EffectSourceCompiler(),
      ParserFormCompiler(),
      ParserFeatureCompiler(),
      ParserCodeCompiler(),
      ParserSoundCompiler(),
      ParserTreeCompiler(),
  };
}

// The compilers of leaves that belong together, one line each.
std::vector<GroupCompiler> BuiltinGroupCompilers() {
  return {
      DurationSourceCompiler(),
      ToneProgramCompiler(),
      ParserLexiconCompiler(),
  };
}

// The typed forms of whole chunks, one line each.
std::vector<ChunkForm> BuiltinChunkForms() {
  return {
      PoolChunkForm(),
  };
}

std::vector<PayloadCompiler>& Registry() {
  static std::vector<PayloadCompiler> compilers = BuiltinCompilers();
  return compilers;
}

}  // namespace

const std::vector<GroupCompiler>& GroupCompilers() {
  static const std::vector<GroupCompiler> compilers = BuiltinGroupCompilers();
  return compilers;
}

const GroupCompiler* FindGroupCompiler(const std::string& name) {
  for (const GroupCompiler& compiler : GroupCompilers())
    if (compiler.name == name) return &compiler;
  return nullptr;
}

const GroupCompiler* GroupCompilerFor(snv::ChunkId component) {
  for (const GroupCompiler& compiler : GroupCompilers())
    for (snv::ChunkId id : compiler.components)
      if (id == component) return &compiler;
  return nullptr;
}

const std::vector<PayloadCompiler>& PayloadCompilers() { return Registry(); }

void RegisterPayloadCompiler(PayloadCompiler compiler) { Registry().push_back(std::move(compiler)); }

const PayloadCompiler* FindPayloadCompiler(const std::string& name) {
  for (const PayloadCompiler& compiler : Registry())
    if (compiler.name == name) return &compiler;
  return nullptr;
}

const PayloadCompiler* PayloadCompilerFor(snv::ChunkId leaf, snv::ChunkId component) {
  for (const PayloadCompiler& compiler : Registry())
    for (const LeafContext& context : compiler.contexts)
      if (context.leaf == leaf && context.component == component) return &compiler;
  return nullptr;
}

const std::vector<ChunkForm>& ChunkForms() {
  static const std::vector<ChunkForm> forms = BuiltinChunkForms();
  return forms;
}

const ChunkForm* FindChunkForm(const std::string& name) {
  for (const ChunkForm& form : ChunkForms())
    if (form.name == name) return &form;
  return nullptr;
}

const ChunkForm* ChunkFormFor(snv::ChunkId container, snv::ChunkId parent) {
  for (const ChunkForm& form : ChunkForms())
    for (const LeafContext& context : form.contexts)
      if (context.leaf == container && context.component == parent) return &form;
  return nullptr;
}

}  // namespace snvfont
