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

}  // namespace snv
