#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The rule engine shared by TextFXBase, PreParserBase and PhonFXBase: it
// compiles a rule text into three lists of rules and matches their patterns
// against a subject text, writing an output text.

namespace snv {

class Base;

enum class RuleSection : int { Atome = 0, Axiome1 = 1, Axiome2 = 2 };

// Match flags.
inline constexpr uint8_t MatchWordToken = 0x01;
inline constexpr uint8_t MatchExpansion = 0x02;
inline constexpr uint8_t MatchTag = 0x04;

// First-character classes of a rule's mask.
inline constexpr uint8_t FirstCharLowerAM = 0x01;
inline constexpr uint8_t FirstCharLowerNZ = 0x02;
inline constexpr uint8_t FirstCharUpperAM = 0x04;
inline constexpr uint8_t FirstCharUpperNZ = 0x08;
inline constexpr uint8_t FirstCharGerman = 0x10;
inline constexpr uint8_t FirstCharDigit = 0x20;
inline constexpr uint8_t FirstCharOther = 0x40;

// The class bit of a subject's first byte.
uint8_t FirstCharClass(uint8_t c);

struct Rule {
  bool enabled = true;
  uint8_t firstCharMask = 0;
  std::string name;
  std::string condition;
  std::string pattern;
};

class RuleEngine {
 public:
  RuleEngine();
  ~RuleEngine();
  RuleEngine(const RuleEngine&) = delete;
  RuleEngine& operator=(const RuleEngine&) = delete;

  // The module whose AnalyseWord and CountAnalyses answer the lexicon
  // operator; without one the operator never matches.
  void SetLexicon(Base* lexicon);
  // Where the current look-ahead text begins (after its leading blanks), for
  // the start anchor; without one the anchor never matches.
  void SetAnchor(const char* lookAheadStart);

  // Builds the three lists from a rule text (lines ended by 0xFF; the text
  // ends at a NUL or at its length). False at an unknown section header; the
  // rules read until then stay.
  bool Compile(const char* text, size_t length);
  const std::vector<Rule>& Rules(RuleSection section) const;

  // The first-character classes a pattern can begin a match with, as far as
  // its text shows; a rule reference contributes what maskOf answers for the
  // rule (0 for none). Font tools use it for masks their authors leave out.
  using MaskLookup = std::function<uint8_t(RuleSection section, size_t index)>;
  static uint8_t FirstCharClasses(const std::string& pattern, const MaskLookup& maskOf);

  // The longest match of any rule of the list at the start of the subject
  // (NUL-terminated), shorter than the limit. Returns the match length.
  int MatchLongest(const char* subject, RuleSection list, int limit);
  // Every rule of the list applied in turn to the previous output. Returns
  // the match length.
  int MatchCascade(const char* subject, RuleSection list);

  const std::string& Output() const;
  int MatchLength() const;
  const std::string& MatchName() const;
  uint8_t MatchFlags() const;
  // The text of register 0-9; registers keep their contents between matches.
  const std::string& Register(int n) const;

 private:
  struct State;
  State* state_;
};

}  // namespace snv
