#pragma once

#include "engine/framework/Base.h"

namespace snv {

// Cuts long texts into pieces at sentence ends and closes each call.
class InterpreterBase : public UpstreamTextBase {
 public:
  using UpstreamTextBase::UpstreamTextBase;
  ~InterpreterBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int AnalyseWord(const char* text, int length, uint32_t* scoreWord, int* analysedLength) override;
  int CountAnalyses(const char* text, int length) override;
};

}  // namespace snv
