#include "engine/prosody/IntonationBase.h"

#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/DataDumps.h"
#include "engine/framework/Status.h"
#include "engine/framework/Trace.h"
#include "engine/prosody/IntonationOutput.h"
#include "engine/prosody/IntonationSelection.h"

namespace snv {

namespace {

// Whether a new data set's tables can be read: a set whose tables run past
// its DATA is damaged and not taken.
bool TablesReadable(ChunkNode& chunk) {
  ChunkNode* data = chunk.FindChild(ChunkIdDATA);
  if (data == nullptr || data->IsContainer()) return true;  // refused by the component reader
  IntonationTables tables;
  try {
    return ReadIntonationTables(data->Data().Data(), data->Data().Length(), tables);
  } catch (const std::bad_alloc&) {
    return true;  // what runs out of memory here falls back when applied
  }
}

}  // namespace

IntonationBase::~IntonationBase() = default;

const char* IntonationBase::GetName() const { return "IntonationBase"; }

void IntonationBase::DumpData(const uint8_t* data, uint32_t length) {
  DumpPhonemeData(data, length, TraceLevelUnits);
}

int IntonationBase::Process(const uint8_t* units, uint32_t length) {
  try {
    return Decide(units, length);
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
}

// The steps in their order: marks, normalisation, with a data set counting
// and selection, moving the phrase marks to the phrase ends, with a data set
// suppression, and the rebuilt units.
int IntonationBase::Decide(const uint8_t* units, uint32_t length) {
  if (!marks_.Read(units, length)) return PassThrough(units, length);
  marks_.Normalise();
  const SentenceTypeRecord* sentence = nullptr;
  if (hasTables_) sentence = SelectTypes(tables_, marks_, length);
  marks_.MovePhraseMarksToPhraseEnds();
  if (hasTables_) marks_.Suppress();
  IntonationOutput output =
      hasTables_ ? IntonationOutput(unit_, tables_, sentence, marks_.SentenceType()) : IntonationOutput(unit_);
  out_.Rewind();
  if (!output.Write(units, length, marks_, out_)) return 0;
  return Send(out_.Data(), out_.Length());
}

int IntonationBase::LoadChunk(ChunkNode* chunk) {
  if (chunk != nullptr && chunk->Id() == ChunkIdINTO) {
    Uuid uuid;
    if (!ReadComponentUuid(*chunk, uuid)) return 0;
    if (components_.Find(uuid) == nullptr && !TablesReadable(*chunk)) {
      lastStatus = StatusBadData;
      return 0;
    }
  }
  return components_.LoadChunk(*this, chunk);
}

int IntonationBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int IntonationBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int IntonationBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int IntonationBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

void IntonationBase::Apply(const Component* current) {
  hasTables_ = false;
  tables_.Clear();
  if (current == nullptr) return;
  try {
    hasTables_ = ReadIntonationTables(current->data.data(), current->data.size(), tables_);
  } catch (const std::bad_alloc&) {
    tables_.Clear();
  }
}

}  // namespace snv
