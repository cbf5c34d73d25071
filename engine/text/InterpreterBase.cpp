#include "engine/text/InterpreterBase.h"

#include "engine/framework/DataDumps.h"


namespace snv {

InterpreterBase::~InterpreterBase() = default;

const char* InterpreterBase::GetName() const { return "InterpreterBase"; }

void InterpreterBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

int InterpreterBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int InterpreterBase::AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) {
  return Next() != nullptr ? Next()->AnalyseWord(text, length, scoreWord, analysedLength) : 0;
}

int InterpreterBase::CountAnalyses(const char* text, int length) {
  return Next() != nullptr ? Next()->CountAnalyses(text, length) : 0;
}

}  // namespace snv
