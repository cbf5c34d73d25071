/*
 * Runs each unit's phoneme data through text rewriting rules and sends the rebuilt units on.
 * Process hands each unit to RewriteUnit, which copies the records and then asks
 * RewritePronunciation for new items; that turns items into text, lets ScanText apply the rules,
 * and turns the result back. The buffers are members shared by these steps, so one call must end
 * before the next begins. Loading and voice selection go to the component list, whose callback
 * Apply recompiles the rules.
 */
#include "engine/text/PhonFXBase.h"

#include <algorithm>
#include <new>

#include "engine/framework/DataDumps.h"
#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Status.h"
#include "engine/framework/Trace.h"
#include "engine/text/MarkedCodes.h"
#include "engine/text/RuleSetChunk.h"

namespace snv {

PhonFXBase::~PhonFXBase() = default;

const char* PhonFXBase::GetName() const { return "PhonFXBase"; }

void PhonFXBase::DumpData(const uint8_t* data, uint32_t length) {
  DumpPhonemeData(data, length, TraceLevelUnits);
}

int PhonFXBase::Process(const uint8_t* units, uint32_t length) {
  if (!hasRules_) return PassThrough(units, length);
  out_.Rewind();
  // An earlier call that failed inside RewriteUnit may have left records here that were never
  // flushed.
  unit_.Discard();
  // A unit that fails ends the call before Send, so the units already rebuilt are not sent either.
  for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit())
    if (!RewriteUnit(unit)) return 0;
  return Send(out_.Data(), out_.Length());
}

// Records go in before the data. When no rewrite is made, the data comes from the unit itself and
// not from items_, which RewritePronunciation may have overwritten.
int PhonFXBase::RewriteUnit(UnitReader& unit) {
  UnitWriter& writer = unit_;
  Record r;
  for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r))
    if (!writer.AddRecord(r.kind, r.payload, r.size)) return 0;
  bool rewritten = false;
  try {
    rewritten = HoldsPhonemeItems(unit.DataLength()) && RewritePronunciation(unit.Data(), unit.DataLength());
  } catch (const std::bad_alloc&) {
    rewritten = false;  // the old pronunciation stays
  }
  if (rewritten) {
    if (!AppendPhonemeItems(writer, items_.data(), items_.size())) return 0;
  } else if (unit.DataLength() > 0 && !writer.AppendData(unit.Data(), unit.DataLength())) {
    return 0;
  }
  return writer.FlushUnit(out_);
}

bool PhonFXBase::RewritePronunciation(const uint8_t* data, uint32_t length) {
  items_.resize(length / 2);
  for (size_t i = 0; i < items_.size(); ++i)
    items_[i] = static_cast<uint16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  text_ = ItemsToSampaText(items_.data(), items_.size());
  // The text, its end marker and the NUL must fit the buffer.
  if (text_.size() + 2 > TextBufferSize) return false;
  text_ += EndMarker;
  ScanText();
  while (!result_.empty() && result_.back() == EndMarker) result_.pop_back();
  // Takes off the marker added before the scan, so that the comparison below sees both texts
  // without it.
  text_.pop_back();
  // An unchanged text keeps the items as they were, with the marks the text
  // cannot show (nuclei, other length and stress values).
  if (result_.empty() || result_.size() >= TextBufferSize || result_ == text_) return false;
  auto back = SampaTextToItems(result_);
  if (!back || back->empty()) return false;
  items_ = std::move(*back);
  return true;
}

// Output goes to result_ and not back into text_, so replaced text is not matched again. Where no
// rule consumes anything, one character is copied, which keeps the loop moving.
void PhonFXBase::ScanText() {
  result_.clear();
  const size_t size = text_.size();
  for (size_t at = 0; at < size;) {
    const int consumed = rules_.MatchCascade(text_.c_str() + at, RuleSection::Axiome1);
    if (consumed <= 0) {
      result_ += text_[at++];
      continue;
    }
    result_ += rules_.Output().c_str();
    // The step is capped at what is left: 3 consumed with 2 remaining moves on by 2.
    at += std::min(static_cast<size_t>(consumed), size - at);
  }
}

int PhonFXBase::UnloadAll() { return components_.UnloadAll(); }

int PhonFXBase::LoadChunk(ChunkNode* chunk) { return LoadRuleSetChunk(*this, components_, chunk); }

int PhonFXBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int PhonFXBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int PhonFXBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int PhonFXBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

void PhonFXBase::Apply(const Component* current) {
  if (current == nullptr) {
    rules_.Compile("", 0);
  } else {
    // An unknown section header stops the compilation; the rules read until
    // then apply.
    rules_.Compile(reinterpret_cast<const char*>(current->data.data()), current->data.size());
  }
  // Taken from the compiled rules, so a component without rules in this section makes Process pass
  // units through.
  hasRules_ = !rules_.Rules(RuleSection::Axiome1).empty();
}

}  // namespace snv
