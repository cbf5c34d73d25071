#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "voices/german/phones/PhoneTable.h"

// A carrier: phoneme input for eSpeak NG that says one phone pair in the
// middle of a short nonsense word between pauses, so that both phones have
// natural neighbours on their far sides and the pair's vowel is stressed.
//   pause, [context], left, right, [context], pause
// A consonant gets the vowel "a" on its far side, a vowel the stop "t".

namespace german {

struct Carrier {
  std::string input;           // "[[...]]"
  std::vector<uint8_t> codes;  // the phones it should give, pauses included
  size_t left = 0;             // index of the pair's left phone in codes
};

Carrier MakeCarrier(const PhoneTable& phones, uint8_t left, uint8_t right);

}  // namespace german
