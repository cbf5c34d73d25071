#include "engine/text/TextFXBase.h"

#include "engine/framework/DataDumps.h"


namespace snv {

TextFXBase::~TextFXBase() = default;

const char* TextFXBase::GetName() const { return "TextFXBase"; }

void TextFXBase::DumpData(const uint8_t* data, uint32_t length) { DumpTextData(data, length); }

int TextFXBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int TextFXBase::AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) {
  return Next() != nullptr ? Next()->AnalyseWord(text, length, scoreWord, analysedLength) : 0;
}

int TextFXBase::CountAnalyses(const char* text, int length) {
  return Next() != nullptr ? Next()->CountAnalyses(text, length) : 0;
}

int TextFXBase::UnloadAll() { return 1; }

}  // namespace snv
