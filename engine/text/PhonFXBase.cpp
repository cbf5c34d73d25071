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

int PhonFXBase::UnloadAll() { return 1; }

}  // namespace snv
