#pragma once

#include "engine/framework/Base.h"

namespace snv {

class Phon2MSegBase;

// Renders microsegments into PCM audio and owns the voice parameters.
class MSeg2AudioBase : public Base {
 public:
  static constexpr ChunkId ChunkIdPARA = MakeChunkId("PARA");

  using Base::Base;
  // Renders with the unit pools that phon2MSeg holds.
  MSeg2AudioBase(Base* prev, Phon2MSegBase* phon2MSeg) : Base(prev), phon2MSeg_(phon2MSeg) {}
  ~MSeg2AudioBase() override;

  const char* GetName() const override;
  void DumpData(const uint8_t* data, uint32_t length) override;
  int Process(const uint8_t* units, uint32_t length) override;
  int UnloadAll() override;

  // The caller's settings (answered here, not passed on).
  int16_t GetVolumeLevel() override;
  int16_t SetVolumeLevel(int16_t value) override;
  int16_t GetVolume() override;
  int16_t SetVolume(int16_t value) override;
  int16_t GetPitch() override;
  int16_t SetPitch(int16_t value) override;
  int16_t GetSpeed() override;
  int16_t SetSpeed(int16_t value) override;
  int16_t GetIntonation() override;
  int16_t SetIntonation(int16_t value) override;
  int16_t GetRoughness() override;
  int16_t SetRoughness(int16_t value) override;

 private:
  struct CallerSettings {
    int16_t volume = 0;       // 0.1 dB
    int16_t pitch = 0;        // offset in 0.1 Hz
    int16_t speed = 100;      // percent
    int16_t intonation = 100; // percent
    int16_t roughness = 0;
  };

  static int16_t Exchange(int16_t& setting, int16_t value);

  CallerSettings caller_;
  Phon2MSegBase* phon2MSeg_ = nullptr;  // not owned
};

}  // namespace snv
