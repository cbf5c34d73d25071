// The SSML reader over any bytes: as UTF-8 (what speech-dispatcher and the
// host hand it) and as raw UTF-16 units. Every fragment's text and
// phonemes are read to their ends, so that a fragment pointing outside its
// storage shows.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "tools/enginehost/SsmlReader.h"
#include "tools/enginehost/Utf16.h"

namespace {

void Walk(sonvel::FragmentList& fragments) {
  size_t sum = 0;
  size_t count = 0;
  for (const SPVTEXTFRAG* fragment = fragments.Head(); fragment != nullptr; fragment = fragment->pNext) {
    if (fragment->ulTextLen > 0 && fragment->pTextStart == nullptr) __builtin_trap();
    for (ULONG i = 0; i < fragment->ulTextLen; ++i) sum += fragment->pTextStart[i];
    for (const SPPHONEID* phone = fragment->State.pPhoneIds; phone != nullptr && *phone != 0; ++phone) sum += *phone;
    ++count;
  }
  if (count != fragments.Size()) __builtin_trap();
  volatile size_t keep = sum;
  (void)keep;
}

void Read(std::u16string_view document) {
  for (sonvel::SsmlPassage& passage : sonvel::ReadSsml(document, sonvel::DefaultSpeakState())) Walk(passage.fragments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Read(sonvel::Utf16FromUtf8Lenient(std::string_view(reinterpret_cast<const char*>(data), size)));
  sonvel::Utf16String units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  Read(units);
  return 0;
}
