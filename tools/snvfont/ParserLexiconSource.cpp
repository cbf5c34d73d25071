// The lexicon as text: TREE, TOKE, DATA, PHON and CELL from one morph per
// line.
//   record-size 2                 bytes of a feature record (FORM cell-size)
//   record noun 0102              a named record, used as @noun
//   haus  wfl  wf @noun /h'aUs/  l 0103 /h'aUs/
// A morph line: the letters, where the morph may stand (w a whole word,
// f first, m inside, l last part of a compound; "-" nowhere), then its
// readings, each where it may stand, its feature record and its
// pronunciation.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>

#include "engine/text/ParserLexicon.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/ParserSources.h"

namespace snvfont {

namespace {

using snv::pars::ChunkIdCELL;
using snv::pars::ChunkIdDATA;
using snv::pars::ChunkIdPARS;
using snv::pars::ChunkIdPHON;
using snv::pars::ChunkIdTOKE;
using snv::pars::ChunkIdTREE;

// A letter's position here is the index into EndingBits and PlaceBits, so the three must keep the
// same order.
constexpr char PlaceLetters[] = "wfml";
// Ending flags and the reading's place bits (shifted down) of w, f, m, l.
constexpr uint8_t EndingBits[] = {snv::pars::EndsWord, snv::pars::EndsFirst, snv::pars::EndsInside,
                                  snv::pars::EndsLast};
constexpr uint8_t PlaceBits[] = {snv::pars::ReadingWhole >> 24, snv::pars::ReadingFirst >> 24,
                                 snv::pars::ReadingMiddle >> 24, snv::pars::ReadingLast >> 24};

// The caller picks the table: "wf" gives EndsWord | EndsFirst for a morph's endings, and the
// matching reading bits for a reading. The order of the letters doesn't matter, and a repeated
// letter changes nothing.
uint8_t ParsePlaces(std::string_view token, const uint8_t (&bits)[4], int line) {
  if (token == "-") return 0;
  uint8_t value = 0;
  for (const char c : token) {
    // strchr also finds the terminator, so a zero character would give index 4, one past the end
    // of bits; hence the separate test for it.
    const char* at = std::strchr(PlaceLetters, c);
    if (c == '\0' || at == nullptr)
      throw CompileError(line, "places are letters of 'wfml' or '-', not '" + std::string(token) + "'");
    value |= bits[at - PlaceLetters];
  }
  return value;
}

// Letters come out in the order w, f, m, l, whatever the source had: "lw" returns as "wl".
std::string PlacesText(uint8_t value, const uint8_t (&bits)[4]) {
  std::string text;
  for (size_t i = 0; i < 4; ++i)
    if (value & bits[i]) text += PlaceLetters[i];
  return text.empty() ? "-" : text;
}

// Reads the source in a single pass, gathering morphs, and hands them to the writer at the end.
// The state isn't reset between sources, so each compilation needs its own object.
class LexiconSource {
 public:
  std::vector<LeafBytes> Compile(const std::string& source) {
    for (const SourceLine& line : SourceLines(source)) ReadLine(line);
    if (!recordSizeGiven_) throw CompileError(0, "the lexicon needs a 'record-size' line");
    snv::LexiconBytes bytes;
    std::string error;
    long faulty = -1;
    if (!snv::WriteLexicon(morphs_, recordSize_, bytes, error, faulty))
      throw CompileError(faulty >= 0 ? lines_[static_cast<size_t>(faulty)] : 0, error);
    return {{ChunkIdTREE, bytes.tree}, {ChunkIdTOKE, bytes.toke}, {ChunkIdDATA, bytes.data},
            {ChunkIdPHON, bytes.phon}, {ChunkIdCELL, bytes.cell}};
  }

 private:
  void ReadLine(const SourceLine& line) {
    const std::string_view key = line.tokens[0];
    if (key == "record-size") {
      ExpectTokens(line, 2, "record-size N");
      if (recordSizeGiven_) throw CompileError(line.number, "a second 'record-size' line");
      recordSize_ = ParseNumber(line.tokens[1], 255, line.number, "the record size");
      recordSizeGiven_ = true;
    } else if (key == "record") {
      ExpectTokens(line, 3, "record NAME HEX");
      const std::string name(line.tokens[1]);
      // The record is parsed before the name is entered, so a record may be defined through an
      // earlier one, as in "record b @a", but not through itself.
      if (!named_.emplace(name, ParseRecord(line.tokens[2], line.number)).second)
        throw CompileError(line.number, "the record '" + name + "' is named twice");
    } else {
      ReadMorph(line);
    }
  }

  std::string ParseRecord(std::string_view token, int line) {
    if (!recordSizeGiven_) throw CompileError(line, "'record-size' comes before the records and morphs");
    std::string record;
    if (!token.empty() && token[0] == '@') {
      // Only names from earlier lines are found, because the source is read once from top to
      // bottom.
      auto it = named_.find(std::string(token.substr(1)));
      if (it == named_.end()) throw CompileError(line, "no record is named '" + std::string(token.substr(1)) + "'");
      record = it->second;
    } else {
      record = ParseHex(token, line, "a feature record");
    }
    // With record-size 2, "0102" passes as two bytes and "01" is refused.
    if (record.size() != recordSize_)
      throw CompileError(line, "a feature record has " + std::to_string(recordSize_) + " bytes, not " +
                                   std::to_string(record.size()));
    return record;
  }

  void ReadMorph(const SourceLine& line) {
    // A line has 2 + 3n tokens: eight make two readings, and two make a morph without readings.
    // The test for fewer than two must come first, because the subtraction is unsigned and for one
    // token would wrap to a huge multiple of 3.
    if (line.tokens.size() < 2 || (line.tokens.size() - 2) % 3 != 0)
      throw CompileError(line.number, "expected 'LETTERS PLACES' and then 'PLACES RECORD /PRONUNCIATION/' per reading");
    snv::Morph morph;
    morph.letters = ParseLetters(line.tokens[0], line.number);
    morph.endings = ParsePlaces(line.tokens[1], EndingBits, line.number);
    for (size_t t = 2; t < line.tokens.size(); t += 3) {
      snv::MorphReading reading;
      reading.places = ParsePlaces(line.tokens[t], PlaceBits, line.number);
      reading.record = ParseRecord(line.tokens[t + 1], line.number);
      reading.pronunciation = ParsePhonemes(line.tokens[t + 2], line.number);
      morph.readings.push_back(std::move(reading));
    }
    morphs_.push_back(std::move(morph));
    // Pushed together with the morph, so that index i in lines_ is the line of morphs_[i]; Compile
    // relies on this for its error messages.
    lines_.push_back(line.number);
  }

  uint32_t recordSize_ = 0;
  bool recordSizeGiven_ = false;
  std::unordered_map<std::string, std::string> named_;
  std::vector<snv::Morph> morphs_;
  std::vector<int> lines_;
};

// The span points into the leaf's own bytes, so the leaf must outlive any view made from it and
// stay unchanged meanwhile.
snv::ByteSpan SpanOf(const LeafBytes& leaf) { return {leaf.bytes.data(), leaf.bytes.size()}; }

// The size of a feature record, as the writer lays CELL out: every record
// is used by some reading, and there are at least two.
std::optional<uint32_t> RecordSizeOf(const std::vector<LeafBytes>& run) {
  // The record size is what is being looked for, so this view gets 0 for it and only the TREE and
  // DATA bytes.
  const snv::LexiconView view(SpanOf(run[0]), {}, SpanOf(run[2]), {}, {}, {}, 0);
  uint32_t records = 0;
  for (uint32_t i = 0; i < view.ReadingCount(); ++i) {
    snv::LexiconReading reading;
    view.Reading(i, reading);
    // Records are numbered from 0, so the highest number in use plus one is the count.
    records = std::max(records, reading.Cell() + 1);
  }
  records = std::max<uint32_t>(records, 2);
  const size_t cell = run[4].bytes.size();
  // The count has to divide CELL evenly: if the highest record number is 4, there are 5 records,
  // and 10 bytes of CELL make the size 2. The limit of 255 is the one ReadLine sets for
  // "record-size".
  if (cell == 0 || cell % records != 0 || cell / records > 255) return std::nullopt;
  return static_cast<uint32_t>(cell / records);
}

std::optional<std::string> DecompileLexicon(const std::vector<LeafBytes>& run) {
  const snv::ChunkId order[] = {ChunkIdTREE, ChunkIdTOKE, ChunkIdDATA, ChunkIdPHON, ChunkIdCELL};
  if (run.size() != std::size(order)) return std::nullopt;
  // This check must come before RecordSizeOf, which takes TREE, DATA and CELL by their positions
  // 0, 2 and 4.
  for (size_t i = 0; i < run.size(); ++i)
    if (run[i].id != order[i]) return std::nullopt;
  const std::optional<uint32_t> recordSize = RecordSizeOf(run);
  if (!recordSize) return std::nullopt;
  const snv::LexiconView view(SpanOf(run[0]), SpanOf(run[1]), SpanOf(run[2]), SpanOf(run[3]), SpanOf(run[4]), {},
                              *recordSize);
  const std::optional<std::vector<snv::Morph>> morphs = snv::ReadLexiconMorphs(view);
  if (!morphs) return std::nullopt;
  // The size goes first because ParseRecord refuses any record before it. Records are then written
  // out in hexadecimal at each reading, so names given by "record" lines don't come back.
  std::string out = "record-size " + std::to_string(*recordSize) + "\n";
  for (const snv::Morph& morph : *morphs) {
    out += LettersText(morph.letters) + " " + PlacesText(morph.endings, EndingBits);
    for (const snv::MorphReading& reading : morph.readings)
      out += "  " + PlacesText(reading.places, PlaceBits) + " " + HexText(reading.record) + " " +
             PhonemeText(reading.pronunciation);
    out += "\n";
  }
  out.pop_back();
  return out;
}

}  // namespace

GroupCompiler ParserLexiconCompiler() {
  return {"lexicon",
          {ChunkIdPARS},
          {ChunkIdTREE, ChunkIdTOKE, ChunkIdDATA, ChunkIdPHON, ChunkIdCELL},
          [](const std::string& source) { return LexiconSource().Compile(source); },
          DecompileLexicon};
}

}  // namespace snvfont
