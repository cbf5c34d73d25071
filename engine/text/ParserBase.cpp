#include "engine/text/ParserBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/framework/Trace.h"

namespace snv {

ParserBase::~ParserBase() = default;

const char* ParserBase::GetName() const { return "ParserBase"; }

void ParserBase::DumpData(const uint8_t* data, uint32_t length) {
  DumpPhonemeData(data, length, TraceLevelInternals);
}

int ParserBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

}  // namespace snv
