/*
 * Loads the first PARS chunk of a font into a parser and prints, for each word of the command
 * line, how the parser analyses it. RunLookup opens the container, loads the chunk and then
 * handles the words in turn: the word is converted to code page 1252, the parser fills a report,
 * and PrintWord writes it out part by part. Readings are resolved through the lexicon of the
 * loaded component, so the chunk has to load before anything can be printed. Errors are thrown,
 * and words printed before a failing one stay printed.
 */
#include "tools/snvfont/LookupCommand.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "engine/fonts/Container.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Status.h"
#include "engine/text/ParserBase.h"
#include "tools/snvfont/Commands.h"
#include "tools/snvfont/ParserSourceText.h"
#include "tools/snvfont/RuleCharset.h"

namespace snvfont {

namespace {

// Indexed like the present and values arrays of a report's records, so the order here decides
// which name a value gets.
constexpr const char* RecordNames[snv::HierarchyRecords] = {"PCWORD", "PCRP", "PCAP", "PCIP", "PCSentence"};
// Letter i stands for bit i of PlaceBits; ReadingText walks both in step, so they must keep the
// same order and length.
constexpr const char PlaceLetters[] = "wfml";
constexpr uint32_t PlaceBits[] = {snv::pars::ReadingWhole, snv::pars::ReadingFirst, snv::pars::ReadingMiddle,
                                  snv::pars::ReadingLast};

std::string Hex32(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// An index the lexicon doesn't know yields a placeholder text instead of an error, so the rest of
// the analysis still prints.
std::string ReadingText(const snv::LexiconView& lexicon, uint32_t index) {
  snv::LexiconReading reading;
  if (!lexicon.Reading(index, reading)) return "reading " + std::to_string(index) + " (beyond DATA)";
  std::string places;
  for (size_t i = 0; i < 4; ++i)
    if (reading.Allows(PlaceBits[i])) places += PlaceLetters[i];
  const snv::ByteSpan record = lexicon.Record(reading.Cell());
  const snv::ByteSpan phon = lexicon.Pronunciation(reading);
  return "reading " + std::to_string(index) + " " + (places.empty() ? "-" : places) + " " +
         (record.data != nullptr ? HexText({reinterpret_cast<const char*>(record.data), record.size}) : "(no record)") +
         " " + PhonemeText({reinterpret_cast<const char*>(phon.data), phon.size});
}

// `chosen`: the analysis the word uses, marked with `mark`; -1 for none.
void PrintAnalyses(const snv::PartReport& part, const snv::LexiconView& lexicon, long chosen, const char* mark,
                   std::ostream& out) {
  if (part.analyses.empty()) {
    out << "  no analysis\n";
    return;
  }
  for (size_t a = 0; a < part.analyses.size(); ++a) {
    const snv::AnalysisReport& analysis = part.analyses[a];
    // Analyses are numbered from 1 in the output, while chosen counts from 0. The score is split
    // into its upper part and its low 16 bits: 0x00020005 prints as 2/5.
    out << "  analysis " << a + 1 << (static_cast<long>(a) == chosen ? mark : "") << ": score "
        << (analysis.score >> 16) << "/" << (analysis.score & 0xFFFF) << ", category " << Hex32(analysis.category)
        << "\n";
    // The morph lengths run parallel to the readings and cut the part's text from left to right:
    // lengths 3 and 2 give letters 0-2 and then 3-4.
    size_t at = 0;
    for (size_t m = 0; m < analysis.readings.size(); ++m) {
      const std::string letters = part.text.substr(at, analysis.morphLengths[m]);
      at += analysis.morphLengths[m];
      out << "    " << LettersText(letters) << "  " << ReadingText(lexicon, analysis.readings[m]) << "\n";
    }
  }
}

void PrintWord(const std::string& word, const snv::WordReport& report, const snv::LexiconView& lexicon,
               std::ostream& out) {
  out << LettersText(word) << "\n";
  for (size_t p = 0; p < report.parts.size(); ++p) {
    const bool last = p + 1 == report.parts.size();
    if (report.parts.size() > 1) out << " part \"" << LettersText(report.parts[p].text) << "\"\n";
    // A part before the last gives the word its best analysis.
    if (!last)
      PrintAnalyses(report.parts[p], lexicon, 0, " (used)", out);
    else
      PrintAnalyses(report.parts[p], lexicon, report.analysed ? static_cast<long>(report.chosen) : -1, " (chosen)", out);
  }
  // Without an analysis there is no chosen entry, and the records and phonemes below are left out.
  if (!report.analysed) {
    out << "  passes on as text\n";
    return;
  }
  std::string records;
  for (size_t r = 0; r < snv::HierarchyRecords; ++r)
    if (report.records.present[r]) records += std::string(" ") + RecordNames[r] + " " + Hex32(report.records.values[r]);
  if (!records.empty()) out << "  records" << records << "\n";
  // The length is passed in bytes, two for each item, so 3 items make 6.
  const std::string phonemes = snv::PhonemeItemsText(reinterpret_cast<const uint8_t*>(report.items.data()),
                                                      report.items.size() * 2);
  out << "  phonemes " << Cp1252ToSource(phonemes) << "\n";
}

// Looks at the direct children of the root only and returns null when none of them is a PARS
// chunk.
snv::ChunkNode* FirstParserChunk(snv::Container& container) {
  snv::ChunkNode& root = container.Root();
  for (size_t i = 0; i < root.ChildCount(); ++i)
    if (snv::ChunkNode* chunk = root.Child(i); chunk != nullptr && chunk->Id() == snv::pars::ChunkIdPARS) return chunk;
  return nullptr;
}

}  // namespace

int RunLookup(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("no font file");
  if (args.size() < 2) throw UsageError("no word to look up");
  std::unique_ptr<snv::Container> container = LoadContainerOrThrow(args[0]);
  snv::ChunkNode* chunk = FirstParserChunk(*container);
  if (chunk == nullptr) throw std::runtime_error(args[0] + ": holds no PARS component");
  snv::ParserBase parser(nullptr);
  if (!parser.LoadChunk(chunk))
    throw std::runtime_error(args[0] + ": the PARS component does not load (a subchunk is missing, or FORM is not format 2)");
  // Current is read only after LoadChunk has succeeded; the loop below uses the component for its
  // lexicon and for the fault text.
  const snv::ParserComponent* component = parser.Components().Current();
  for (size_t i = 1; i < args.size(); ++i) {
    std::string error;
    const std::optional<std::string> word = SourceToCp1252(args[i], error);
    if (!word) throw std::runtime_error("'" + args[i] + "': " + error);
    snv::WordReport report;
    if (!parser.InspectWord(word->data(), word->size(), report))
      throw std::runtime_error(args[0] + ": the PARS component " + component->data.Fault() + " and cannot analyse");
    PrintWord(*word, report, component->data.Lexicon(), std::cout);
  }
  return 0;
}

}  // namespace snvfont
