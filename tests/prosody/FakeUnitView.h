/*
 * Lets a test run unit selection over a bare list of phone codes and then compare the entries it
 * added, in call order, with expected ones.
 */
#pragma once

// A segment table of phones only, which records the entries a selection
// run adds.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/FeatureViews.h"

namespace snv::pooltest {

// The phoneme code of a SAMPA spelling.
inline uint8_t Ph(const char* sampa) {
  // The lowest matching code wins. An unknown spelling gives 0, the same value Phone() returns
  // outside the table, so a typing error here does not show by itself.
  for (int code = 0; code < 256; ++code)
    if (std::string(SampaOf(static_cast<uint8_t>(code))) == sampa) return static_cast<uint8_t>(code);
  return 0;
}

// Right comes before left, as in AddEntry(), although the printed form puts left first.
struct Entry {
  int segment;
  uint16_t unitClass;
  uint16_t right;
  uint16_t left;
  uint16_t weight;
  uint16_t unitFlag;
  friend bool operator==(const Entry&, const Entry&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Entry& e) {
    return out << "{segment " << e.segment << ", class " << e.unitClass << ", " << SampaOf(static_cast<uint8_t>(e.left))
               << "-" << SampaOf(static_cast<uint8_t>(e.right)) << ", weight " << e.weight << ", flag " << e.unitFlag
               << "}";
  }
};

class FakeUnitView final : public UnitView {
 public:
  explicit FakeUnitView(std::vector<uint8_t> phones) : phones_(std::move(phones)) {}
  // Does nothing, so the test that created the view keeps ownership and can still read its
  // entries.
  void Release() override {}
  int SegmentCount() const override { return static_cast<int>(phones_.size()); }
  uint8_t Phone(int segment) const override {
    return segment >= 0 && segment < SegmentCount() ? phones_[static_cast<size_t>(segment)] : 0;
  }
  void AddEntry(int segment, uint16_t unitClass, uint16_t right, uint16_t left, uint16_t duration,
                uint16_t unitFlag) override {
    // The duration argument lands in the field called weight. The segment number is not checked,
    // so an entry outside the table is recorded too.
    entries.push_back({segment, unitClass, right, left, duration, unitFlag});
  }

  std::vector<Entry> entries;

 private:
  std::vector<uint8_t> phones_;
};

}  // namespace snv::pooltest
