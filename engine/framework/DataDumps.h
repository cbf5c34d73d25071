#pragma once

#include <cstdint>
#include <string>

// The trace dumps of a unit's DATA by stage: text references with their
// texts, phoneme items as SAMPA, microsegment records, audio as a byte count.

namespace snv {

void DumpTextData(const uint8_t* data, uint32_t length);
void DumpPhonemeData(const uint8_t* data, uint32_t length, int level);
void DumpMicrosegmentData(const uint8_t* data, uint32_t length);
void DumpAudioData(uint32_t length);

// A microsegment as its left and right phone, the one it belongs to in
// brackets (the left for class 0, the right for class 1), and its duration
// in 0.1 ms: "[a]t d=12.5ms".
std::string MicrosegmentText(uint16_t unitClass, uint16_t left, uint16_t right, uint16_t duration);

}  // namespace snv
