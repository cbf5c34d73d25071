#pragma once

#include <cstdint>

#include "engine/prosody/IntonationMarks.h"
#include "engine/prosody/IntonationTables.h"

// Choosing types by the data set: the sentence type gives IP types by
// position, each IP type AP types by position, each AP type its boundary
// tone and its accents (the default one, or a random candidate for words in
// a phrase slot with two accents or more). Marks of value 1 become the
// chosen records' type values.

namespace snv {

// The linear congruential generator of one call. Its state lives in the
// call, so equal input gives equal output on any thread.
class IntonationRandom {
 public:
  explicit IntonationRandom(uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_;
};

// Phrase slots of a call: IPs, APs per IP, RPs per AP, accents per RP. The
// counters are 8-bit, as the marks are.
struct PhraseCounts {
  static constexpr int Slots = 15;
  uint8_t ipSlots = 0;
  uint8_t apSlots[Slots] = {};
  uint8_t rpSlots[Slots][Slots] = {};
  // The last index is a word slot, which may reach 15.
  uint8_t accents[Slots][Slots][Slots + 1] = {};
};

PhraseCounts CountPhrases(const IntonationMarks& marks);

// Selection over the counted marks; seed is the byte length of the call's
// input. Returns the chosen sentence-type record (nullptr when table 5 is
// empty).
const SentenceTypeRecord* SelectTypes(const IntonationTables& tables, IntonationMarks& marks, uint32_t seed);

// The next position in a row of `rows` entries repeating the stretch from
// repeatStart to repeatEnd over `slots` slots, after `chosen` choices.
int AdvancePosition(int position, int repeatStart, int repeatEnd, int rows, int slots, int chosen);

}  // namespace snv
