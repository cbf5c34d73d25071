/*
 * Builds input for the parser tests and captures what the parser sends on. A fixture's text is
 * compiled into a container, whose PARS chunk ParserChain loads; Sentence writes a unit stream,
 * Run pushes it through the parser, the sink copies the output and ReadUnits splits that copy into
 * units. Text references point to strings owned by the Sentence, so it must live until the run is
 * over. Load comes before Run when words are to be analysed, as a parser without a component
 * passes its input on unchanged.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/fonts/ChunkNode.h"
#include "engine/fonts/Container.h"
#include "engine/framework/Base.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/ParserBase.h"
#include "tools/snvfont/FontText.h"
#include "tools/snvfont/OutputFile.h"

// The parser between nothing and a module that keeps what it sends, loaded
// from the hand-written parser fonts of tests/fixtures.

namespace snv::test {

// SONVEL_FIXTURES is a macro the build has to define as the fixtures' directory.
inline std::string FixturePath(const std::string& name) { return std::string(SONVEL_FIXTURES) + "/" + name; }

// A fixture's text form built into a container.
inline std::unique_ptr<Container> LoadFixture(const std::string& name, const std::string& replace = "",
                                              const std::string& with = "") {
  snvfont::BuildInput input;
  input.text = *snvfont::ReadWholeFile(FixturePath(name));
  if (!replace.empty()) {
    // Only the first occurrence is replaced. When the text is not found the fixture is built
    // unaltered and nothing is reported, so a test that relies on an edit has to notice by its own
    // expectations.
    const size_t at = input.text.find(replace);
    if (at != std::string::npos) input.text.replace(at, replace.size(), with);
  }
  input.sourceName = name;
  input.baseDirectory = SONVEL_FIXTURES;
  const std::vector<uint8_t> bytes = snvfont::BuildFontText(input);
  auto container = std::make_unique<Container>();
  container->LoadBytes(bytes.data(), bytes.size());
  return container;
}

// Looks at the root's direct children only and returns the first with this id, or null.
inline ChunkNode* FindChunk(Container& container, ChunkId id) {
  for (size_t i = 0; i < container.Root().ChildCount(); ++i)
    if (container.Root().Child(i)->Id() == id) return container.Root().Child(i);
  return nullptr;
}

// Keeps a copy of every stream it is given.
class UnitSink : public Base {
 public:
  explicit UnitSink(Base* prev) : Base(prev) {}
  int Process(const uint8_t* units, uint32_t length) override {
    // Copied because the caller's buffer need not outlast the call. Each Process call adds one
    // entry.
    received.emplace_back(units, units + length);
    return 1;
  }
  std::vector<std::vector<uint8_t>> received;
};

// Entry i of payloads belongs to entry i of records. The records' own payload pointers lead into
// the stream that was read and die with it, so values are taken from the copies.
struct OutUnit {
  std::vector<Record> records;
  std::vector<std::vector<uint8_t>> payloads;  // the records' payloads, kept
  std::vector<uint8_t> data;

  bool Has(uint32_t kind) const {
    for (const Record& r : records)
      if (r.kind == kind) return true;
    return false;
  }
  // Reads the first record of the kind that has at least four bytes, lowest byte first: 2C 01 00
  // 00 gives 0x2C + 0x100 = 300. A result of 0 can also mean that there is no such record; Has
  // tells the two apart.
  uint32_t U32(uint32_t kind) const {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].kind == kind && payloads[i].size() >= 4)
        return uint32_t{payloads[i][0]} | uint32_t{payloads[i][1]} << 8 | uint32_t{payloads[i][2]} << 16 |
               uint32_t{payloads[i][3]} << 24;
    return 0;
  }
  // Keeps stream order and repeats, so comparing the result also checks the order of the records.
  std::vector<uint32_t> Kinds() const {
    std::vector<uint32_t> kinds;
    for (const Record& r : records) kinds.push_back(r.kind);
    return kinds;
  }
  std::string Phonemes() const { return PhonemeItemsText(data.data(), data.size()); }
};

inline std::vector<OutUnit> ReadUnits(const std::vector<uint8_t>& stream) {
  std::vector<OutUnit> units;
  for (UnitReader reader(stream.data(), stream.size()); !reader.Empty(); reader.NextUnit()) {
    OutUnit unit;
    Record r;
    for (bool more = reader.FirstRecord(r); more; more = reader.NextRecord(r)) {
      unit.records.push_back(r);
      unit.payloads.emplace_back(r.payload, r.payload + r.size);
    }
    // Empty for a unit that has records only.
    unit.data.assign(reader.Data(), reader.Data() + reader.DataLength());
    units.push_back(std::move(unit));
  }
  return units;
}

// One sentence as the preparser sends it: a unit per word with its text
// reference, and units of records only.
class Sentence {
 public:
  Sentence& Word(const std::string& text) {
    // Stored first, because the reference written below must point to the kept string and not to
    // the caller's argument.
    texts_.push_back(text);
    UnitWriter unit;
    rec::AddOffsetLength(unit, rec::MsgWord, 0, static_cast<int32_t>(text.size()));
    AppendTextReference(unit, texts_.back().c_str(), static_cast<uint32_t>(texts_.back().size()));
    unit.FlushUnit(stream_);
    return *this;
  }
  Sentence& Words(std::initializer_list<const char*> words) {
    for (const char* w : words) Word(w);
    return *this;
  }
  Sentence& Silence(int32_t milliseconds) {
    UnitWriter unit;
    rec::AddS32(unit, rec::AudioSilence, milliseconds);
    unit.FlushUnit(stream_);
    return *this;
  }
  // Has no text reference: the transcription and part of speech travel in the record alone.
  Sentence& UserWord(const std::string& sampa, const std::string& partOfSpeech) {
    UnitWriter unit;
    rec::AddUserSampa(unit, sampa, partOfSpeech);
    unit.FlushUnit(stream_);
    return *this;
  }
  const uint8_t* Data() const { return stream_.Data(); }
  uint32_t Length() const { return stream_.Length(); }
  std::vector<uint8_t> Bytes() const { return {stream_.Data(), stream_.Data() + stream_.Length()}; }

 private:
  // A deque, because adding at its end leaves earlier strings where they are. In a vector they
  // could move, and the references already written to the stream would point to freed memory.
  std::deque<std::string> texts_;
  Stream stream_;
};

struct ParserChain {
  ParserBase parser{nullptr};
  // Takes the parser's address, so it is declared after the parser and destroyed before it.
  UnitSink sink{&parser};

  int Load(Container& container) { return parser.LoadChunk(FindChunk(container, ParserBase::ChunkIdPARS)); }

  // Returns the units of the last stream sent during this call, or none if nothing was sent. After
  // a run on a temporary Sentence, a unit's text reference may be compared by size but no longer
  // followed.
  std::vector<OutUnit> Run(const Sentence& sentence) {
    sink.received.clear();
    parser.Process(sentence.Data(), sentence.Length());
    return sink.received.empty() ? std::vector<OutUnit>() : ReadUnits(sink.received.back());
  }

  std::optional<WordReport> Inspect(const std::string& word) {
    WordReport report;
    if (!parser.InspectWord(word.data(), word.size(), report)) return std::nullopt;
    return report;
  }
};

}  // namespace snv::test
