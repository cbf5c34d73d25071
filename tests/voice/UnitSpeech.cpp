/*
 * Renders a feature model's entries one after another into a single sample buffer. RenderEntries
 * looks up and clones the unit of each entry, and the clone renders into a CollectingSink that
 * appends to the result's own samples. The buffer's size before a render is therefore the position
 * of a join or of a phone's start.
 */
#include "tests/voice/UnitSpeech.h"

#include <algorithm>
#include <stdexcept>

#include "engine/signal/RenderContext.h"
#include "engine/signal/SegmentRenderer.h"

namespace german::test {

namespace {

class CollectingSink : public snv::SegmentSink {
 public:
  CollectingSink(snv::RenderContext& context, std::vector<int16_t>& samples) : SegmentSink(context), samples_(samples) {}
  int Append(bool, snv::PcmBlock& block, void*) override {
    // Samples arrive as byte pairs, low byte first: 0x34, 0x12 becomes 0x1234. An odd last byte is
    // dropped.
    for (size_t i = 0; i + 1 < block.size(); i += 2)
      samples_.push_back(static_cast<int16_t>(block[i] | block[i + 1] << 8));
    return 0;
  }

 private:
  std::vector<int16_t>& samples_;
};

}  // namespace

UnitSpeech RenderEntries(const snv::CMSegEnginePool& pool, const snv::FeatureModel& model, uint16_t pitch) {
  UnitSpeech speech;
  snv::RenderContext context;
  CollectingSink sink(context, speech.signal.samples);
  int32_t remainder = 0;  // what the units before did not meet of their durations, 0.1 ms
  // The first and last segments are skipped.
  for (int s = 1; s + 1 < model.SegmentCount(); ++s) {
    const snv::SegmentRecord& segment = model.Segment(s);
    speech.phoneStarts.push_back(speech.signal.samples.size());
    for (uint32_t e = 0; e < segment.entryCount; ++e) {
      const snv::MicrosegmentEntry& entry = segment.entries[e];
      const snv::CMSegSegment* unit = pool.FindUnit(entry.unitClass, entry.right, entry.left);
      if (unit == nullptr) throw std::runtime_error("an entry without a unit");
      // The settings below go to a clone, so the pool's unit keeps its own.
      snv::ModelPtr<snv::CMSegSegment> clone(unit->CloneInto(nullptr));
      // The first unit sets the rate, and every unit is converted to it.
      if (speech.signal.rate == 0) speech.signal.rate = clone->SampleRate();
      if (!speech.signal.samples.empty()) speech.joins.push_back(speech.signal.samples.size());
      clone->SetStereo(0);
      clone->SetSpeed(100);
      clone->Convert(static_cast<uint16_t>(speech.signal.rate), snv::Linear16);
      clone->SetPitchRange(pitch, pitch);
      clone->SetVolumeRange(0, 0);
      clone->SetTargetDuration(static_cast<uint16_t>(std::max(0, entry.duration + remainder)));
      if (!clone->Render(sink, nullptr)) throw std::runtime_error("a unit does not render");
      // When the carried remainder uses up the whole duration, the target is 0 and the rest is
      // carried on: 300 with a remainder of -350 leaves -50. Otherwise the clone is asked after
      // rendering.
      remainder = std::max(0, entry.duration + remainder) == 0 ? entry.duration + remainder
                                                                : clone->ScaledNaturalLength();
    }
  }
  return speech;
}

}  // namespace german::test
