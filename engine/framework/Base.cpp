/*
 * Links processing stages into a two-way chain and supplies the default behaviour of a stage.
 * Units travel forward through HandOn, which traces them, checks for an abort and calls the next
 * stage's Process. Requests such as loading a chunk, changing the volume or activating a component
 * also move forward until a stage answers them, and give 0 at the end of the chain.
 * SelectVoiceByName runs backward instead. UpstreamTextBase takes its character rules from the
 * stage after it, so that neighbouring stages agree on them.
 */
#include "engine/framework/Base.h"

#include "engine/framework/Records.h"
#include "engine/framework/Trace.h"
#include "engine/framework/Unit.h"

namespace snv {

// Attaches the new stage behind prev, replacing any link prev had, so a chain is built from front
// to back.
Base::Base(Base* prev) : prev_(prev) {
  if (prev_ != nullptr) prev_->next_ = this;
}

Base::~Base() {
  // A neighbour's link is cleared only if it still points here, as another stage may have been
  // attached since. The neighbours are not joined to each other: destroying the middle of three
  // stages leaves two separate ones.
  if (prev_ != nullptr && prev_->next_ == this) prev_->next_ = nullptr;
  if (next_ != nullptr && next_->prev_ == this) next_->prev_ = nullptr;
}

const char* Base::GetName() const { return "Base"; }

void Base::Dump(const uint8_t* units, uint32_t length) {
  constexpr uint32_t cat = TraceUnits;
  constexpr int lvl = TraceLevelUnits;
  // Records are formatted only for a trace that keeps them.
  if (!TraceWanted(cat, lvl)) return;
  Trace(cat, lvl, nullptr, "\nEngine%s\n{\n", GetName());
  DumpState();
  unsigned number = 0;
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit(), ++number) {
    Trace(cat, lvl, "\t", "Unit(%u)\n", number);
    Trace(cat, lvl, "\t", "{\n");
    Trace(cat, lvl, "\t\t", "INFO\n");
    Trace(cat, lvl, "\t\t", "{\n");
    Record r;
    for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r))
      Trace(cat, lvl, "\t\t\t", "%s", rec::TraceLine(r).c_str());
    Trace(cat, lvl, "\t\t", "}\n");
    Trace(cat, lvl, "\t\t", "DATA(%u)\n", unit.DataLength());
    Trace(cat, lvl, "\t\t", "{\n");
    if (unit.DataLength() > 0) DumpData(unit.Data(), unit.DataLength());
    Trace(cat, lvl, "\t\t", "}\n");
    Trace(cat, lvl, "\t", "}\n");
  }
  Trace(cat, lvl, nullptr, "}\n");
}

// A hook for a stage to trace its own state between the heading and the units. It runs only when
// the trace is wanted, so an override must do no work that processing relies on.
void Base::DumpState() {}

// Called for units that carry data, never with length 0; an override can show the bytes in a more
// readable form.
void Base::DumpData(const uint8_t* data, uint32_t length) {
  TraceHex(TraceUnits, TraceLevelUnits, "\t\t\t", data, length);
}

// An override that does not want a chunk calls PassChunk to offer it to the stages behind. If none
// takes it, the result is 0.
int Base::LoadChunk(ChunkNode* chunk) { return PassChunk(chunk); }

int Base::PassChunk(ChunkNode* chunk) { return next_ != nullptr ? next_->LoadChunk(chunk) : 0; }

// The dump comes before the abort test, so units stopped by an abort still appear in the trace.
// Running off the end of the chain counts as success and gives 1, while an abort gives 0.
int Base::HandOn(const uint8_t* units, uint32_t length) {
  Dump(units, length);
  if (TestFlag(FlagAbort)) return 0;
  if (next_ == nullptr) return 1;
  // Set before the call, so they already describe these units while the next stage works. An abort
  // or a missing next stage leaves the earlier values.
  lastData_ = units;
  lastLength_ = length;
  return next_->Process(units, length);
}

int Base::Send(const uint8_t* units, uint32_t length) { return HandOn(units, length); }

int Base::PassThrough(const uint8_t* units, uint32_t length) { return HandOn(units, length); }

// Relaxed order makes the flag itself atomic but orders no other memory, so a flag must not be
// used to announce that other data is ready.
bool Base::TestFlag(uint32_t mask) { return (flags_.load(std::memory_order_relaxed) & mask) != 0; }

// Changes this stage and those behind it, not those before, so a flag meant for the whole chain is
// set on the first stage. Only the bits in mask change: 0101 with mask 0100 and on 0 becomes 0001.
void Base::SetFlag(uint32_t mask, int on) {
  if (on != 0)
    flags_.fetch_or(mask, std::memory_order_relaxed);
  else
    flags_.fetch_and(~mask, std::memory_order_relaxed);
  if (next_ != nullptr) next_->SetFlag(mask, on);
}

// An override has to forward the call as well, or the stages behind it never learn that the input
// has ended.
void Base::EndOfInput() {
  if (next_ != nullptr) next_->EndOfInput();
}

// Each getter and setter here is answered by the first stage that overrides it. A result of 0 may
// be a real value or mean that no stage handles the setting.
int16_t Base::GetVolumeLevel() { return next_ != nullptr ? next_->GetVolumeLevel() : 0; }
int16_t Base::SetVolumeLevel(int16_t value) { return next_ != nullptr ? next_->SetVolumeLevel(value) : 0; }
int16_t Base::GetVolume() { return next_ != nullptr ? next_->GetVolume() : 0; }
int16_t Base::SetVolume(int16_t value) { return next_ != nullptr ? next_->SetVolume(value) : 0; }
int16_t Base::GetPitch() { return next_ != nullptr ? next_->GetPitch() : 0; }
int16_t Base::SetPitch(int16_t value) { return next_ != nullptr ? next_->SetPitch(value) : 0; }
int16_t Base::GetSpeed() { return next_ != nullptr ? next_->GetSpeed() : 0; }
int16_t Base::SetSpeed(int16_t value) { return next_ != nullptr ? next_->SetSpeed(value) : 0; }
int16_t Base::GetIntonation() { return next_ != nullptr ? next_->GetIntonation() : 0; }
int16_t Base::SetIntonation(int16_t value) { return next_ != nullptr ? next_->SetIntonation(value) : 0; }
int16_t Base::GetRoughness() { return next_ != nullptr ? next_->GetRoughness() : 0; }
int16_t Base::SetRoughness(int16_t value) { return next_ != nullptr ? next_->SetRoughness(value) : 0; }

// Not forwarded, unlike the settings above: a stage without analysis reports 0 and leaves the
// output arguments untouched.
int Base::AnalyseWord(const char*, int, uint32_t*, int*) { return 0; }

int Base::CountAnalyses(const char*, int) { return 0; }

namespace {

// These are single-byte codes as in Latin-1, so text has to arrive with one byte per letter; in
// UTF-8 the same letters take two bytes.
constexpr bool IsGermanLetter(uint8_t c) {
  return c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF || c == 0xE4 || c == 0xF6 || c == 0xFC;
}
constexpr bool IsAsciiUpper(uint8_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(uint8_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Folds ASCII only: 'A' (65) becomes 'a' (97), while 0xC4 and 0xE4 stay different.
constexpr uint8_t FoldCase(uint8_t c) { return IsAsciiUpper(c) ? static_cast<uint8_t>(c + 32) : c; }

}  // namespace

// The range from tab to carriage return is 9 to 13, which takes in line feed, vertical tab and
// form feed. 0xA0 is not a space.
bool Base::BaseIsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool Base::BaseIsDigit(uint8_t c) { return IsAsciiDigit(c); }
bool Base::BaseIsAlpha(uint8_t c) { return IsAsciiUpper(c) || IsAsciiLower(c) || IsGermanLetter(c); }
bool Base::BaseIsAlnum(uint8_t c) { return BaseIsAlpha(c) || IsAsciiDigit(c); }
// Punctuation is what remains of printable ASCII after letters and digits, so codes from 0x7F up
// never count.
bool Base::BaseIsPunct(uint8_t c) {
  return c > ' ' && c < 0x7F && !IsAsciiUpper(c) && !IsAsciiLower(c) && !IsAsciiDigit(c);
}
// ASCII only, so a letter such as 0xC4 is alphabetic but neither upper nor lower case.
bool Base::BaseIsUpper(uint8_t c) { return IsAsciiUpper(c); }
bool Base::BaseIsLower(uint8_t c) { return IsAsciiLower(c); }

// Compares as unsigned bytes, so 0xE4 sorts after 'z' whether or not char is signed. "Abc" and
// "abD" are equal for n 2, and give -1 for n 3 because 'c' is below 'd'. With n 0 or less the
// result is 0.
int Base::BaseCompareNoCaseN(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    uint8_t x = FoldCase(static_cast<uint8_t>(a[i]));
    uint8_t y = FoldCase(static_cast<uint8_t>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    // The bytes are equal at this point, so a zero means both strings end here and nothing beyond
    // the NUL is read.
    if (x == 0) return 0;
  }
  return 0;
}

// The limit is in effect none, so both strings must end in a NUL.
int Base::BaseCompareNoCase(const char* a, const char* b) { return BaseCompareNoCaseN(a, b, INT32_MAX); }

// These answer from this stage's own rules without asking the next one. BaseIsAlnum calls
// BaseIsAlpha directly, so overriding IsAlpha alone does not change IsAlnum.
bool Base::IsSpace(uint8_t c) { return BaseIsSpace(c); }
bool Base::IsDigit(uint8_t c) { return BaseIsDigit(c); }
bool Base::IsAlpha(uint8_t c) { return BaseIsAlpha(c); }
bool Base::IsAlnum(uint8_t c) { return BaseIsAlnum(c); }
bool Base::IsPunct(uint8_t c) { return BaseIsPunct(c); }
bool Base::IsUpper(uint8_t c) { return BaseIsUpper(c); }
bool Base::IsLower(uint8_t c) { return BaseIsLower(c); }
int Base::CompareNoCase(const char* a, const char* b) { return BaseCompareNoCase(a, b); }
int Base::CompareNoCaseN(const char* a, const char* b, int n) { return BaseCompareNoCaseN(a, b, n); }

// With no stage to map it, the character comes back unchanged.
uint8_t Base::MapChar(uint8_t c) { return next_ != nullptr ? next_->MapChar(c) : c; }

// Split like LoadChunk and PassChunk, so an override can act on the UUID and still pass it on.
int Base::Activate(const Uuid& uuid) { return PassActivate(uuid); }

int Base::PassActivate(const Uuid& uuid) { return next_ != nullptr ? next_->Activate(uuid) : 0; }

int Base::UnloadAll() { return next_ != nullptr ? next_->UnloadAll() : 0; }

int Base::SelectVoice(const CatalogueEntry& entry) { return next_ != nullptr ? next_->SelectVoice(entry) : 0; }

// Goes toward the front of the chain, so a stage in the middle can ask for a voice change that an
// earlier stage carries out; 0 when none does.
int Base::SelectVoiceByName(const char* name, int gender, int age, int language) {
  return prev_ != nullptr ? prev_->SelectVoiceByName(name, gender, age, language) : 0;
}

int Base::ReleaseVoice(const CatalogueEntry& entry) { return next_ != nullptr ? next_->ReleaseVoice(entry) : 0; }

int Base::QueryVoice(const CatalogueEntry& entry) { return next_ != nullptr ? next_->QueryVoice(entry) : 0; }

// The result is nullptr when no stage has such data, so callers must check it.
const ExceptionDictionary* Base::GetParserData() { return next_ != nullptr ? next_->GetParserData() : nullptr; }

// Several such stages in a row relay the question until one answers for itself. In a chain of two
// of them and a plain Base, the third decides for all. The last stage of a chain falls back on the
// built-in rules.
bool UpstreamTextBase::IsSpace(uint8_t c) { return Next() ? Next()->IsSpace(c) : BaseIsSpace(c); }
bool UpstreamTextBase::IsDigit(uint8_t c) { return Next() ? Next()->IsDigit(c) : BaseIsDigit(c); }
bool UpstreamTextBase::IsAlpha(uint8_t c) { return Next() ? Next()->IsAlpha(c) : BaseIsAlpha(c); }
bool UpstreamTextBase::IsAlnum(uint8_t c) { return Next() ? Next()->IsAlnum(c) : BaseIsAlnum(c); }
bool UpstreamTextBase::IsPunct(uint8_t c) { return Next() ? Next()->IsPunct(c) : BaseIsPunct(c); }
bool UpstreamTextBase::IsUpper(uint8_t c) { return Next() ? Next()->IsUpper(c) : BaseIsUpper(c); }
bool UpstreamTextBase::IsLower(uint8_t c) { return Next() ? Next()->IsLower(c) : BaseIsLower(c); }
int UpstreamTextBase::CompareNoCase(const char* a, const char* b) {
  return Next() ? Next()->CompareNoCase(a, b) : BaseCompareNoCase(a, b);
}
int UpstreamTextBase::CompareNoCaseN(const char* a, const char* b, int n) {
  return Next() ? Next()->CompareNoCaseN(a, b, n) : BaseCompareNoCaseN(a, b, n);
}

}  // namespace snv
