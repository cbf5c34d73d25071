#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/sapi/SapiTypes.h"
#include "tools/enginehost/Utf16.h"

// The list of text fragments a host hands to the engine's Speak, as SAPI
// builds it from its input: text to speak, silences, bookmarks, text to
// spell out and phonemes to pronounce, each with the state it is spoken in.
// The list owns its texts and phonemes.

namespace sonvel {

// The state of a host's plain text: German at full volume, nothing adjusted.
SPVSTATE DefaultSpeakState();

class FragmentList {
 public:
  // Text to speak. Text that continues the last fragment (same action and
  // state, and its source offset right after that fragment's) joins it.
  void AddText(const SPVSTATE& state, std::u16string_view text, ULONG sourceOffset);
  // Text to spell out, joined the same way.
  void AddSpellOut(const SPVSTATE& state, std::u16string_view text, ULONG sourceOffset);
  void AddSilence(const SPVSTATE& state, ULONG milliseconds, ULONG sourceOffset);
  void AddBookmark(const SPVSTATE& state, std::u16string_view name, ULONG sourceOffset);
  // Phoneme codes of the engine's inventory, with the text they stand for.
  void AddPronounce(const SPVSTATE& state, const std::vector<uint8_t>& phonemes, std::u16string_view text,
                    ULONG sourceOffset);

  // Every text to speak becomes text to spell out.
  void SpellOutText();
  // The other list's fragments after these.
  void Append(const FragmentList& other);

  bool Empty() const { return pieces_.empty(); }
  size_t Size() const { return pieces_.size(); }

  // The linked list for Speak; valid until the list changes. nullptr when
  // the list is empty.
  const SPVTEXTFRAG* Head();

 private:
  struct Piece {
    SPVSTATE state{};
    Utf16String text;
    ULONG sourceOffset = 0;
    std::vector<SPPHONEID> phonemes;  // zero-ended when there are any
  };

  void AddJoinable(SPVACTIONS action, const SPVSTATE& state, std::u16string_view text, ULONG sourceOffset);
  Piece& AddPiece(SPVACTIONS action, const SPVSTATE& state, std::u16string_view text, ULONG sourceOffset);

  std::vector<Piece> pieces_;
  std::vector<SPVTEXTFRAG> linked_;
};

// Whether two states speak alike (the action and the adjustable settings).
bool SameSpeakState(const SPVSTATE& a, const SPVSTATE& b);

}  // namespace sonvel
