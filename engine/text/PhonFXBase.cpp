#include "engine/text/PhonFXBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/framework/Trace.h"

namespace snv {

PhonFXBase::~PhonFXBase() = default;

const char* PhonFXBase::GetName() const { return "PhonFXBase"; }

void PhonFXBase::DumpData(const uint8_t* data, uint32_t length) {
  DumpPhonemeData(data, length, TraceLevelUnits);
}

int PhonFXBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int PhonFXBase::UnloadAll() { return components_.UnloadAll(); }

int PhonFXBase::LoadChunk(ChunkNode* chunk) { return components_.LoadChunk(*this, chunk); }

int PhonFXBase::Activate(const Uuid& uuid) { return components_.Activate(*this, uuid); }

int PhonFXBase::SelectVoice(const CatalogueEntry& entry) { return components_.SelectVoice(*this, entry); }

int PhonFXBase::ReleaseVoice(const CatalogueEntry& entry) { return components_.ReleaseVoice(*this, entry); }

int PhonFXBase::QueryVoice(const CatalogueEntry& entry) { return components_.QueryVoice(*this, entry); }

// The data format of the component is not read yet.
void PhonFXBase::Apply(const Component*) {}


}  // namespace snv
