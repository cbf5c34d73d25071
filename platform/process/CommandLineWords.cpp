/*
 * Cuts an argument text into words in one pass and puts quotes around a word that needs them.
 */
#include "platform/process/CommandLineWords.h"

namespace platform {

std::vector<std::string> CommandLineWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // A quote by itself starts a word, so the text a "b c" "" gives three words: a, b c and an
      // empty one.
      inWord = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string QuotedWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t") == std::string::npos) return word;
  return "\"" + word + "\"";
}

}  // namespace platform
