#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Container.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/ParserBase.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/OutputFile.h"

// What both parser fuzz targets share: the hand-written parser font of the
// tests, a module after the parser that reads everything it sends, and a
// sentence of word units.

namespace fuzz {

// Built from its text form once; a fresh tree for every call.
inline std::unique_ptr<snv::Container> ParserFixtureFont() {
  static const std::vector<uint8_t> bytes = [] {
    snvfont::BuildInput input;
    input.text = snvfont::ReadWholeFile(std::string(SONVEL_FIXTURES) + "/parser-font.txt").value_or("");
    input.sourceName = "parser-font.txt";
    input.baseDirectory = SONVEL_FIXTURES;
    return snvfont::BuildFontText(input);
  }();
  auto container = std::make_unique<snv::Container>();
  if (!container->LoadBytes(bytes.data(), bytes.size())) std::abort();
  return container;
}

inline snv::ChunkNode* ParserChunk(snv::Container& container) {
  for (size_t i = 0; i < container.Root().ChildCount(); ++i)
    if (container.Root().Child(i)->Id() == snv::pars::ChunkIdPARS) return container.Root().Child(i);
  std::abort();
}

// Reads every byte the parser sends: records, phoneme items, the texts of
// words passed on.
class Reader : public snv::Base {
 public:
  explicit Reader(snv::Base* prev) : Base(prev) {}
  int Process(const uint8_t* units, uint32_t length) override {
    for (snv::UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
      snv::Record r;
      for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r))
        for (uint32_t i = 0; i < r.size; ++i) sum += r.payload[i];
      if (snv::IsTextReference(unit.DataLength())) {
        const snv::TextReference word = snv::ReadTextReference(unit.Data(), 0);
        for (uint32_t i = 0; i < word.length; ++i) sum += static_cast<uint8_t>(word.text[i]);
      } else {
        if (unit.DataLength() % 2 != 0) std::abort();
        for (uint32_t i = 0; i < unit.DataLength(); ++i) sum += unit.Data()[i];
      }
    }
    return 1;
  }
  unsigned sum = 0;
};

// Words at blanks and line ends; a word "~SAMPA;POS" is a user word.
class Sentence {
 public:
  explicit Sentence(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of(" \n", start);
      if (end == std::string::npos) end = text.size();
      if (end > start) Add(text.substr(start, end - start));
      start = end + 1;
    }
  }
  const std::deque<std::string>& Words() const { return words_; }
  const uint8_t* Data() const { return stream_.Data(); }
  uint32_t Length() const { return stream_.Length(); }

 private:
  void Add(const std::string& word) {
    snv::UnitWriter unit;
    if (word[0] == '~') {
      const size_t semicolon = word.find(';');
      snv::rec::AddUserSampa(unit, word.substr(1, semicolon == std::string::npos ? std::string::npos : semicolon - 1),
                             semicolon == std::string::npos ? "" : word.substr(semicolon + 1));
    } else {
      words_.push_back(word);
      snv::rec::AddOffsetLength(unit, snv::rec::MsgWord, 0, static_cast<int32_t>(word.size()));
      snv::AppendTextReference(unit, words_.back().c_str(), static_cast<uint32_t>(words_.back().size()));
    }
    unit.FlushUnit(stream_);
  }

  std::deque<std::string> words_;
  snv::Stream stream_;
};

// Everything the parser answers about the words.
inline void Exercise(snv::ParserBase& parser, const Sentence& sentence) {
  parser.Process(sentence.Data(), sentence.Length());
  for (const std::string& word : sentence.Words()) {
    snv::WordReport report;
    parser.InspectWord(word.data(), word.size(), report);
    uint32_t score = 0;
    int length = 0;
    parser.AnalyseWord(word.data(), static_cast<int>(word.size()), &score, &length);
    if (length > static_cast<int>(word.size())) std::abort();
    parser.CompareNoCase(word.c_str(), "haus");
    for (char c : word) parser.IsAlpha(static_cast<uint8_t>(c));
  }
}

}  // namespace fuzz
