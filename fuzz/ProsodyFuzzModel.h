#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/framework/PhonemeUnits.h"
#include "engine/framework/Records.h"
#include "engine/framework/Stream.h"
#include "engine/framework/Unit.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/FeatureModel.h"

// A small feature model for the prosody fuzz targets: the units given, or
// three words ending an IP and an AP when there are none; every segment
// gets microsegment entries, voiced or not by its phone, as a unit pool
// would add them.

namespace snv::fuzzing {

inline void BuildSmallModel(FeatureModel& model, const uint8_t* units, size_t length, const CMSegDuration* duration) {
  Stream fallback(0, 256);
  if (length == 0) {
    const uint16_t words[3][4] = {{0x0568, 0x0161, 0x006E, 0}, {0x0164, 0x1075, 0x046D, 0x0061}, {0x017A, 0x0069, 0, 0}};
    const rec::Kind ends[3] = {rec::PCIP, rec::PCAP, rec::PCAccent};
    UnitWriter writer;
    for (int w = 0; w < 3; ++w) {
      rec::AddU32(writer, ends[w], 0);
      rec::AddU32(writer, rec::VMTone, 0x20A0);
      AppendPhonemeItems(writer, words[w], 4);
      writer.FlushUnit(fallback);
    }
    units = fallback.Data();
    length = fallback.Length();
  }
  model.Build(units, static_cast<uint32_t>(length), duration);
  for (int i = 0; i + 1 < model.SegmentCount(); ++i) {
    const uint8_t left = model.Phone(i), right = model.Phone(i + 1);
    model.AddEntry(i, 0, right, left, static_cast<uint16_t>(20 + left % 60), left % 3 != 0 ? 1 : 0);
    model.AddEntry(i + 1, 1, right, left, static_cast<uint16_t>(20 + right % 50), right % 2);
  }
  if (duration != nullptr) model.MarkSentinels();
  for (int i = 0; i < model.SegmentCount(); ++i) model.SetDuration(i, static_cast<uint16_t>(400 + 37 * i));
  model.RescaleEntryDurations();
  model.BuildSyllableTable();
}

}  // namespace snv::fuzzing
