/*
 * Rewrites a sentence's unit stream so that its analysed words carry records and phoneme items. A
 * first pass over the units fills the sentence buffer and notes in unitWords which word each unit
 * became. Choosing analyses and building the hierarchy then work on word indices alone. A second
 * pass over the same units uses unitWords to copy a unit or write it anew. The steps hand their
 * results on through scratch_, so their order is fixed, and the units must stay unchanged and
 * alive until the last one ends.
 */
#include "engine/text/SentenceParser.h"

#include <cstring>

#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Phonemes.h"
#include "engine/framework/Records.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Trace.h"
#include "engine/text/AnalysisChoice.h"
#include "engine/text/FeaturePrograms.h"
#include "engine/text/MarkedCodes.h"

namespace snv {

namespace {

constexpr char PartSeparator = '_';
constexpr char PauseMarker[] = "\\pau\\";

// The hierarchy records in the order they are written, word level first.
constexpr rec::Kind HierarchyKinds[HierarchyRecords] = {rec::PCWORD, rec::PCRP, rec::PCAP, rec::PCIP, rec::PCSentence};

// Copies the first count readings and morph lengths, so the report does not depend on the lookup's
// slots, which the next part's analysis uses again.
AnalysisReport ReportOf(const Analysis& analysis) {
  AnalysisReport report;
  report.score = analysis.score;
  report.category = analysis.category;
  report.readings.assign(analysis.readings.begin(), analysis.readings.begin() + analysis.count);
  report.morphLengths.assign(analysis.morphLengths.begin(), analysis.morphLengths.begin() + analysis.count);
  return report;
}

// On success the result points at the caller's own found. After a null return, found may still
// hold the last record looked at, so test the pointer.
const Record* FindRecord(const uint8_t* info, uint32_t length, uint32_t kind, Record& found) {
  RecordIterator records(info, length);
  for (bool more = records.First(found); more; more = records.Next(found))
    if (found.kind == kind) return &found;
  return nullptr;
}

}  // namespace

void SentenceParser::Run(const uint8_t* units, uint32_t length) {
  scratch_.sentence.Clear();
  AnalyseWords(units, length);
  ChooseAnalyses(component_.data, scratch_.sentence);
  BuildHierarchy();
  EmitUnits(units, length);
}

void SentenceParser::Inspect(const char* text, size_t length, WordReport& report) {
  // A report is reset first, so one used before brings no old parts along. When the word fails,
  // the parts gathered up to then stay in it.
  report = WordReport();
  scratch_.sentence.Clear();
  report.analysed = AnalyseTextWord(0, text, length, &report);
  if (!report.analysed) return;
  ChooseAnalyses(component_.data, scratch_.sentence);
  BuildHierarchy();
  // The sentence was cleared and holds exactly one word, so index 0 is right here and in the lines
  // below.
  report.chosen = scratch_.sentence.Word(0).chosen;
  report.records = scratch_.hierarchy.Records()[0];
  BuildItems(0);
  report.items = scratch_.items;
}

// ---- Step 1: the words ----

void SentenceParser::AnalyseWords(const uint8_t* units, uint32_t length) {
  scratch_.unitWords.clear();
  size_t index = 0;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit(), ++index) {
    // The count before the analysis is the index the new word will get, since AddWord appends.
    const size_t words = scratch_.sentence.WordCount();
    bool analysed = false;
    Record userSampa;
    if (IsTextReference(unit.DataLength())) {
      const TextReference ref = ReadTextReference(unit.Data(), 0);
      if (ref.text != nullptr) analysed = AnalyseTextWord(index, ref.text, ref.length, nullptr);
    } else if (unit.DataLength() == 0 && FindRecord(unit.Info(), unit.InfoLength(), rec::UserSampa, userSampa)) {
      analysed = AnalyseUserWord(index, userSampa);
    }
    // One entry is pushed for every unit, word or not, which keeps unitWords parallel to the
    // units: word, pause, word gives 0, -1, 1.
    scratch_.unitWords.push_back(analysed ? static_cast<long>(words) : -1);
  }
}

// The parts before the last "_" give prefix items from their best analysis;
// the last part's analyses are the word's.
bool SentenceParser::AnalyseTextWord(size_t unit, const char* text, size_t length, WordReport* report) {
  LexiconLookup& lookup = component_.lookup;
  scratch_.prefix.clear();
  // For "ab_cd" the first round has start 0 and end 2 and adds the items of "ab"; the second has
  // start 3 and end 5, the full length, so the analyses of "cd" become the word's. A text ending
  // in "_" has an empty last part, which is looked up like the others.
  for (size_t start = 0;;) {
    const void* found = std::memchr(text + start, PartSeparator, length - start);
    const size_t end = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - text) : length;
    const size_t analyses = lookup.Analyse(reinterpret_cast<const uint8_t*>(text + start), end - start);
    if (report != nullptr) {
      PartReport part;
      part.text.assign(text + start, end - start);
      for (size_t i = 0; i < analyses; ++i) part.analyses.push_back(ReportOf(lookup.Slots().Ranked(i)));
      report->parts.push_back(std::move(part));
    }
    if (end == length) {
      // Failure is decided by the last part alone: an earlier part without analyses just adds no
      // items. Nothing has been added to the sentence yet, so returning here leaves it unchanged.
      if (analyses == 0) return false;
      scratch_.sentence.AddWord(unit, false, text, length);
      AddAnalyses();
      return true;
    }
    if (analyses > 0) {
      const Analysis& best = lookup.Slots().Ranked(0);
      // Built without a prefix and into a separate buffer, so that the parts' items can be strung
      // together in scratch_.prefix in text order.
      component_.phonemes.Build(nullptr, 0, best.readings.data(), best.count, scratch_.partItems);
      scratch_.prefix.insert(scratch_.prefix.end(), scratch_.partItems.begin(), scratch_.partItems.end());
    }
    start = end + 1;
  }
}

// The transcription gives the prefix items; the part of speech, looked up
// as "\$POS\" (or else "\pau\"), the analyses. A user word stays a word
// when neither is in the lexicon: the user's transcription is not lost.
bool SentenceParser::AnalyseUserWord(size_t unit, const Record& userSampa) {
  rec::Sampa sampa;
  rec::ReadUserSampa(userSampa, sampa);
  scratch_.prefix.clear();
  if (std::optional<std::vector<uint16_t>> items = SampaTextToItems(sampa.sampa)) {
    scratch_.prefix = std::move(*items);
    // The transcription begins the word.
    if (!scratch_.prefix.empty() && (scratch_.prefix.front() & phoneme_item::BoundaryMask) == 0)
      scratch_.prefix.front() |= phoneme_item::BoundaryWord;
  } else {
    Trace(TraceModules, TraceLevelDecisions, "", "ParserBase: the transcription \"%s\" is not SAMPA\n",
          sampa.sampa.c_str());
  }
  scratch_.marker = "\\$" + sampa.partOfSpeech + "\\";
  LexiconLookup& lookup = component_.lookup;
  const auto* marker = reinterpret_cast<const uint8_t*>(scratch_.marker.data());
  // The second lookup runs when the first finds nothing, and AddAnalyses below takes whatever the
  // slots hold after it. The length leaves out the marker's closing NUL.
  if (lookup.Analyse(marker, scratch_.marker.size()) == 0)
    lookup.Analyse(reinterpret_cast<const uint8_t*>(PauseMarker), sizeof PauseMarker - 1);
  const auto* transcription = reinterpret_cast<const char*>(userSampa.payload);
  // The payload may lack a NUL, so the record's size bounds the length. AddWord keeps the pointer
  // and not a copy, so the payload must stay valid until TraceWord has used it.
  scratch_.sentence.AddWord(unit, true, transcription, strnlen(transcription, userSampa.size));
  AddAnalyses();
  return true;
}

// Needs a word added just before and the slots of that word's own lookup. Analyses are stored in
// rank order, so index 0 is the best one.
void SentenceParser::AddAnalyses() {
  SentenceBuffer& sentence = scratch_.sentence;
  sentence.AddPrefixItems(scratch_.prefix.data(), scratch_.prefix.size());
  const AnalysisSlots& slots = component_.lookup.Slots();
  for (size_t i = 0; i < slots.Count(); ++i) sentence.AddAnalysis(slots.Ranked(i));
}

// ---- Step 3: the hierarchy ----

void SentenceParser::BuildHierarchy() {
  const SentenceBuffer& sentence = scratch_.sentence;
  const FeatureProgram& program = component_.data.Code().category;
  const size_t features = std::min(program.steps.size(), MaxProgramSteps);
  // A flat table with one row per word: with 3 features, word 2 has entries 6 to 8. The same width
  // goes to Build below, so both sides agree on where a row begins.
  scratch_.wordFeatures.assign(sentence.WordCount() * features, 0);
  StepValues values{};
  for (size_t w = 0; w < sentence.WordCount(); ++w) {
    const SentenceWord& word = sentence.Word(w);
    // A user word may have no analysis. It still gets a row, computed from no readings, so that
    // rows and word indices stay in step.
    const bool any = word.analysisCount > 0;
    const StoredAnalysis* chosen = any ? &sentence.AnalysisOf(word, word.chosen) : nullptr;
    component_.lookup.WordFeatures(any ? sentence.Readings(*chosen) : nullptr, any ? chosen->readingCount : 0, values);
    std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(features),
              scratch_.wordFeatures.begin() + static_cast<std::ptrdiff_t>(w * features));
  }
  scratch_.hierarchy.Build(component_.data.Code(), scratch_.wordFeatures.data(), sentence.WordCount(), features,
                           OutputPositionsOf(program));
}

// ---- Step 4: the units again ----

void SentenceParser::EmitUnits(const uint8_t* units, uint32_t length) {
  scratch_.output.Rewind();
  size_t index = 0;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit(), ++index) {
    // A unit beyond the end of the table counts as no word and is copied as it stands.
    const long word = index < scratch_.unitWords.size() ? scratch_.unitWords[index] : -1;
    if (word < 0)
      scratch_.output.Write(unit.UnitStart(), static_cast<uint32_t>(unit.UnitSize()));
    else
      EmitWord(unit, static_cast<size_t>(word));
  }
}

// A word: its own records, the hierarchy records, its phoneme items. What
// cannot be written for want of memory is left out.
void SentenceParser::EmitWord(const UnitReader& unit, size_t word) {
  UnitWriter& writer = scratch_.writer;
  // The writer is shared by all words, so anything left in it would end up in this unit.
  writer.Discard();
  RecordIterator records(unit.Info(), unit.InfoLength());
  Record r;
  for (bool more = records.First(r); more; more = records.Next(r)) writer.AddRecord(r.kind, r.payload, r.size);
  // Indexed by word, not by unit; a level that is not present writes no record at all.
  const WordRecords& hierarchy = scratch_.hierarchy.Records()[word];
  for (size_t level = 0; level < HierarchyRecords; ++level)
    if (hierarchy.present[level]) rec::AddU32(writer, HierarchyKinds[level], hierarchy.values[level]);
  // Must come before TraceWord and AppendPhonemeItems, which both read scratch_.items.
  BuildItems(word);
  TraceWord(word);
  AppendPhonemeItems(writer, scratch_.items.data(), scratch_.items.size());
  if (!writer.FlushUnit(scratch_.output)) writer.Discard();
}

// Prefix items go in front of the chosen analysis's readings. A word without analyses passes null
// and 0 and so gets its items from the prefix alone.
void SentenceParser::BuildItems(size_t w) {
  const SentenceBuffer& sentence = scratch_.sentence;
  const SentenceWord& word = sentence.Word(w);
  const uint32_t* readings = nullptr;
  size_t count = 0;
  if (word.analysisCount > 0) {
    const StoredAnalysis& chosen = sentence.AnalysisOf(word, word.chosen);
    readings = sentence.Readings(chosen);
    count = chosen.readingCount;
  }
  component_.phonemes.Build(sentence.Prefix(word), word.prefixCount, readings, count, scratch_.items);
}

void SentenceParser::TraceWord(size_t w) const {
  if (!TraceOn()) return;
  const SentenceWord& word = scratch_.sentence.Word(w);
  std::string line;
  char hex[8];
  for (uint16_t item : scratch_.items) {
    // A blank, four hex digits and the NUL take 6 of the 8 bytes, and a 16-bit item cannot need
    // more digits.
    std::snprintf(hex, sizeof hex, " %04x", item);
    line += hex;
  }
  // The text is a slice without a NUL of its own, hence the explicit length.
  Trace(TraceModules, TraceLevelInternals, "", "ParserBase %s \"%.*s\":%s\n", word.userWord ? "user word" : "word",
        static_cast<int>(word.textLength), word.text, line.c_str());
}

}  // namespace snv
