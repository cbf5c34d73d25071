#include "engine/signal/MSeg2AudioBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/signal/VoiceConversions.h"

namespace snv {

MSeg2AudioBase::~MSeg2AudioBase() = default;

const char* MSeg2AudioBase::GetName() const { return "MSeg2AudioBase"; }

void MSeg2AudioBase::DumpData(const uint8_t*, uint32_t length) { DumpAudioData(length); }

int MSeg2AudioBase::Process(const uint8_t* units, uint32_t length) { return PassThrough(units, length); }

int MSeg2AudioBase::UnloadAll() { return Base::UnloadAll(); }

int16_t MSeg2AudioBase::Exchange(int16_t& setting, int16_t value) {
  int16_t previous = setting;
  setting = value;
  return previous;
}

int16_t MSeg2AudioBase::GetVolumeLevel() { return caller_.volume; }
int16_t MSeg2AudioBase::SetVolumeLevel(int16_t value) { return Exchange(caller_.volume, value); }
int16_t MSeg2AudioBase::GetVolume() { return static_cast<int16_t>(DecibelsToPercent(caller_.volume)); }
int16_t MSeg2AudioBase::SetVolume(int16_t value) {
  int16_t previous = GetVolume();
  caller_.volume = static_cast<int16_t>(PercentToDecibels(value));
  return previous;
}
int16_t MSeg2AudioBase::GetPitch() { return caller_.pitch; }
int16_t MSeg2AudioBase::SetPitch(int16_t value) { return Exchange(caller_.pitch, value); }
int16_t MSeg2AudioBase::GetSpeed() { return caller_.speed; }
int16_t MSeg2AudioBase::SetSpeed(int16_t value) { return Exchange(caller_.speed, value); }
int16_t MSeg2AudioBase::GetIntonation() { return caller_.intonation; }
int16_t MSeg2AudioBase::SetIntonation(int16_t value) { return Exchange(caller_.intonation, value); }
int16_t MSeg2AudioBase::GetRoughness() { return caller_.roughness; }
int16_t MSeg2AudioBase::SetRoughness(int16_t value) { return Exchange(caller_.roughness, value); }

}  // namespace snv
