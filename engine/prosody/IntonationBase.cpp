#include "engine/prosody/IntonationBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/framework/Trace.h"

namespace snv {

IntonationBase::~IntonationBase() = default;

const char* IntonationBase::GetName() const { return "IntonationBase"; }

void IntonationBase::DumpData(const uint8_t* data, uint32_t length) {
  DumpPhonemeData(data, length, TraceLevelUnits);
}

int IntonationBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int IntonationBase::LoadChunk(ChunkNode* chunk) { return components_.LoadChunk(*this, chunk); }

int IntonationBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int IntonationBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int IntonationBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int IntonationBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

// The data format of the component is not read yet.
void IntonationBase::Apply(const Component*) {}

}  // namespace snv
