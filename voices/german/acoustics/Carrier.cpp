/*
 * Builds the phoneme string that makes eSpeak NG say one phone pair, together with the list of
 * phones it should yield. The phones are first laid out as slots, then at most one slot is marked
 * as stressed, and last a single pass writes the input string and the codes side by side, so both
 * keep the same order.
 */
#include "voices/german/acoustics/Carrier.h"

#include <stdexcept>

#include "engine/framework/Phonemes.h"

namespace german {

namespace {

constexpr uint8_t ContextVowel = 'a';
constexpr uint8_t ContextStop = 't';
// eSpeak NG says its postvocalic "r" as "R" before a vowel: this phone gets
// a consonant after it.
constexpr uint8_t PostvocalicR = 'r';

uint8_t ContextAfter(uint8_t code, PhoneClass c) {
  return IsVowelClass(c) || code == PostvocalicR ? ContextStop : ContextVowel;
}

bool IsFullVowel(PhoneClass c) { return IsVowelClass(c) && c != PhoneClass::Schwa; }

struct Slot {
  uint8_t code;
  bool stressed = false;
};

}  // namespace

// A consonant before a full vowel gives pause, a, left, right, t, pause, so left is 2 and the
// stress falls on index 3. A pause in the pair takes the place of the outer pause and gets no
// context phone.
Carrier MakeCarrier(const PhoneTable& phones, uint8_t left, uint8_t right) {
  const PhoneClass leftClass = phones.ClassOf(left);
  const PhoneClass rightClass = phones.ClassOf(right);
  if (leftClass == PhoneClass::None || rightClass == PhoneClass::None)
    throw std::invalid_argument("no phone of the table for a carrier");

  std::vector<Slot> slots;
  slots.push_back({snv::PhonemePause});
  if (leftClass != PhoneClass::Pause) slots.push_back({IsVowelClass(leftClass) ? ContextStop : ContextVowel});
  // When the left phone is itself the pause, the slot pushed first already stands for it and the
  // index is 0.
  const size_t leftIndex = slots.size() - (leftClass == PhoneClass::Pause ? 1 : 0);
  if (leftClass != PhoneClass::Pause) slots.push_back({left});
  slots.push_back({right});
  if (rightClass != PhoneClass::Pause) {
    slots.push_back({ContextAfter(right, rightClass)});
    slots.push_back({snv::PhonemePause});
  }

  // Stress: the pair's first full vowel, else the context vowel after it,
  // else the one before.
  const size_t rightIndex = leftIndex + 1;
  size_t stress = slots.size();
  // The candidates are in order of preference and the first full vowel wins. With leftIndex 0 the
  // last candidate wraps to a huge value, which the bounds test rejects. When nothing qualifies,
  // stress stays at slots.size() and no slot is marked.
  for (size_t i : {leftIndex, rightIndex, rightIndex + 1, leftIndex - 1})
    if (i < slots.size() && stress == slots.size() && IsFullVowel(phones.ClassOf(slots[i].code))) stress = i;
  if (stress < slots.size()) slots[stress].stressed = true;

  Carrier carrier;
  carrier.left = leftIndex;
  carrier.input = "[[";
  for (size_t i = 0; i < slots.size(); ++i) {
    const PhoneEntry* entry = phones.Representative(slots[i].code);
    if (i > 0) carrier.input += '|';
    if (slots[i].stressed) carrier.input += '\'';
    carrier.input += slots[i].code == snv::PhonemePause ? std::string("_:") : entry->espeak;
    carrier.codes.push_back(slots[i].code);
  }
  carrier.input += "]]";
  return carrier;
}

}  // namespace german
