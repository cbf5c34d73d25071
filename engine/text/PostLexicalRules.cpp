/*
 * Measures how far a pattern matches at one position and, with that, rewrites a whole string in
 * one pass; neither function keeps state between calls.
 */
#include "engine/text/PostLexicalRules.h"

namespace snv {

long MatchSubstitution(const std::vector<uint8_t>& pattern, std::string_view text, size_t at) {
  if (pattern.empty()) return -1;
  size_t j = at;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const uint8_t byte = pattern[i];
    if (byte == pars::SetOpen) {
      // Without a closing byte the set runs to the end of the pattern. A set takes exactly one
      // byte, so it fails at the end of the text.
      size_t close = i + 1;
      while (close < pattern.size() && pattern[close] != pars::SetClose) ++close;
      bool member = false;
      for (size_t k = i + 1; k < close && j < text.size(); ++k) member = member || static_cast<uint8_t>(text[j]) == pattern[k];
      if (!member) return -1;
      ++j;
      i = close;
    } else if (byte == pars::WordEndMark && j == text.size()) {
      // The end satisfies the mark without moving `j`: a set of a and b followed by the mark,
      // tried on "xb" at 1, returns 1.
      continue;
    } else if (j < text.size() && static_cast<uint8_t>(text[j]) == byte) {
      ++j;
    } else {
      return -1;
    }
  }
  return static_cast<long>(j - at);
}

void ApplySubstitutions(const std::vector<Substitution>& rules, std::string_view text, std::string& out) {
  // `text` must not view `out`, which is emptied before the scan reads.
  out.clear();
  for (size_t at = 0; at < text.size();) {
    bool replaced = false;
    for (const Substitution& rule : rules) {
      const long matched = MatchSubstitution(rule.pattern, text, at);
      // A match that consumes nothing (a lone "#" at the end) would not move the scan.
      if (matched <= 0) continue;
      out.append(reinterpret_cast<const char*>(rule.replacement.data()), rule.replacement.size());
      at += static_cast<size_t>(matched);
      replaced = true;
      break;
    }
    if (!replaced) out += text[at++];
  }
}

}  // namespace snv
