#include "engine/text/PreParserBase.h"

#include "engine/framework/DataDumps.h"


namespace snv {

PreParserBase::~PreParserBase() = default;

const char* PreParserBase::GetName() const { return "PreParserBase"; }

void PreParserBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

int PreParserBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

}  // namespace snv
