/*
 * Answers the calls of the chain from the parser component that is current. Process has
 * SentenceParser fill the scratch output and sends it on, the word queries run the component's
 * lexicon lookup, and the character methods read its tables or fall back on the base versions.
 * Each change of component comes back through Apply, which rebuilds the exception dictionary.
 */
#include "engine/text/ParserBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/framework/Trace.h"
#include "engine/text/UserDictionary.h"

namespace snv {

// The callback uses dictionary_ and dataDirectory_, which are constructed after components_, so it
// must not be called from the constructor of components_.
ParserBase::ParserBase(Base* prev)
    : Base(prev), components_([this](ParserComponent* current) { Apply(current); }) {}

ParserBase::~ParserBase() = default;

const char* ParserBase::GetName() const { return "ParserBase"; }

void ParserBase::DumpData(const uint8_t* data, uint32_t length) {
  DumpPhonemeData(data, length, TraceLevelInternals);
}

// ---- Components ----

void ParserBase::Apply(ParserComponent* current) {
  // Emptied first, so that no entry of the previous dictionary stays; without a component it
  // remains empty.
  dictionary_ = ExceptionDictionary();
  if (current != nullptr) ReadUserDictionary(dataDirectory_, dictionary_);
}

void ParserBase::SetDataDirectory(const std::string& directory) {
  // Stored before Apply, which reads the dictionary from this directory.
  dataDirectory_ = directory;
  Apply(components_.Current());
}

int ParserBase::LoadChunk(ChunkNode* chunk) { return components_.LoadChunk(*this, chunk); }

int ParserBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int ParserBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int ParserBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int ParserBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

// The address stays the same for the life of this object, but Apply replaces the contents behind
// it.
const ExceptionDictionary* ParserBase::GetParserData() { return &dictionary_; }

// Stricter than Tables: a component whose data is not ready still answers the character classes
// but analyses nothing.
ParserComponent* ParserBase::Analysing() {
  ParserComponent* current = components_.Current();
  return current != nullptr && current->data.Ready() ? current : nullptr;
}

// ---- Process ----

int ParserBase::Process(const uint8_t* units, uint32_t length) {
  ParserComponent* component = Analysing();
  if (component == nullptr) return PassThrough(units, length);
  // The parser lives for this one call; what is to be kept between calls, the output included,
  // lies in scratch_.
  SentenceParser(*component, scratch_).Run(units, length);
  // A run without output sends nothing down the chain and counts as success.
  if (scratch_.output.Empty()) return 0;
  return Send(scratch_.output.Data(), scratch_.output.Length());
}

int ParserBase::InspectWord(const char* text, size_t length, WordReport& report) {
  // Works in the same scratch_ as Process, whose output is still being read while Send runs, so it
  // must not be called from within that Send.
  ParserComponent* component = Analysing();
  if (component == nullptr || text == nullptr) return 0;
  SentenceParser(*component, scratch_).Inspect(text, length, report);
  return 1;
}

// ---- Word queries ----

size_t ParserBase::LongestBeginning(const char* text, int length, const Analysis** best) {
  *best = nullptr;
  ParserComponent* component = Analysing();
  // The length is tested while it is still signed; a negative one would become huge in the cast
  // below.
  if (component == nullptr || text == nullptr || length <= 0) return 0;
  const size_t count = component->lookup.Analyse(reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(length));
  // `best` will point into these slots, which the next Analyse overwrites, so callers must take
  // what they need at once.
  const AnalysisSlots& slots = component->lookup.Slots();
  size_t longest = 0;
  // Ranked best first: the first of the longest is the best of them.
  for (size_t i = 0; i < count; ++i) {
    const Analysis& analysis = slots.Ranked(i);
    if (analysis.length > longest) {
      longest = analysis.length;
      *best = &analysis;
    }
  }
  return longest;
}

// The result is the length of the longest analysed beginning, not a number of analyses: 5 means
// that the first five bytes form a word.
int ParserBase::CountAnalyses(const char* text, int length) {
  const Analysis* best = nullptr;
  return static_cast<int>(LongestBeginning(text, length, &best));
}

// Returns the category, 0 when nothing was found. The score word holds the fragmentation in its
// upper and the junction score in its lower 16 bits. Either output pointer may be null.
int ParserBase::AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) {
  const Analysis* best = nullptr;
  const size_t longest = LongestBeginning(text, length, &best);
  if (scoreWord != nullptr) *scoreWord = best != nullptr ? best->score : 0;
  if (analysedLength != nullptr) *analysedLength = static_cast<int>(longest);
  return best != nullptr ? static_cast<int>(best->category) : 0;
}

// ---- Character classes ----

const ParserForm* ParserBase::Tables() const {
  // Only the presence of a component counts here, not whether its data is ready.
  const ParserComponent* current = components_.Current();
  return current != nullptr ? &current->data.Form() : nullptr;
}

namespace {

bool InClass(uint8_t charClass, std::initializer_list<uint8_t> classes) {
  for (uint8_t c : classes)
    if (charClass == c) return true;
  return false;
}

// Returns the difference of the first mapped bytes that differ, so the sign gives the order in the
// map, not in the raw text. The comparison ends at a NUL, and with n of 0 or less the texts count
// as equal.
int CompareMapped(const ParserForm& form, const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    const uint8_t x = form.charMap[static_cast<uint8_t>(a[i])];
    const uint8_t y = form.charMap[static_cast<uint8_t>(b[i])];
    if (x != y) return x - y;
    if (a[i] == 0 || b[i] == 0) return 0;
  }
  return 0;
}

}  // namespace

bool ParserBase::IsSpace(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? form->charClass[c] == pars::ClassBlank : BaseIsSpace(c);
}

bool ParserBase::IsDigit(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? form->charClass[c] == pars::ClassDigit : BaseIsDigit(c);
}

bool ParserBase::IsAlpha(uint8_t c) {
  const ParserForm* form = Tables();
  // Relies on the letter classes being numbered in one run from ClassUpper to ClassLower2.
  return form != nullptr ? form->charClass[c] >= pars::ClassUpper && form->charClass[c] <= pars::ClassLower2
                         : BaseIsAlpha(c);
}

bool ParserBase::IsAlnum(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? form->charClass[c] == pars::ClassDigit || (form->charClass[c] >= pars::ClassUpper &&
                                                                      form->charClass[c] <= pars::ClassLower2)
                         : BaseIsAlnum(c);
}

bool ParserBase::IsPunct(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? form->charClass[c] == pars::ClassPunct : BaseIsPunct(c);
}

bool ParserBase::IsUpper(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? InClass(form->charClass[c], {pars::ClassUpper, pars::ClassUpper2}) : BaseIsUpper(c);
}

bool ParserBase::IsLower(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? InClass(form->charClass[c], {pars::ClassLower, pars::ClassLower2}) : BaseIsLower(c);
}

int ParserBase::CompareNoCase(const char* a, const char* b) {
  const ParserForm* form = Tables();
  // The limit is out of reach in practice, so equal texts must end with a NUL to stop the loop.
  return form != nullptr ? CompareMapped(*form, a, b, INT32_MAX) : BaseCompareNoCase(a, b);
}

int ParserBase::CompareNoCaseN(const char* a, const char* b, int n) {
  const ParserForm* form = Tables();
  return form != nullptr ? CompareMapped(*form, a, b, n) : BaseCompareNoCaseN(a, b, n);
}

uint8_t ParserBase::MapChar(uint8_t c) {
  const ParserForm* form = Tables();
  return form != nullptr ? form->charMap[c] : Base::MapChar(c);
}

}  // namespace snv
