/*
 * Matches the texts given on the command line against a rule source and prints which rule took
 * each one, with its length, flags and output. The source is compiled to rule-text bytes and
 * checked for pattern faults, which go to stderr. The bytes, cut down to a single rule on request,
 * are then compiled into one engine that takes the texts in order. Failures leave as exceptions,
 * while a text without a match is an ordinary result and the command still returns 0.
 */
#include "tools/snvfont/RuleCommand.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "engine/text/RuleEngine.h"
#include "tools/snvfont/Commands.h"
#include "tools/common/InputFile.h"
#include "tools/snvfont/RuleCharset.h"
#include "tools/snvfont/RuleSource.h"

namespace snvfont {

namespace {

// The longest match stays below this, as in the sentence tokenizer.
constexpr int LongestLimit = 65535;

struct RuleArguments {
  std::string file;
  snv::RuleSection section = snv::RuleSection::Axiome1;
  std::optional<bool> longest;
  std::optional<std::string> rule;
  std::vector<std::string> texts;
};

snv::RuleSection SectionNamed(const std::string& name) {
  if (name == "Atome") return snv::RuleSection::Atome;
  if (name == "Axiome_1") return snv::RuleSection::Axiome1;
  if (name == "Axiome_2") return snv::RuleSection::Axiome2;
  throw UsageError("unknown section '" + name + "' (Atome, Axiome_1 or Axiome_2)");
}

// The first word that is not a known option names the file and later ones are texts, so options
// may stand anywhere. The section falls back to Axiome_1, but --longest or --cascade has no
// default and must be given.
RuleArguments ParseRuleArguments(const std::vector<std::string>& args) {
  RuleArguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--section") {
      if (i + 1 >= args.size()) throw UsageError("--section needs a value");
      parsed.section = SectionNamed(args[++i]);
    } else if (arg == "--rule") {
      if (i + 1 >= args.size()) throw UsageError("--rule needs a rule name");
      parsed.rule = args[++i];
    } else if (arg == "--longest" || arg == "--cascade") {
      // Repeating the same option is accepted; only the opposite one is refused.
      if (parsed.longest && *parsed.longest != (arg == "--longest")) throw UsageError("--longest or --cascade, not both");
      parsed.longest = arg == "--longest";
    } else if (parsed.file.empty()) {
      parsed.file = arg;
    } else {
      parsed.texts.push_back(arg);
    }
  }
  if (parsed.file.empty()) throw UsageError("no rule file");
  if (!parsed.longest) throw UsageError("--longest or --cascade is needed");
  if (parsed.texts.empty()) throw UsageError("no text to match");
  return parsed;
}

std::string Cp1252Text(const std::string& argument) {
  std::string error;
  std::optional<std::string> bytes = SourceToCp1252(argument, error);
  if (!bytes) throw std::runtime_error("text '" + argument + "': " + error);
  // The engine gets the subject through c_str(), so a NUL inside it would cut the text short
  // without a word.
  if (bytes->find('\0') != std::string::npos) throw std::runtime_error("text '" + argument + "': a NUL ends the text");
  return *bytes;
}

std::string QuotedOutput(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      // Windows-1252 has one byte per character, so each byte can be converted on its own.
      out += Cp1252ToSource(std::string(1, c));
    }
  }
  return out + "\"";
}

std::string FlagsText(uint8_t flags) {
  char text[40];
  std::snprintf(text, sizeof text, "0x%02X", flags);
  std::string out = text;
  if (flags & snv::MatchWordToken) out += " word";
  if (flags & snv::MatchExpansion) out += " expansion";
  if (flags & snv::MatchTag) out += " tag";
  return out;
}

}  // namespace

int RunRules(const std::vector<std::string>& args) {
  RuleArguments parsed = ParseRuleArguments(args);
  std::string source = tools::ReadInputFile(parsed.file);
  std::vector<uint8_t> bytes;
  std::vector<SourceDiagnostic> faults;
  // Compiling and checking both read the source and can throw CompileError, so both stand in the
  // try that puts the file name and line in front of the message.
  try {
    bytes = CompileRuleSource(source);
    faults = CheckRuleSource(source);
  } catch (const CompileError& error) {
    throw std::runtime_error(parsed.file + ":" + std::to_string(error.Line()) + ": " + error.what());
  }
  // The faults first: they are why a text may not match.
  for (const SourceDiagnostic& fault : faults) {
    std::cerr << "snvfont: warning: " << parsed.file << ":" << fault.line << ":" << fault.column << ": "
              << fault.message << "\n";
  }
  if (parsed.rule) {
    bytes = SingleRuleText(bytes, parsed.section, *parsed.rule);
    if (bytes.empty()) throw std::runtime_error(parsed.file + ": no rule '" + *parsed.rule + "' in that section");
    // SingleRuleText has moved the chosen rule to Axiome_2, so the match must look there whatever
    // --section said; that option has only served to find the rule.
    parsed.section = snv::RuleSection::Axiome2;
  }
  snv::RuleEngine engine;
  if (!engine.Compile(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
    throw std::runtime_error(parsed.file + ": the rule text does not compile");
  }
  // Several texts are matched in turn by one engine: registers carry over.
  for (const std::string& argument : parsed.texts) {
    std::string subject = Cp1252Text(argument);
    int length = *parsed.longest ? engine.MatchLongest(subject.c_str(), parsed.section, LongestLimit)
                                 : engine.MatchCascade(subject.c_str(), parsed.section);
    if (length == 0) {
      std::cout << (faults.empty() ? "no match\n" : "no match (the rule source has faults: see the warnings)\n");
      continue;
    }
    std::cout << "rule " << Cp1252ToSource(engine.MatchName()) << "\n"
              << "length " << length << "\n"
              << "flags " << FlagsText(engine.MatchFlags()) << "\n"
              << "output " << QuotedOutput(engine.Output()) << "\n";
  }
  return 0;
}

}  // namespace snvfont
