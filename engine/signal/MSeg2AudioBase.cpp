/*
 * Forwards incoming units without their DATA and holds the caller's voice settings. Process walks
 * the units, cuts the INFO of each down to its records and collects the results in one Stream,
 * which goes on in a single PassThrough call after the last unit. The settings live in caller_,
 * apart from that path: Process doesn't consult them. Setters hand back the previous value, so a
 * caller can restore it later.
 */
#include "engine/signal/MSeg2AudioBase.h"

#include "engine/framework/DataDumps.h"
#include "engine/framework/Status.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/signal/VoiceConversions.h"

namespace snv {

MSeg2AudioBase::~MSeg2AudioBase() = default;

const char* MSeg2AudioBase::GetName() const { return "MSeg2AudioBase"; }

void MSeg2AudioBase::DumpData(const uint8_t*, uint32_t length) { DumpAudioData(length); }

namespace {

// The bytes of INFO that hold records, without the unit's padding.
uint32_t RecordsLength(const uint8_t* info, uint32_t length) {
  RecordIterator records(info, length);
  Record record;
  uint32_t end = 0;
  // end is overwritten at each record, so it finishes just behind the last payload; an INFO
  // without records gives 0.
  for (bool more = records.First(record); more; more = records.Next(record)) {
    end = static_cast<uint32_t>(record.payload + record.size - info);
  }
  return end;
}

}  // namespace

// Until segments are rendered here, no DATA leaves this module: what arrives
// are text references, phonemes or microsegments, never sound. The records
// go on unchanged, one unit for each unit received.
int MSeg2AudioBase::Process(const uint8_t* units, uint32_t length) {
  if (units == nullptr || length == 0) return 1;
  Stream out;
  UnitReader reader;
  for (bool more = reader.Open(units, length); more; more = reader.NextUnit()) {
    // A failed write ends the call before PassThrough, so the next module never gets only part of
    // the input.
    if (!WriteUnit(out, reader.Info(), RecordsLength(reader.Info(), reader.InfoLength()), nullptr, 0)) {
      lastStatus = StatusNoMemory;
      return 0;
    }
  }
  if (out.Empty()) return 1;
  return PassThrough(out.Data(), out.Length());
}

int MSeg2AudioBase::UnloadAll() { return Base::UnloadAll(); }

int16_t MSeg2AudioBase::Exchange(int16_t& setting, int16_t value) {
  int16_t previous = setting;
  setting = value;
  return previous;
}

int16_t MSeg2AudioBase::GetVolumeLevel() { return caller_.volume; }
int16_t MSeg2AudioBase::SetVolumeLevel(int16_t value) { return Exchange(caller_.volume, value); }
int16_t MSeg2AudioBase::GetVolume() { return static_cast<int16_t>(DecibelsToPercent(caller_.volume)); }
// Percent and decibel calls share caller_.volume, kept in 0.1 dB, so the last write of either kind
// wins. The old percentage must be computed before the field is overwritten.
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
