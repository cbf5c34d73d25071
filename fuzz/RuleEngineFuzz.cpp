// The rule engine on arbitrary rule texts: up to the first NUL the input is
// the rule text, after it the subject. Besides not crashing or reading
// outside either: a rule text that dumps to a rule source builds back into
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/text/RuleEngine.h"
#include "tools/snvfont/PayloadCompiler.h"
#include "tools/snvfont/RuleSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t nul = input.find('\0');
  std::string text = input.substr(0, nul);
  std::string subject = nul == std::string::npos ? std::string("Am 3. Mai 1990 kam XIV.") : input.substr(nul + 1);
  subject = subject.substr(0, subject.find('\0'));

  snv::RuleEngine engine;
  engine.Compile(text.data(), text.size());
  for (snv::RuleSection section : {snv::RuleSection::Atome, snv::RuleSection::Axiome1, snv::RuleSection::Axiome2}) {
    int longest = engine.MatchLongest(subject.c_str(), section, 65535);
    if (longest < 0 || static_cast<size_t>(longest) > subject.size()) std::abort();
    if (engine.MatchCascade(subject.c_str(), section) < 0) std::abort();
    for (const snv::Rule& rule : engine.Rules(section)) {
      snv::RuleEngine::FirstCharClasses(rule.pattern, [](snv::RuleSection, size_t) -> uint8_t { return 0x7F; });
    }
  }

  std::vector<uint8_t> bytes(text.begin(), text.end());
  std::optional<std::string> source = snvfont::DecompileRuleText(bytes);
  if (!source) return 0;
  try {
    if (snvfont::CompileRuleSource(*source) != bytes) std::abort();
  } catch (const snvfont::CompileError&) {
    // Texts the source form refuses (an unknown section header) stay in hex.
  }
  return 0;
}
