#pragma once

#include <cstdint>

// The trace dumps of a unit's DATA by stage: text references with their
// texts, phoneme items as SAMPA, audio as a byte count.

namespace snv {

void DumpTextData(const uint8_t* data, uint32_t length);
void DumpPhonemeData(const uint8_t* data, uint32_t length, int level);
void DumpAudioData(uint32_t length);

}  // namespace snv
