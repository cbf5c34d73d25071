#pragma once

#include "engine/framework/Base.h"

namespace snv {

// The owner's delivery function: receives the final unit stream and the
// user value given with it; nonzero accepts it.
using OutputCallback = int (*)(const uint8_t* units, uint32_t length, void* user);

// The end of the chain: hands the final units to the owner's output callback.
class AudioOutBase : public Base {
 public:
  using Base::Base;
  ~AudioOutBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Send(const uint8_t* units, uint32_t length) override;
  int PassThrough(const uint8_t* units, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  void SetFlag(uint32_t mask, int on) override;
  void EndOfInput() override;

  void SetOutputCallback(OutputCallback callback, void* user);

 private:
  int Deliver(const uint8_t* units, uint32_t length);

  OutputCallback callback_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace snv
