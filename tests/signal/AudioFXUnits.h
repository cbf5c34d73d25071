#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Base.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "tests/signal/EffectTestSupport.h"

// The neighbour after AudioFXBase, keeping a readable copy of every stream
// it is sent, and a builder of the PCM units MSeg2AudioBase would send.

namespace snv::effecttest {

struct SentUnit {
  std::vector<std::string> records;  // trace lines
  std::vector<uint8_t> data;
};
using SentCall = std::vector<SentUnit>;

class AudioSink : public Base {
 public:
  using Base::Base;
  const char* GetName() const override { return "AudioSink"; }
  int Process(const uint8_t* units, uint32_t length) override {
    SentCall call;
    for (UnitReader unit(units, length); !unit.Empty(); unit.NextUnit()) {
      SentUnit seen;
      Record r;
      for (bool more = unit.FirstRecord(r); more; more = unit.NextRecord(r)) seen.records.push_back(rec::TraceLine(r));
      seen.data.assign(unit.Data(), unit.Data() + unit.DataLength());
      call.push_back(seen);
    }
    calls.push_back(call);
    return answer;
  }
  int UnloadAll() override {
    ++unloadAllCalls;
    return 0;
  }

  std::vector<SentCall> calls;
  int answer = 1;
  int unloadAllCalls = 0;
};

class PcmUnits {
 public:
  UnitWriter& Records() { return unit_; }
  PcmUnits& Format(uint32_t rate, uint8_t bits, uint8_t channels) {
    rec::AddAudioFormat(unit_, rate, bits, channels);
    return *this;
  }
  PcmUnits& Effect(const std::string& text) {
    rec::AddText(unit_, rec::AudioFX, text);
    return *this;
  }
  PcmUnits& Finish() {
    rec::AddEmpty(unit_, rec::MsgFinish);
    return *this;
  }
  PcmUnits& SentenceEnd() {
    rec::AddEmpty(unit_, rec::MsgSentenceEnd);
    return *this;
  }
  // Ends the unit, with 16-bit samples as its DATA.
  PcmUnits& Pcm(const Samples& samples) {
    std::vector<uint8_t> pcm = ToPcm(samples, 16);
    if (!pcm.empty()) unit_.AppendData(pcm.data(), static_cast<uint32_t>(pcm.size()));
    unit_.FlushUnit(out_);
    return *this;
  }
  // Ends the unit, with these bytes as its DATA.
  PcmUnits& Bytes(const std::vector<uint8_t>& pcm) {
    unit_.AppendData(pcm.data(), static_cast<uint32_t>(pcm.size()));
    unit_.FlushUnit(out_);
    return *this;
  }
  // Ends the unit without DATA.
  PcmUnits& End() { return Pcm({}); }

  const uint8_t* Units() const { return out_.Data(); }
  uint32_t Length() const { return out_.Length(); }

 private:
  UnitWriter unit_;
  Stream out_;
};

inline const std::string FinishLine = "MsgFinish ()\n";

}  // namespace snv::effecttest
