#pragma once

#include <deque>
#include <string>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/FontWriter.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/PreParserBase.h"
#include "engine/text/RuleEngine.h"

// A PreParserBase between a module that answers voice requests and one that
// records every Send, with a small German tokenizer rule set.

namespace snv::test {

struct RuleLine {
  uint8_t mask;
  const char* name;
  const char* pattern;
};

inline constexpr uint8_t Letters = FirstCharLowerAM | FirstCharLowerNZ | FirstCharUpperAM | FirstCharUpperNZ |
                                   FirstCharGerman;

// [Atome]: 0 lower, 1 upper, 2 letter, 3 digit, 4 any character but "#".
inline const std::vector<RuleLine> TestAtome = {
    {FirstCharLowerAM | FirstCharLowerNZ | FirstCharGerman, "lower", "{'a'..'z'|'\xE4'|'\xF6'|'\xFC'|'\xDF'}"},
    {FirstCharUpperAM | FirstCharUpperNZ | FirstCharGerman, "upper", "{'A'..'Z'|'\xC4'|'\xD6'|'\xDC'}"},
    {Letters, "letter", "{A0|A1}"},
    {FirstCharDigit, "digit", "'0'..'9'"},
    {0x7F, "tagchar", "{' '..'\"'|'$'..'~'|'\x80'..'\xFE'}"},
};

inline const std::vector<RuleLine> TestAxiome1 = {
    {FirstCharUpperAM, "hm", "'Hm' @'~#PAU=100#Hmm'"},
    {Letters, "word", "A2(1..)"},
    {FirstCharDigit, "number", "A3(1..)"},
    {FirstCharOther, "tag", "'#' <A4>(1..) '#'"},
    {FirstCharOther, "punct", "{'.'|','|'!'|'?'|';'|':'|'-'}"},
    {FirstCharOther, "dash", "^'--'"},
};

inline const std::vector<RuleLine> TestAxiome2 = {
    {FirstCharLowerNZ, "usw", "^'usw.' @'und so weiter'"},
    {FirstCharUpperAM, "opening", "\xA7 ^'Also' @'also'"},
};

inline void AddSection(std::string& text, const char* header, const std::vector<RuleLine>& rules) {
  text += header;
  text += '\xFF';
  for (const RuleLine& r : rules) {
    text += static_cast<char>(r.mask);
    text += r.name;
    text += " = ";
    text += r.pattern;
    text += '\xFF';
  }
}

inline std::string TestRuleText() {
  std::string text;
  AddSection(text, "[Atome]", TestAtome);
  AddSection(text, "[Axiome_1]", TestAxiome1);
  AddSection(text, "[Axiome_2]", TestAxiome2);
  return text;
}

inline std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Answers SelectVoiceByName the way MainBase would be asked.
class VoiceDesk : public Base {
 public:
  VoiceDesk() : Base(nullptr) {}
  int Process(const uint8_t* units, uint32_t length) override { return PassThrough(units, length); }
  int SelectVoiceByName(const char* name, int gender, int age, int language) override {
    requests.push_back(std::string(name) + "/" + std::to_string(gender) + "/" + std::to_string(age) + "/" +
                       std::to_string(language));
    return 1;
  }
  std::vector<std::string> requests;
};

// One line per unit: its records as the trace shows them, joined by " | ",
// then the word texts of its DATA in brackets.
inline std::string DescribeUnits(const uint8_t* units, uint32_t length) {
  std::string out;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
    std::string line;
    Record r;
    for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) {
      std::string trace = rec::TraceLine(r);
      if (!trace.empty() && trace.back() == '\n') trace.pop_back();
      if (!line.empty()) line += " | ";
      line += trace;
    }
    if (IsTextReference(unit.DataLength())) {
      TextReference ref = ReadTextReference(unit.Data(), 0);
      line += " [" + std::string(ref.text, ref.length) + "]";
    } else if (unit.DataLength() > 0) {
      line += " DATA(" + std::to_string(unit.DataLength()) + ")";
    }
    out += line + "\n";
  }
  return out;
}

// Keeps a description of every Send it receives.
class SendRecorder : public Base {
 public:
  explicit SendRecorder(Base* prev) : Base(prev) {}
  int Process(const uint8_t* units, uint32_t length) override {
    if (describe) sends.push_back(DescribeUnits(units, length));
    return result;
  }
  std::vector<std::string> sends;
  int result = 1;
  bool describe = true;
};

// Builds an input stream of units as the upstream text modules send them.
class InputBuilder {
 public:
  UnitWriter& Records() { return writer_; }
  InputBuilder& Sentence(int32_t offset) {
    rec::AddOffsetLength(writer_, rec::MsgSentence, offset, 0);
    return *this;
  }
  InputBuilder& Word(int32_t length) {
    rec::AddOffsetLength(writer_, rec::MsgWord, 0, length);
    return *this;
  }
  InputBuilder& Spell() {
    rec::AddU8(writer_, rec::SpellOut, 1);
    return *this;
  }
  // Ends a unit whose DATA references the text.
  InputBuilder& Text(const std::string& text) {
    texts_.push_back(text);
    AppendTextReference(writer_, texts_.back().c_str(), static_cast<uint32_t>(texts_.back().size()));
    writer_.FlushUnit(stream_);
    return *this;
  }
  // Ends a unit without DATA.
  InputBuilder& Bare() {
    writer_.FlushUnit(stream_);
    return *this;
  }
  const uint8_t* Data() const { return stream_.Data(); }
  uint32_t Length() const { return stream_.Length(); }

 private:
  UnitWriter writer_;
  Stream stream_;
  std::deque<std::string> texts_;
};

class PreParserFixture {
 public:
  PreParserFixture() : PreParserFixture(TestRuleText()) {}
  explicit PreParserFixture(const std::string& rules) {
    if (!rules.empty()) {
      FontWriter::AddComponent(body, PreParserBase::ChunkIdPREP, MakeTestUuid(1), "Test", Bytes(rules));
      loaded = preParser.LoadChunk(body.Child(0));
    }
  }

  // Runs one Process call; the sends it made.
  std::vector<std::string> Run(const InputBuilder& input) {
    recorder.sends.clear();
    lastResult = preParser.Process(input.Data(), input.Length());
    return recorder.sends;
  }
  // One text unit that starts at offset 0.
  std::vector<std::string> Run(const std::string& text) {
    InputBuilder input;
    input.Sentence(0).Text(text);
    return Run(input);
  }

  ChunkNode body{BlankChunkId, true};
  VoiceDesk desk;
  PreParserBase preParser{&desk};
  SendRecorder recorder{&preParser};
  int loaded = 0;
  int lastResult = 0;
};

}  // namespace snv::test
