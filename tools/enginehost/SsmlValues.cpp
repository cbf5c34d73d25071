/*
 * Turns the text of SSML attributes into the whole numbers SAPI takes for rate, pitch, volume and
 * silence. The prosody converters look the trimmed text up in a small label table first, then read
 * it as a number with an optional sign and unit. Sign and unit together decide whether the result
 * starts from the current value, the base or neither. Their results pass through a clamp that also
 * rounds, while text that fits no form yields nothing, so a caller can tell it from a real zero.
 * No state is kept between calls.
 */
#include "tools/enginehost/SsmlValues.h"

#include <cmath>
#include <string>

namespace sonvel {

namespace {

// The semitones of a pitch given in hertz are counted from this voice
// pitch, a man's speaking voice like the demo voice's.
constexpr double kReferencePitchHz = 110.0;

// "+12.5%": a sign (if written), the number and the unit after it.
struct Quantity {
  double number = 0;
  bool hasSign = false;
  std::string unit;
};

// Characters beyond ASCII become 0x7F instead of being dropped, so stray ones cannot vanish and
// leave a valid label or unit behind.
std::string Ascii(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '\x7F';
  return out;
}

std::string Trimmed(std::u16string_view text) {
  std::string out = Ascii(text);
  size_t start = out.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  size_t end = out.find_last_not_of(" \t\r\n");
  return out.substr(start, end - start + 1);
}

// Reads "+12.5%" as sign +, three digits making 12.5, and unit "%". Either side of the point may
// be missing ("5." or ".5"), but not both. Exponents are not read: "1e3" gives 1 with the unit
// "e3", which the callers refuse.
std::optional<Quantity> ReadQuantity(std::u16string_view text) {
  std::string value = Trimmed(text);
  Quantity quantity;
  size_t pos = 0;
  double sign = 1;
  if (pos < value.size() && (value[pos] == '+' || value[pos] == '-')) {
    quantity.hasSign = true;
    sign = value[pos] == '-' ? -1 : 1;
    ++pos;
  }
  size_t digits = 0;
  double number = 0;
  for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos, ++digits) {
    number = number * 10 + (value[pos] - '0');
  }
  if (pos < value.size() && value[pos] == '.') {
    double scale = 0.1;
    for (++pos; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos, ++digits, scale /= 10) {
      number += (value[pos] - '0') * scale;
    }
  }
  // A very long run of digits overflows the double to infinity, which must not reach the
  // arithmetic of the callers.
  if (digits == 0 || !std::isfinite(number)) return std::nullopt;
  quantity.number = sign * number;
  quantity.unit = value.substr(pos);
  // Blanks between number and unit are allowed, so "10 %" has the unit "%"; those at the end went
  // with the trimming.
  size_t unitStart = quantity.unit.find_first_not_of(" \t");
  quantity.unit = unitStart == std::string::npos ? std::string() : quantity.unit.substr(unitStart);
  return quantity;
}

template <typename T>
struct Label {
  const char* name;
  T value;
};

// The match is exact, case included: "Fast" is no label.
template <typename T, size_t N>
std::optional<T> FindLabel(const Label<T> (&labels)[N], const std::string& name) {
  for (const Label<T>& label : labels) {
    if (name == label.name) return label.value;
  }
  return std::nullopt;
}

// The limits are tested on the double, before rounding, because a huge value would not fit a LONG.
LONG ClampAdjustment(double steps) {
  if (steps < kLowestAdjustment) return kLowestAdjustment;
  if (steps > kHighestAdjustment) return kHighestAdjustment;
  return static_cast<LONG>(std::lround(steps));
}

// Written as a negated comparison so that NaN also ends as 0.
ULONG ClampVolume(double level) {
  if (!(level > 0)) return 0;
  if (level > 100) return 100;
  return static_cast<ULONG>(std::lround(level));
}

double SemitonesOfFactor(double factor) { return 12.0 * std::log2(factor); }

}  // namespace

// A factor of 3 gives 10 steps, and 2 gives 6.31, rounded to 6.
LONG RateStepsOfFactor(double factor) { return ClampAdjustment(10.0 * std::log(factor) / std::log(3.0)); }

std::optional<ULONG> BreakMilliseconds(std::optional<std::u16string_view> time,
                                       std::optional<std::u16string_view> strength) {
  if (time) {
    // A time that is present but unreadable makes the whole break yield nothing; the strength is
    // not tried in its place. Signed times such as "+500ms" are refused too.
    std::optional<Quantity> quantity = ReadQuantity(*time);
    if (!quantity || quantity->hasSign) return std::nullopt;
    double ms = 0;
    if (quantity->unit == "ms") {
      ms = quantity->number;
    } else if (quantity->unit == "s") {
      ms = quantity->number * 1000;
    } else {
      return std::nullopt;
    }
    // Compared before rounding, so an enormous time never reaches the conversion to ULONG. "1.5s"
    // gives 1500 and "90s" is cut to 60000.
    return ms >= kLongestBreakMs ? kLongestBreakMs : static_cast<ULONG>(std::lround(ms));
  }
  static constexpr Label<ULONG> kStrengths[] = {
      {"none", 0}, {"x-weak", 100}, {"weak", 250}, {"medium", 400}, {"strong", 700}, {"x-strong", 1200},
  };
  if (!strength) return 400;
  return FindLabel(kStrengths, Trimmed(*strength));
}

// Steps are logarithms of speed, so adding them multiplies the factors. With current at 2, "+20%"
// adds 1.66 and the sum 3.66 rounds to 4.
std::optional<LONG> RateAdjustment(std::u16string_view value, LONG current, LONG base) {
  static constexpr Label<double> kRates[] = {
      {"x-slow", 0.5}, {"slow", 0.75}, {"medium", 1.0}, {"fast", 1.5}, {"x-fast", 2.0}, {"default", 1.0},
  };
  if (std::optional<double> factor = FindLabel(kRates, Trimmed(value))) {
    return ClampAdjustment(base + 10.0 * std::log(*factor) / std::log(3.0));
  }
  std::optional<Quantity> quantity = ReadQuantity(value);
  if (!quantity) return std::nullopt;
  if (quantity->unit == "%") {
    // "+20%" changes the current rate; "120%" is a share of the normal one.
    double factor = quantity->hasSign ? 1.0 + quantity->number / 100.0 : quantity->number / 100.0;
    // The logarithm needs a positive factor; "-100%" would make it 0.
    if (!(factor > 0)) return std::nullopt;
    LONG from = quantity->hasSign ? current : base;
    return ClampAdjustment(from + 10.0 * std::log(factor) / std::log(3.0));
  }
  // A bare number is a multiple of the base rate: "2" adds 6.31 steps to it. With a sign it has no
  // meaning here and is refused.
  if (quantity->unit.empty() && !quantity->hasSign && quantity->number > 0) {
    return ClampAdjustment(base + 10.0 * std::log(quantity->number) / std::log(3.0));
  }
  return std::nullopt;
}

std::optional<LONG> PitchAdjustment(std::u16string_view value, LONG current, LONG base) {
  static constexpr Label<LONG> kPitches[] = {
      {"x-low", -8}, {"low", -4}, {"medium", 0}, {"high", 4}, {"x-high", 8}, {"default", 0},
  };
  if (std::optional<LONG> steps = FindLabel(kPitches, Trimmed(value))) return ClampAdjustment(base + *steps);
  std::optional<Quantity> quantity = ReadQuantity(value);
  if (!quantity) return std::nullopt;
  // Semitones and percentages are accepted only with a sign, as changes to the current pitch:
  // "+50%" is 12 * log2(1.5), about 7 steps.
  if (quantity->unit == "st" && quantity->hasSign) return ClampAdjustment(current + quantity->number);
  if (quantity->unit == "%" && quantity->hasSign) {
    double factor = 1.0 + quantity->number / 100.0;
    if (!(factor > 0)) return std::nullopt;
    return ClampAdjustment(current + SemitonesOfFactor(factor));
  }
  if (quantity->unit == "Hz") {
    // A signed value is an offset from the reference pitch: "+20Hz" compares 130 with 110 and adds
    // 2.89 steps to the current ones. An unsigned "220Hz" is an octave above the reference, 12
    // steps over the base, so a base of 0 ends at the limit of 10.
    double hz = quantity->hasSign ? kReferencePitchHz + quantity->number : quantity->number;
    if (!(hz > 0)) return std::nullopt;
    LONG from = quantity->hasSign ? current : base;
    return ClampAdjustment(from + SemitonesOfFactor(hz / kReferencePitchHz));
  }
  return std::nullopt;
}

std::optional<ULONG> VolumeLevel(std::u16string_view value, ULONG current, ULONG base) {
  static constexpr Label<ULONG> kVolumes[] = {
      {"silent", 0}, {"x-soft", 20}, {"soft", 40}, {"medium", 60}, {"loud", 80}, {"x-loud", 100},
  };
  std::string label = Trimmed(value);
  // Kept out of the table because it depends on the base, while the other labels are fixed levels
  // whatever the base is.
  if (label == "default") return base;
  if (std::optional<ULONG> level = FindLabel(kVolumes, label)) return level;
  std::optional<Quantity> quantity = ReadQuantity(value);
  if (!quantity) return std::nullopt;
  // Decibels change the current level with or without a sign: "-6dB" takes 50 to about 25.
  if (quantity->unit == "dB") return ClampVolume(current * std::pow(10.0, quantity->number / 20.0));
  if (quantity->unit == "%") {
    double factor = quantity->hasSign ? 1.0 + quantity->number / 100.0 : quantity->number / 100.0;
    return ClampVolume((quantity->hasSign ? current : base) * factor);
  }
  // "+10" adds to the current level, but "70" sets 70 without regard to the base. The sum is a
  // double, so going below zero reaches the clamp as a negative number and does not wrap.
  if (quantity->unit.empty()) return ClampVolume(quantity->hasSign ? current + quantity->number : quantity->number);
  return std::nullopt;
}

}  // namespace sonvel
