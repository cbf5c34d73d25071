/*
 * Takes settings as name=value lines and turns them into the values SAPI works with. Apply checks
 * and stores; SiteRate, SiteVolume and BaseState compute their results from the stored fields at
 * each call, so a change counts from the next call on. The conversions do no range checks of their
 * own and rely on those made in Apply.
 */
#include "tools/sd_sonvel/ModuleSettings.h"

#include <cerrno>
#include <cstdlib>

#include "tools/enginehost/FragmentList.h"
#include "tools/enginehost/LanguageTags.h"

namespace sonvel::module {

namespace {

// The ends of speech-dispatcher's scale; SiteVolume maps -100 to 0, 0 to 50 and 100 to 100.
constexpr int kLowest = -100;
constexpr int kHighest = 100;
constexpr LANGID kGerman = 0x407;
// speech-dispatcher writes this for a value it has not been given.
constexpr std::string_view kUnset = "NULL";

std::optional<int> ParseLevel(std::string_view text) {
  std::string value(text);
  if (value.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  long number = std::strtol(value.c_str(), &end, 10);
  // The number must fill the whole text and lie in the range: "10" passes, "10x" and "101" do not.
  if (errno != 0 || end != value.c_str() + value.size() || number < kLowest || number > kHighest) return std::nullopt;
  return static_cast<int>(number);
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> allowed) {
  for (std::string_view word : allowed) {
    if (value == word) return true;
  }
  return false;
}

// -100..100 onto -10..10, to the nearest step.
LONG Tenths(int level) { return static_cast<LONG>(level >= 0 ? (level + 5) / 10 : -((-level + 5) / 10)); }

}  // namespace

bool ModuleSettings::Apply(std::string_view line) {
  // The first "=" divides the line, so a value may hold further ones.
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  std::string_view name = line.substr(0, equals);
  std::string_view value = line.substr(equals + 1);
  auto level = [&](int& setting) {
    std::optional<int> parsed = ParseLevel(value);
    // A refused value leaves the setting as it was.
    if (parsed) setting = *parsed;
    return parsed.has_value();
  };
  auto word = [&](std::string& setting, std::initializer_list<std::string_view> allowed) {
    // An unset value is accepted and keeps the current word.
    if (value == kUnset) return true;
    if (!OneOf(value, allowed)) return false;
    setting = value;
    return true;
  };
  if (name == "rate") return level(rate);
  if (name == "pitch") return level(pitch);
  if (name == "pitch_range") return level(pitchRange);
  if (name == "volume") return level(volume);
  if (name == "punctuation_mode") return word(punctuation, {"none", "some", "most", "all"});
  if (name == "cap_let_recogn") return word(capitalLetters, {"none", "spell", "icon"});
  if (name == "spelling_mode") {
    if (value == kUnset) return true;
    if (!OneOf(value, {"on", "off"})) return false;
    spelling = value == "on";
    return true;
  }
  if (name == "voice") {
    if (value == kUnset) return true;
    if (!OneOf(value, {"male1", "male2", "male3", "female1", "female2", "female3", "child_male", "child_female"}))
      return false;
    voiceType = value;
    return true;
  }
  if (name == "language") {
    if (value != kUnset) language = value;
    return true;
  }
  if (name == "synthesis_voice") {
    // Here an unset value clears the name, so that the voice type decides again.
    synthesisVoice = value == kUnset ? std::string() : std::string(value);
    return true;
  }
  // Settings of later servers mean nothing to this module.
  return true;
}

// Halves round away from zero: 44 gives 4, 45 gives 5 and -45 gives -5.
LONG ModuleSettings::SiteRate() const { return Tenths(rate); }

// The lower half of the scale fades to silence; speech-dispatcher's own
// default volume (100) is the voice's full level.
USHORT ModuleSettings::SiteVolume() const { return static_cast<USHORT>((volume - kLowest) / 2); }

SPVSTATE ModuleSettings::BaseState() const {
  SPVSTATE state = DefaultSpeakState();
  // The voices speak German; another language keeps them speaking it.
  std::optional<LANGID> id = LanguageIdOfTag(language);
  // The low ten bits of a LANGID are the primary language: 0x407 and 0xC07 both give 7, so
  // Austrian German is kept, while 0x409 gives 9 and falls back to 0x407.
  state.LangID = id && (*id & 0x3FF) == (kGerman & 0x3FF) ? *id : kGerman;
  state.PitchAdj.MiddleAdj = Tenths(pitch);
  state.PitchAdj.RangeAdj = Tenths(pitchRange);
  return state;
}

}  // namespace sonvel::module
