/*
 * Replaces words and other stretches of text on their way down the module chain. Process builds
 * one TextRewriter per call; its Run walks the incoming units, lets Scan cut every text reference
 * into untouched stretches and replacements, and copies other data through. Records wait in the
 * unit being built and leave with whichever unit is flushed next, so the order of flushes decides
 * where they end up. The rules are compiled when the current component changes, while the
 * exception dictionary is asked of the next module on each Process call.
 */
#include "engine/text/TextFXBase.h"

#include <algorithm>
#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/DataDumps.h"
#include "engine/framework/Records.h"
#include "engine/framework/Status.h"
#include "engine/framework/TextReference.h"
#include "engine/framework/Unit.h"
#include "engine/text/ExceptionDictionary.h"
#include "engine/text/RuleSetChunk.h"

namespace snv {

namespace {

// The characters after which a word starts.
constexpr bool IsBlank(uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Sent as the part of speech when a dictionary entry has none.
constexpr char MissingPartOfSpeech[] = "0000";

}  // namespace

// One Process call: the unit being built (it collects the records that
// arrive until the next unit is written) and the units built so far.
class TextRewriter {
 public:
  TextRewriter(TextFXBase& module, const ExceptionDictionary* dictionary)
      : module_(module), dictionary_(dictionary) {}

  int Run(const uint8_t* units, uint32_t length);

 private:
  int TakeRecords(UnitReader& unit);
  int Scan(const TextReference& ref);
  // A replacement at `at` returns the source characters it consumed, 0
  // when there is none, -1 on failure.
  int ReplaceWord(const char* text, uint32_t length, uint32_t at);
  int ReplaceByRules(const std::string& subject, const char* text, uint32_t length, uint32_t at);
  int ClosePending(const char* text, uint32_t end);
  int WriteDictionaryReplacement(const ExceptionDictionary::Entry& entry);
  int WriteRuleReplacement(uint32_t consumed, const std::string& output);
  int CloseWord();
  int FlushUnit();

  TextFXBase& module_;
  // Null when the next module offers no dictionary or an empty one; ReplaceWord then finds
  // nothing.
  const ExceptionDictionary* dictionary_;
  // Not reset by Scan, so a tag opened in one text reference may close in a later one of the same
  // call. A new call starts outside a tag.
  bool insideTag_ = false;
  // Offset in the current text of the first character not yet written. Everything before it has
  // left as a stretch or been consumed by a replacement.
  uint32_t pendingStart_ = 0;
  bool wroteUnit_ = false;
  UnitWriter unit_;
  Stream out_;
};

// Output is sent once, after the last unit, so a step that fails on the way returns 0 with nothing
// sent.
int TextRewriter::Run(const uint8_t* units, uint32_t length) {
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
    // Records are taken before the data, so they join the first unit written for it, be that an
    // untouched stretch or a replacement.
    if (!TakeRecords(unit)) return 0;
    if (IsTextReference(unit.DataLength())) {
      if (!Scan(ReadTextReference(unit.Data(), 0))) return 0;
    } else if (!unit_.AppendData(unit.Data(), unit.DataLength()) || !FlushUnit()) {
      return 0;
    }
  }
  // Records that found no unit of their own still go down.
  if (unit_.HasRecords() && !FlushUnit()) return 0;
  return module_.Send(out_.Data(), out_.Length());
}

int TextRewriter::TakeRecords(UnitReader& unit) {
  Record r;
  for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r))
    if (!unit_.AddRecord(r.kind, r.payload, r.size)) return 0;
  return 1;
}

// Flushes go through here so that Scan can tell whether its text has produced a unit.
int TextRewriter::FlushUnit() {
  wroteUnit_ = true;
  return unit_.FlushUnit(out_);
}

int TextRewriter::Scan(const TextReference& ref) {
  const char* text = ref.text;
  // A null text counts as empty: the loop is skipped, and only the closing steps run.
  uint32_t length = text != nullptr ? ref.length : 0;
  std::string subject;  // the rule engine wants a NUL-terminated text
  if (module_.hasRules_) {
    try {
      subject.assign(text != nullptr ? text : "", length);
    } catch (const std::bad_alloc&) {
      lastStatus = StatusNoMemory;
      return 0;
    }
  }
  pendingStart_ = 0;
  wroteUnit_ = false;
  bool wordStart = true;
  uint32_t i = 0;
  while (i < length) {
    auto c = static_cast<uint8_t>(text[i]);
    // Both "#" signs are skipped along with the text between them. In "#a#b" the second "#" clears
    // the flag but is still passed over; "b" is then open to rules but not to the dictionary,
    // because wordStart is false. The tag stays in the pending stretch and leaves unchanged.
    if (c == '#') insideTag_ = !insideTag_;
    if (c == '#' || insideTag_) {
      wordStart = false;
      ++i;
      continue;
    }
    // The dictionary is tried only at a word start and goes first; rules are tried at each
    // position outside tags where it gave 0. At most one of the two results is therefore positive,
    // and their sum is the distance to move.
    int word = wordStart ? ReplaceWord(text, length, i) : 0;
    int ruled = word == 0 ? ReplaceByRules(subject, text, length, i) : 0;
    if (word < 0 || ruled < 0) return 0;
    if (word + ruled > 0) {
      i += static_cast<uint32_t>(word + ruled);
      pendingStart_ = i;
      // After a rule the next character starts a word only when it is a blank.
      wordStart = ruled > 0 && i < length && IsBlank(static_cast<uint8_t>(text[i]));
      continue;
    }
    wordStart = IsBlank(c);
    ++i;
  }
  if (!ClosePending(text, length)) return 0;
  // A text reference always leaves as at least one unit, even when empty.
  if (!wroteUnit_ && (!AppendTextReference(unit_, text, 0) || !FlushUnit())) return 0;
  return 1;
}

int TextRewriter::ReplaceWord(const char* text, uint32_t length, uint32_t at) {
  if (dictionary_ == nullptr) return 0;
  // The predicate holds for spaces and punctuation except "-", so a hyphen is treated like a
  // character of the word.
  long index = dictionary_->Match(text + at, length - at, [this](uint8_t c) {
    return module_.IsSpace(c) || (c != '-' && module_.IsPunct(c));
  });
  if (index < 0) return 0;
  ExceptionDictionary::Entry entry = dictionary_->At(static_cast<size_t>(index));
  // The stretch before the word must be flushed first, or the units would leave out of text order.
  // From here on a failure is -1, since 0 would tell Scan that nothing matched.
  if (!ClosePending(text, at) || !WriteDictionaryReplacement(entry)) return -1;
  return static_cast<int>(entry.word.size());
}

int TextRewriter::ReplaceByRules(const std::string& subject, const char* text, uint32_t length, uint32_t at) {
  if (!module_.hasRules_) return 0;
  // The subject is a copy of the text, so the same offset serves both. A count past the end is
  // cut: with length 10, at 8 and a count of 5, only 2 characters are consumed.
  int consumed = module_.rules_.MatchCascade(subject.c_str() + at, RuleSection::Axiome1);
  if (consumed <= 0) return 0;
  // A cascade may report more than the subject held; never pass the text's end.
  consumed = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(consumed), length - at));
  if (!ClosePending(text, at) || !WriteRuleReplacement(static_cast<uint32_t>(consumed), module_.rules_.Output()))
    return -1;
  return consumed;
}

// The untouched stretch before `end` becomes a plain-text unit.
int TextRewriter::ClosePending(const char* text, uint32_t end) {
  // Nothing is pending when one replacement directly follows another, and no empty unit is
  // written. In "see cat" with only "cat" replaced, the call at 4 writes "see "; Scan then sets
  // the start to 7, and the final call with end 7 writes nothing.
  if (end <= pendingStart_) return 1;
  if (!AppendTextReference(unit_, text + pendingStart_, end - pendingStart_) || !FlushUnit()) return 0;
  pendingStart_ = end;
  return 1;
}

int TextRewriter::WriteDictionaryReplacement(const ExceptionDictionary::Entry& entry) {
  std::string sampa(entry.transcription);
  std::string pos = entry.partOfSpeech.empty() ? std::string(MissingPartOfSpeech) : std::string(entry.partOfSpeech);
  // The length is that of the word in the source text, not of the transcription, because word
  // positions are reported against the source.
  if (!rec::AddOffsetLength(unit_, rec::MsgWord, 0, static_cast<int32_t>(entry.word.size()))) return 0;
  if (!rec::AddUserSampa(unit_, sampa, pos) || !FlushUnit()) return 0;
  return CloseWord();
}

int TextRewriter::WriteRuleReplacement(uint32_t consumed, const std::string& output) {
  if (!rec::AddOffsetLength(unit_, rec::MsgWord, 0, static_cast<int32_t>(consumed))) return 0;
  // With an empty output the unit carries only its records: the source characters disappear from
  // the text, yet their count is still reported.
  if (!output.empty()) {
    try {
      // The text reference written below needs this copy after the function returns. A deque keeps
      // its elements in place when it grows at the end, so references to earlier outputs stay
      // valid.
      module_.outputs_.push_back(output);
    } catch (const std::bad_alloc&) {
      lastStatus = StatusNoMemory;
      return 0;
    }
    const std::string& copy = module_.outputs_.back();
    if (!AppendTextReference(unit_, copy.data(), static_cast<uint32_t>(copy.size()))) return 0;
  }
  if (!FlushUnit()) return 0;
  return CloseWord();
}

// The MsgWord (0, 0) that ends a replacement.
int TextRewriter::CloseWord() {
  return rec::AddOffsetLength(unit_, rec::MsgWord, 0, 0) && FlushUnit();
}

TextFXBase::~TextFXBase() = default;

const char* TextFXBase::GetName() const { return "TextFXBase"; }

void TextFXBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

int TextFXBase::Process(const uint8_t* units, uint32_t length) {
  const ExceptionDictionary* dictionary = Next() != nullptr ? Next()->GetParserData() : nullptr;
  // An empty dictionary counts as none, so that without rules the units take the short way through
  // PassThrough.
  if (dictionary != nullptr && dictionary->Count() == 0) dictionary = nullptr;
  if (!hasRules_ && dictionary == nullptr) return PassThrough(units, length);
  // Drops the texts that the previous rewriting call referred to; this must come before Run starts
  // adding new ones.
  outputs_.clear();
  return TextRewriter(*this, dictionary).Run(units, length);
}

int TextFXBase::LoadChunk(ChunkNode* chunk) { return LoadRuleSetChunk(*this, components_, chunk); }

int TextFXBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int TextFXBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int TextFXBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int TextFXBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

int TextFXBase::UnloadAll() { return components_.UnloadAll(); }

void TextFXBase::Apply(const Component* current) {
  if (current == nullptr) {
    // Compiling an empty text replaces the rules of the component that was current before.
    rules_.Compile("", 0);
  } else {
    // An unknown section header stops the compilation; the rules read until
    // then apply.
    rules_.Compile(reinterpret_cast<const char*>(current->data.data()), current->data.size());
  }
  // Only this section counts, because ReplaceByRules starts its cascade there; rules in other
  // sections alone leave the module without work.
  hasRules_ = !rules_.Rules(RuleSection::Axiome1).empty();
}

// Word analysis belongs to a later module; without one the answer is 0.
int TextFXBase::AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) {
  return Next() != nullptr ? Next()->AnalyseWord(text, length, scoreWord, analysedLength) : 0;
}

int TextFXBase::CountAnalyses(const char* text, int length) {
  return Next() != nullptr ? Next()->CountAnalyses(text, length) : 0;
}

}  // namespace snv
