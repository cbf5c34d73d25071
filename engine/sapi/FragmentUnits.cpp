#include "engine/sapi/FragmentUnits.h"

#include <cstring>

#include "engine/framework/TextReference.h"
#include "platform/com/TaskMemory.h"
#include "platform/text/CodePage.h"

namespace snv {

namespace {

// SAPI bookmarks carry at most this many characters of their name.
constexpr ULONG MaxBookmarkCharacters = 255;

// The empty text the settings unit refers to.
constexpr char EmptyText[] = "";

}  // namespace

FragmentUnits::FragmentUnits(MainBase& engine, Prosody& prosody, SiteSettings& site)
    : engine_(engine), prosody_(prosody), site_(site) {}

FragmentUnits::~FragmentUnits() {
  for (char* text : texts_) platform::TaskMemFree(text);
}

const char* FragmentUnits::PartOfSpeechMarker(SPPARTOFSPEECH partOfSpeech) {
  switch (partOfSpeech) {
    case SPPS_Noun: return "_\\$NNAL\\";
    case SPPS_Verb: return "_\\$VVAL\\";
    case SPPS_Modifier: return "_\\$ADJF\\";
    case SPPS_Function: return "_\\$APPR\\";
    case SPPS_Interjection: return "_\\$INTJ\\";
    default: return static_cast<int>(partOfSpeech) > 0 ? "" : nullptr;
  }
}

bool FragmentUnits::Add(const SPVTEXTFRAG& fragment) {
  switch (fragment.State.eAction) {
    case SPVA_Speak:
      AddSpeak(fragment);
      FlushText();
      return true;
    case SPVA_Silence:
      rec::AddS32(text_, rec::AudioSilence, static_cast<int32_t>(fragment.State.SilenceMSecs));
      return false;
    case SPVA_Pronounce:
      AddPhonemes(fragment.State.pPhoneIds);
      return false;
    case SPVA_Bookmark:
      AddBookmark(fragment);
      return false;
    case SPVA_SpellOut:
      AddSpellOut(fragment);
      return false;
    default:
      FlushText();
      return true;
  }
}

int FragmentUnits::FlushText() { return text_.FlushUnit(textStream_); }

int FragmentUnits::FinishSettings() {
  return AppendTextReference(settings_, EmptyText, 0) && settings_.FlushUnit(settingsStream_);
}

void FragmentUnits::AddSpeak(const SPVTEXTFRAG& fragment) {
  const SPVSTATE& state = fragment.State;
  if (state.LangID != 0) rec::AddU16(text_, rec::SysLanguage, state.LangID);
  if (state.EmphAdj != prosody_.emphasis) {
    prosody_.emphasis = state.EmphAdj;
    if (state.EmphAdj != 0) rec::AddEmpty(text_, rec::PCEmphasize);
  }
  USHORT siteVolume = 0;
  if (site_.Volume(siteVolume)) engine_.SetVolume(static_cast<int16_t>(siteVolume));
  AddProsody(state);
  if (fragment.ulTextLen > 0 && fragment.pTextStart != nullptr) AddText(fragment);
}

void FragmentUnits::AddProsody(const SPVSTATE& state) {
  if (state.Volume != prosody_.volume) {
    prosody_.volume = state.Volume;
    AddSetting(rec::VMVolume, static_cast<int32_t>(state.Volume));
  }
  LONG siteRate = 0;
  int32_t speed = site_.Rate(siteRate) ? SpeedStep(state.RateAdj, siteRate) : state.RateAdj + 10;
  if (speed != prosody_.speed) {
    prosody_.speed = speed;
    AddSetting(rec::VMSpeed, speed * speed);
  }
  int32_t pitch = state.PitchAdj.MiddleAdj + 10;
  if (pitch != prosody_.pitch) {
    prosody_.pitch = pitch;
    AddSetting(rec::VMPitch, pitch * 5);
  }
  prosody_.range = state.PitchAdj.RangeAdj;
}

// Prosody goes to both streams: the settings unit carries every change
// ahead of the text.
void FragmentUnits::AddSetting(rec::Kind kind, int32_t value) {
  rec::AddVM(text_, kind, 0, value);
  rec::AddVM(settings_, kind, 0, value);
}

void FragmentUnits::AddText(const SPVTEXTFRAG& fragment) {
  const char* marker = PartOfSpeechMarker(fragment.State.ePartOfSpeech);
  size_t markerLength = marker != nullptr ? std::strlen(marker) : 0;
  size_t length = fragment.ulTextLen;
  auto* text = static_cast<char*>(platform::TaskMemAlloc(length + 1 + markerLength));
  if (text == nullptr) return;
  texts_.push_back(text);
  size_t bytes = platform::AnsiFromWide(fragment.pTextStart, length, text);
  if (marker != nullptr) {
    // The marker must touch the word; the first character always stays.
    while (bytes > 1 && text[bytes - 1] == ' ') --bytes;
    std::memcpy(text + bytes, marker, markerLength);
    bytes += markerLength;
  }
  text[bytes] = '\0';
  rec::AddOffsetLength(text_, rec::MsgSentence, static_cast<int32_t>(fragment.ulTextSrcOffset),
                       static_cast<int32_t>(fragment.ulTextLen));
  AppendTextReference(text_, text, static_cast<uint32_t>(bytes));
}

// A SpellOut record switches the text front-end's spelling mode over. SAPI's
// spell-out fragment carries the text to spell: the mode goes on for that
// text and off again for what follows, in the next unit. A fragment without
// text only switches the mode, for the text that follows it.
void FragmentUnits::AddSpellOut(const SPVTEXTFRAG& fragment) {
  rec::AddU8(text_, rec::SpellOut, 1);
  if (fragment.ulTextLen == 0 || fragment.pTextStart == nullptr) return;
  AddSpeak(fragment);
  FlushText();
  rec::AddU8(text_, rec::SpellOut, 1);
}

void FragmentUnits::AddPhonemes(const SPPHONEID* phonemes) {
  if (phonemes == nullptr) return;
  for (; *phonemes != 0; ++phonemes) {
    rec::AddU8(text_, rec::MsgPhon, static_cast<uint8_t>(static_cast<uint16_t>(*phonemes) & 0xFF));
  }
}

void FragmentUnits::AddBookmark(const SPVTEXTFRAG& fragment) {
  WCHAR name[MaxBookmarkCharacters + 1] = {};
  ULONG count = 0;
  if (fragment.pTextStart != nullptr) {
    while (count < fragment.ulTextLen && count < MaxBookmarkCharacters && fragment.pTextStart[count] != 0) {
      name[count] = fragment.pTextStart[count];
      ++count;
    }
  }
  rec::AddBookMark(text_, name, static_cast<uint32_t>(2 * count + 2));
}

}  // namespace snv
