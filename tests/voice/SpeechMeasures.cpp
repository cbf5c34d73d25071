/*
 * Measures recorded or synthesised speech: its level, its pitch over time, the spectral distance
 * between two signals, and how much a join stands out from its surroundings. Level, pitch and
 * cepstra are computed on short overlapping or adjoining frames, with durations in seconds turned
 * into samples by the signal's rate. For the distance, both signals become mel cepstra, a warping
 * path pairs their frames, and the paired distances are averaged. Frames far below the loudest one
 * are left out, so that pauses do not sway the results.
 */
#include "tests/voice/SpeechMeasures.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace german::test {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Relative to a full scale of 32768, so an RMS of 3276.8 gives -20 dB. Silence has no logarithm
// and is set to -120.
double LevelDb(double rms) { return rms > 0 ? 20 * std::log10(rms / 32768) : -120; }

// Cuts off the fraction: 0.025 s at 22050 Hz is 551.25 and gives 551.
size_t Samples(double seconds, uint32_t rate) { return static_cast<size_t>(seconds * rate); }

// The levels of frames of `window` samples every `hop`.
std::vector<double> FrameLevels(const Signal& s, size_t window, size_t hop) {
  std::vector<double> levels;
  // A frame must fit whole, so a signal shorter than the window gives no levels. The hop must not
  // be 0, or the loop would not end.
  for (size_t at = 0; at + window <= s.samples.size(); at += hop) {
    double sum = 0;
    for (size_t i = at; i < at + window; ++i) sum += static_cast<double>(s.samples[i]) * s.samples[i];
    levels.push_back(LevelDb(std::sqrt(sum / window)));
  }
  return levels;
}

// A real FFT of one size, planned once.
class PowerSpectrum {
 public:
  explicit PowerSpectrum(size_t size)
      : size_(size), in_(fftw_alloc_real(size)), out_(fftw_alloc_complex(size / 2 + 1)),
        plan_(fftw_plan_dft_r2c_1d(static_cast<int>(size), in_, out_, FFTW_ESTIMATE)) {}
  ~PowerSpectrum() {
    fftw_destroy_plan(plan_);
    fftw_free(in_);
    fftw_free(out_);
  }
  // The object owns its buffers and plan, and a copy would free them twice.
  PowerSpectrum(const PowerSpectrum&) = delete;
  PowerSpectrum& operator=(const PowerSpectrum&) = delete;

  // Fill all of the input before Run, which transforms whatever the buffer holds.
  double* Input() { return in_; }
  // |X(k)|^2 for k = 0 ... size / 2.
  std::vector<double> Run() {
    fftw_execute(plan_);
    std::vector<double> power(size_ / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k) power[k] = out_[k][0] * out_[k][0] + out_[k][1] * out_[k][1];
    return power;
  }

 private:
  // Members are initialised in this order, and the plan needs both buffers, so it must stay last.
  size_t size_;
  double* in_;
  fftw_complex* out_;
  fftw_plan plan_;
};

double Mel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double Hz(double mel) { return 700 * (std::pow(10, mel / 2595) - 1); }

// Triangular mel filters over the bins of an FFT.
std::vector<std::vector<double>> MelFilters(size_t fftSize, uint32_t rate, int bands, double low, double high) {
  std::vector<double> edges;
  // Gives bands + 2 edges at equal steps in mel. Filter b rises from edge b to edge b + 1 and
  // falls to edge b + 2, so neighbours overlap by half.
  for (int i = 0; i <= bands + 1; ++i) edges.push_back(Hz(Mel(low) + (Mel(high) - Mel(low)) * i / (bands + 1)));
  std::vector<std::vector<double>> filters(static_cast<size_t>(bands), std::vector<double>(fftSize / 2 + 1, 0));
  for (int b = 0; b < bands; ++b)
    for (size_t k = 0; k <= fftSize / 2; ++k) {
      const double f = static_cast<double>(k) * rate / fftSize;
      const double rise = (f - edges[b]) / (edges[b + 1] - edges[b]);
      const double fall = (edges[b + 2] - f) / (edges[b + 2] - edges[b + 1]);
      // The lower of the two slopes is 1 at the middle edge and negative outside the triangle,
      // where it is cut to 0.
      filters[static_cast<size_t>(b)][k] = std::max(0.0, std::min(rise, fall));
    }
  return filters;
}

double Distance(const Cepstrum& a, const Cepstrum& b) {
  double sum = 0;
  for (int d = 0; d < CepstralOrder; ++d) sum += (a[d] - b[d]) * (a[d] - b[d]);
  return std::sqrt(sum);
}

}  // namespace

// Averages power, not decibels, over the frames within 40 dB of the loudest. Frames at -20, -20
// and -70 dB give -20, as the last one is skipped.
double SpeechLevelDb(const Signal& signal) {
  const size_t window = Samples(0.02, signal.rate);
  // A window of 0 samples would also be the hop, and the framing loop would never advance.
  if (window == 0) return -120;
  const std::vector<double> levels = FrameLevels(signal, window, window);
  if (levels.empty()) return -120;
  const double loudest = *std::max_element(levels.begin(), levels.end());
  double power = 0;
  size_t n = 0;
  for (double level : levels) {
    if (level < loudest - 40) continue;
    power += std::pow(10, level / 10);
    ++n;
  }
  return n ? 10 * std::log10(power / static_cast<double>(n)) : -120;
}

// Follows the YIN method: for each frame it looks for the lag at which the signal best repeats
// itself, and returns the rate divided by that lag, or 0 where the frame is quiet or no lag fits
// well enough.
std::vector<double> F0Track(const Signal& signal) {
  const auto& x = signal.samples;
  const size_t window = Samples(0.04, signal.rate), hop = Samples(0.01, signal.rate);
  // The lags searched cover 70 to 500 Hz; at 22050 Hz they run from 44 to 315 samples.
  const size_t shortest = signal.rate / 500, longest = signal.rate / 70;
  const std::vector<double> levels = FrameLevels(signal, window, hop);
  const double loudest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
  std::vector<double> track;
  // One lag beyond the longest is computed too, because the interpolation below reads the
  // neighbour on each side of the best lag.
  std::vector<double> difference(longest + 2);
  for (size_t frame = 0, at = 0; at + window + longest + 1 < x.size(); ++frame, at += hop) {
    if (frame < levels.size() && levels[frame] < loudest - 35) {
      track.push_back(0);
      continue;
    }
    // The cumulative mean normalised difference.
    double running = 0;
    difference[0] = 1;
    for (size_t tau = 1; tau <= longest + 1; ++tau) {
      double sum = 0;
      for (size_t j = at; j < at + window; ++j) {
        const double d = static_cast<double>(x[j]) - x[j + tau];
        sum += d * d;
      }
      running += sum;
      // Dividing by the mean so far keeps small lags from winning just because neighbouring
      // samples are alike. Digital silence has a running sum of 0 and gets 1, which counts as no
      // match.
      difference[tau] = running > 0 ? sum * static_cast<double>(tau) / running : 1;
    }
    size_t best = 0;
    // Takes the first dip below 0.15 and follows it to its bottom, rather than the lowest dip
    // overall, since a lag of two periods can match as well as one and would halve the pitch.
    for (size_t tau = shortest; tau <= longest; ++tau) {
      if (difference[tau] >= 0.15) continue;
      while (tau + 1 <= longest && difference[tau + 1] < difference[tau]) ++tau;
      best = tau;
      break;
    }
    if (best == 0) {
      track.push_back(0);
      continue;
    }
    const double a = difference[best - 1], b = difference[best], c = difference[best + 1];
    // Fits a parabola through three points to place the minimum between samples. With 0.10, 0.05
    // and 0.08 the shift is 0.5 * 0.02 / 0.08 = 0.125, so lag 116 becomes 116.125. Three points in
    // a line have no minimum and give no shift.
    const double shift = (a - 2 * b + c) != 0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0;
    track.push_back(signal.rate / (static_cast<double>(best) + shift));
  }
  return track;
}

// Zeros mark unvoiced frames and are dropped first. For an even count the upper middle value is
// taken: 100 and 110 give 110.
double MedianF0(const std::vector<double>& track) {
  std::vector<double> voiced;
  for (double f : track)
    if (f > 0) voiced.push_back(f);
  if (voiced.empty()) return 0;
  std::nth_element(voiced.begin(), voiced.begin() + static_cast<long>(voiced.size() / 2), voiced.end());
  return voiced[voiced.size() / 2];
}

CepstralFrames MelCepstra(const Signal& signal) {
  constexpr int Bands = 40;
  const size_t window = Samples(0.025, signal.rate), hop = Samples(0.005, signal.rate);
  // The next power of two that holds the window, such as 1024 for 551 samples.
  size_t fftSize = 1;
  while (fftSize < window) fftSize *= 2;
  PowerSpectrum spectrum(fftSize);
  const auto filters = MelFilters(fftSize, signal.rate, Bands, 60, std::min(8000.0, signal.rate / 2.0));
  std::vector<double> hann(window);
  for (size_t i = 0; i < window; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * Pi * static_cast<double>(i) / (window - 1));
  CepstralFrames frames;
  std::vector<double> logBands(Bands);
  for (size_t at = 0; at + window <= signal.samples.size(); at += hop) {
    double energy = 0;
    // The samples past the window must be zero, and the buffer is allocated without being cleared.
    std::fill(spectrum.Input(), spectrum.Input() + fftSize, 0.0);
    for (size_t i = 0; i < window; ++i) {
      spectrum.Input()[i] = signal.samples[at + i] / 32768.0 * hann[i];
      // Taken before the Hann window is applied, so the level is that of the signal itself.
      energy += static_cast<double>(signal.samples[at + i]) * signal.samples[at + i];
    }
    const std::vector<double> power = spectrum.Run();
    for (int b = 0; b < Bands; ++b) {
      double sum = 0;
      for (size_t k = 0; k < power.size(); ++k) sum += filters[static_cast<size_t>(b)][k] * power[k];
      // The floor keeps the logarithm finite in an empty band, and the factor 0.5 turns power into
      // amplitude.
      logBands[static_cast<size_t>(b)] = 0.5 * std::log(std::max(sum, 1e-10));  // of the amplitude
    }
    Cepstrum c{};
    // Starts at 1, leaving out the coefficient that is the sum of the bands. A mere change of
    // loudness adds the same amount to each band above the floor and so leaves the others as they
    // are.
    for (int d = 1; d <= CepstralOrder; ++d) {
      double sum = 0;
      for (int b = 0; b < Bands; ++b) sum += logBands[static_cast<size_t>(b)] * std::cos(Pi * d * (b + 0.5) / Bands);
      c[static_cast<size_t>(d - 1)] = sum * std::sqrt(2.0 / Bands);
    }
    frames.cepstra.push_back(c);
    frames.levelDb.push_back(LevelDb(std::sqrt(energy / window)));
  }
  return frames;
}

// Dynamic time warping: fills a table with the cheapest cost of reaching each pair of frames, then
// walks back from the last pair to the first. The path goes forward in both signals and skips no
// frame of either; it is empty if one signal has no frames.
std::vector<std::pair<size_t, size_t>> WarpPath(const std::vector<Cepstrum>& a, const std::vector<Cepstrum>& b) {
  const size_t n = a.size(), m = b.size();
  if (n == 0 || m == 0) return {};
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> cost(n * m, inf);
  auto at = [&](size_t i, size_t j) -> double& { return cost[i * m + j]; };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < m; ++j) {
      // Only the first pair may start from nothing; the others must be reached from a neighbour.
      double before = i == 0 && j == 0 ? 0 : inf;
      if (i > 0) before = std::min(before, at(i - 1, j));
      if (j > 0) before = std::min(before, at(i, j - 1));
      if (i > 0 && j > 0) before = std::min(before, at(i - 1, j - 1));
      at(i, j) = before + Distance(a[i], b[j]);
    }
  std::vector<std::pair<size_t, size_t>> path;
  for (size_t i = n - 1, j = m - 1;;) {
    path.emplace_back(i, j);
    if (i == 0 && j == 0) break;
    if (i == 0) {
      --j;
    } else if (j == 0) {
      --i;
    } else {
      const double diagonal = at(i - 1, j - 1), up = at(i - 1, j), left = at(i, j - 1);
      // On a tie the diagonal wins, which gives the shorter path.
      if (diagonal <= up && diagonal <= left) {
        --i;
        --j;
      } else if (up <= left) {
        --i;
      } else {
        --j;
      }
    }
  }
  std::reverse(path.begin(), path.end());
  return path;
}

double MelCepstralDistortion(const Signal& reference, const Signal& rendering) {
  const CepstralFrames a = MelCepstra(reference), b = MelCepstra(rendering);
  if (a.cepstra.empty() || b.cepstra.empty()) return 0;
  const double loudest = *std::max_element(a.levelDb.begin(), a.levelDb.end());
  double sum = 0;
  size_t n = 0;
  for (auto [i, j] : WarpPath(a.cepstra, b.cepstra)) {
    // Loudness is judged on the reference alone, so a rendering that is silent where the reference
    // speaks still counts.
    if (a.levelDb[i] < loudest - 40) continue;
    // The usual scaling of cepstral distance to decibels: a distance of 1 becomes about 6.14 dB.
    sum += 10 / std::log(10.0) * std::sqrt(2.0) * Distance(a.cepstra[i], b.cepstra[j]);
    ++n;
  }
  return n ? sum / static_cast<double>(n) : 0;
}

std::vector<JoinMeasure> MeasureJoins(const Signal& signal, const std::vector<size_t>& joins) {
  const auto& x = signal.samples;
  const size_t stepReach = Samples(0.01, signal.rate), bandReach = Samples(0.02, signal.rate);
  const size_t bandWindow = std::max<size_t>(Samples(0.002, signal.rate), 8);
  // The signal above 4 kHz: the difference of each sample and the mean of
  // its neighbours, a simple high-pass.
  std::vector<double> high(x.size(), 0);
  // A constant signal gives 0, while one alternating between 100 and -100 passes unchanged. The
  // two end samples lack a neighbour and stay 0.
  for (size_t i = 1; i + 1 < x.size(); ++i) high[i] = x[i] - (static_cast<double>(x[i - 1]) + 2.0 * x[i] + x[i + 1]) / 4;
  auto bandDb = [&](size_t centre) {
    const size_t from = centre > bandWindow / 2 ? centre - bandWindow / 2 : 0;
    const size_t to = std::min(x.size(), from + bandWindow);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += high[i] * high[i];
    return LevelDb(to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0);
  };
  std::vector<JoinMeasure> measures;
  for (size_t join : joins) {
    // A join needs a sample on each side. Others are dropped, so match the results to the joins by
    // the field at, not by index.
    if (join == 0 || join >= x.size()) continue;
    JoinMeasure m;
    m.at = join;
    m.step = std::abs(int{x[join]} - x[join - 1]);
    // Starts at 1 at the earliest because each step reads the sample before it. The join's own
    // step is left out, so that it can be compared with its surroundings.
    for (size_t i = join > stepReach ? join - stepReach : 1; i < std::min(x.size(), join + stepReach); ++i)
      if (i != join) m.largestStepAround = std::max(m.largestStepAround, std::abs(int{x[i]} - x[i - 1]));
    m.highBandDb = bandDb(join);
    // Moves by half a window, and centres less than a window from the join are passed over so that
    // its own burst does not count as surroundings.
    for (size_t c = join > bandReach ? join - bandReach : 0; c + bandWindow < std::min(x.size(), join + bandReach);
         c += bandWindow / 2)
      if (c + bandWindow <= join || c >= join + bandWindow) m.highestHighBandAroundDb = std::max(m.highestHighBandAroundDb, bandDb(c));
    measures.push_back(m);
  }
  return measures;
}

}  // namespace german::test
