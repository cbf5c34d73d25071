/*
 * Runs a duration model over sentences and measures how far its durations lie from the source's.
 * Each sentence is built into one reused feature model, the model writes its durations there, and
 * the timed segments are then compared one by one. Running sums are kept along the way and turned
 * into the figures after the last sentence.
 */
#include "voices/german/sound/DurationFigures.h"

#include <cmath>
#include <cstdio>

#include "engine/framework/Phonemes.h"
#include "engine/prosody/FeatureModel.h"

namespace german {

std::string DurationFigures::Text() const {
  char text[256];
  std::snprintf(text, sizeof text,
                "%zu phones: RMSE %.1f ms, mean error %.1f ms, correlation %.2f; %zu pauses: RMSE %.1f ms; "
                "length %.1f s against the source's %.1f s",
                phones, phoneRmseMs, phoneMeanErrorMs, correlation, pauses, pauseRmseMs, spokenMs / 1000,
                sourceMs / 1000);
  return text;
}

DurationFigures MeasureDurations(snv::CMSegDuration& model, const std::vector<SpokenSentence>& sentences,
                                 const PhoneFeatures& features) {
  DurationFigures figures;
  double squares = 0, absolute = 0, pauseSquares = 0;
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  snv::FeatureModel featureModel;
  for (const SpokenSentence& sentence : sentences) {
    const std::vector<uint8_t> units = InputUnits(sentence, features);
    featureModel.Build(units.data(), static_cast<uint32_t>(units.size()), &model);
    // The order matters: the segments must be built and marked before the model runs, and their
    // durations are read only afterwards.
    featureModel.MarkSentinels();
    model.Run(featureModel.Durations());
    for (const TimedSegment& timed : TimedSegments(featureModel, sentence)) {
      // Both durations are in 0.1 ms, so 1234 becomes 123.4 ms.
      const double predicted = featureModel.Segment(timed.segment).duration / 10.0;
      const double source = timed.target / 10.0;
      const double error = predicted - source;
      figures.spokenMs += predicted;
      figures.sourceMs += source;
      // Pauses count towards the total lengths above but stay out of the phone errors and the
      // correlation.
      if (timed.phone == snv::PhonemePause) {
        ++figures.pauses;
        pauseSquares += error * error;
        continue;
      }
      ++figures.phones;
      squares += error * error;
      absolute += std::abs(error);
      sx += predicted;
      sy += source;
      sxx += predicted * predicted;
      syy += source * source;
      sxy += predicted * source;
    }
  }
  if (figures.phones > 0) {
    const auto n = static_cast<double>(figures.phones);
    figures.phoneRmseMs = std::sqrt(squares / n);
    figures.phoneMeanErrorMs = absolute / n;
    // These are n times the covariance and the variances; the factor cancels in the quotient.
    const double cov = sxy - sx * sy / n, vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    // With a single phone, or durations that do not vary, the correlation is undefined and is
    // given as 0.
    figures.correlation = vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0;
  }
  if (figures.pauses > 0) figures.pauseRmseMs = std::sqrt(pauseSquares / static_cast<double>(figures.pauses));
  return figures;
}

}  // namespace german
