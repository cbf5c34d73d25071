#include "tools/snvfont/PayloadCompiler.h"

#include "tools/snvfont/DurationSource.h"
#include "tools/snvfont/IntonationSource.h"
#include "tools/snvfont/RuleSource.h"
#include "tools/snvfont/ToneProgramSource.h"

namespace snvfont {

namespace {

// The typed payload compilers of the modules, one line each.
std::vector<PayloadCompiler> BuiltinCompilers() {
  return {
      RuleSourceCompiler(),
      IntonationSourceCompiler(),
  };
}

// The compilers of leaves that belong together, one line each.
std::vector<GroupCompiler> BuiltinGroupCompilers() {
  return {
      DurationSourceCompiler(),
      ToneProgramCompiler(),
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

}  // namespace snvfont
