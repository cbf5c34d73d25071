/*
 * Collects what is to be spoken as pieces that own their text and phonemes, then lays an array of
 * SPVTEXTFRAG over them whose pointers lead into those pieces. Adding, appending or changing
 * pieces empties that array, because a grown string or vector may have moved what it points to.
 * Head therefore has to run after the last change, and its result must be used up before the next
 * one.
 */
#include "tools/enginehost/FragmentList.h"

namespace sonvel {

namespace {

constexpr LANGID kGerman = 0x407;
constexpr ULONG kFullVolume = 100;

}  // namespace

SPVSTATE DefaultSpeakState() {
  SPVSTATE state{};
  state.eAction = SPVA_Speak;
  state.LangID = kGerman;
  state.Volume = kFullVolume;
  state.ePartOfSpeech = SPPS_NotOverriden;
  return state;
}

// SilenceMSecs and pPhoneIds are left out of the comparison: AddPiece resets both, so leftovers in
// a caller's state do not keep two texts apart.
bool SameSpeakState(const SPVSTATE& a, const SPVSTATE& b) {
  return a.eAction == b.eAction && a.LangID == b.LangID && a.EmphAdj == b.EmphAdj && a.RateAdj == b.RateAdj &&
         a.Volume == b.Volume && a.PitchAdj.MiddleAdj == b.PitchAdj.MiddleAdj &&
         a.PitchAdj.RangeAdj == b.PitchAdj.RangeAdj && a.ePartOfSpeech == b.ePartOfSpeech;
}

void FragmentList::AddText(const SPVSTATE& state, std::u16string_view text, ULONG sourceOffset) {
  AddJoinable(SPVA_Speak, state, text, sourceOffset);
}

void FragmentList::AddSpellOut(const SPVSTATE& state, std::u16string_view text, ULONG sourceOffset) {
  AddJoinable(SPVA_SpellOut, state, text, sourceOffset);
}

void FragmentList::AddSilence(const SPVSTATE& state, ULONG milliseconds, ULONG sourceOffset) {
  // AddPiece zeroes the length, so it has to be set on the stored piece; a value in the caller's
  // state would be lost.
  AddPiece(SPVA_Silence, state, {}, sourceOffset).state.SilenceMSecs = milliseconds;
}

void FragmentList::AddBookmark(const SPVSTATE& state, std::u16string_view name, ULONG sourceOffset) {
  AddPiece(SPVA_Bookmark, state, name, sourceOffset);
}

void FragmentList::AddPronounce(const SPVSTATE& state, const std::vector<uint8_t>& phonemes, std::u16string_view text,
                                ULONG sourceOffset) {
  Piece& piece = AddPiece(SPVA_Pronounce, state, text, sourceOffset);
  piece.phonemes.assign(phonemes.begin(), phonemes.end());
  // The zero is pushed even for an empty phoneme list, so Head then gives a pointer to a bare
  // terminator instead of nullptr.
  piece.phonemes.push_back(0);
}

void FragmentList::AddJoinable(SPVACTIONS action, const SPVSTATE& state, std::u16string_view text,
                               ULONG sourceOffset) {
  if (text.empty()) return;
  if (!pieces_.empty()) {
    Piece& last = pieces_.back();
    // The caller's state may carry any action, so the one that will be stored is put in before
    // comparing.
    SPVSTATE wanted = state;
    wanted.eAction = action;
    // "Hallo" at offset 10 ends at 15, so text at 15 joins it and text at 16 starts a new piece. A
    // decoded entity is shorter than its source, so the text after it does not join either.
    if (SameSpeakState(last.state, wanted) && last.sourceOffset + last.text.size() == sourceOffset) {
      last.text += text;
      linked_.clear();
      return;
    }
  }
  AddPiece(action, state, text, sourceOffset);
}

FragmentList::Piece& FragmentList::AddPiece(SPVACTIONS action, const SPVSTATE& state, std::u16string_view text,
                                            ULONG sourceOffset) {
  linked_.clear();
  Piece& piece = pieces_.emplace_back();
  piece.state = state;
  piece.state.eAction = action;
  piece.state.SilenceMSecs = 0;
  piece.state.pPhoneIds = nullptr;
  piece.text = Utf16String(text);
  piece.sourceOffset = sourceOffset;
  return piece;
}

void FragmentList::SpellOutText() {
  linked_.clear();
  for (Piece& piece : pieces_) {
    if (piece.state.eAction == SPVA_Speak) piece.state.eAction = SPVA_SpellOut;
  }
}

void FragmentList::Append(const FragmentList& other) {
  linked_.clear();
  // Pieces are copied as they stand: text at the seam stays two fragments even where AddText would
  // have joined it.
  pieces_.insert(pieces_.end(), other.pieces_.begin(), other.pieces_.end());
}

const SPVTEXTFRAG* FragmentList::Head() {
  if (pieces_.empty()) return nullptr;
  // Brought to full size before the loop, since the pNext pointers would dangle if the vector grew
  // while they were being set.
  linked_.assign(pieces_.size(), SPVTEXTFRAG{});
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece& piece = pieces_[i];
    SPVTEXTFRAG& fragment = linked_[i];
    fragment.pNext = i + 1 < pieces_.size() ? &linked_[i + 1] : nullptr;
    fragment.State = piece.state;
    // Set only here and not in the stored state, because the phoneme vectors move or get copied
    // along with their pieces.
    fragment.State.pPhoneIds = piece.phonemes.empty() ? nullptr : piece.phonemes.data();
    fragment.pTextStart = piece.text.empty() ? nullptr : piece.text.c_str();
    fragment.ulTextLen = static_cast<ULONG>(piece.text.size());
    fragment.ulTextSrcOffset = piece.sourceOffset;
  }
  return linked_.data();
}

}  // namespace sonvel
