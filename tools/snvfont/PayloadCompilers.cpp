#include "tools/snvfont/PayloadCompiler.h"

#include "tools/snvfont/EffectSource.h"
#include "tools/snvfont/IntonationSource.h"
#include "tools/snvfont/RuleSource.h"

namespace snvfont {

namespace {

// The typed payload compilers of the modules, one line each.
std::vector<PayloadCompiler> BuiltinCompilers() {
  return {
      RuleSourceCompiler(),
      IntonationSourceCompiler(),
      EffectSourceCompiler(),
  };
}

std::vector<PayloadCompiler>& Registry() {
  static std::vector<PayloadCompiler> compilers = BuiltinCompilers();
  return compilers;
}

}  // namespace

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
