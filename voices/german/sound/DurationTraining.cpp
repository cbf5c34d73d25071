/*
 * Learns a duration model from timed sentences. Add stores a sample for each timed segment along
 * with its answers to the candidate questions. Train then sets a base, spread and length factor
 * per phone, restates the samples as leaf values relative to these, grows a regression tree on
 * them and loads it into the model. Samples, targets and answer columns share one order, and
 * questions are known by their index throughout.
 */
#include "voices/german/sound/DurationTraining.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/framework/Phonemes.h"
#include "voices/german/sound/DurationQuestions.h"

namespace german {

namespace {

namespace dn = snv::duration_node;

// At 256 units a spread, leaves reach from 8 spreads below the base to almost 16 above it.
constexpr int LeafMin = -2048;
constexpr int LeafMax = 4095;
constexpr double LeafUnit = 256;         // the leaf value that adds one spread
constexpr double FixedPoint = 16;        // base and spread are kept in 1/16 of 0.1 ms
constexpr size_t FewSamples = 3;         // fewer, and a phone takes its manner's timing
constexpr size_t SamplesForFactor = 5;   // of each form, to measure a phone's own length factor
constexpr double LeastSpread = 50;       // 5 ms
constexpr double LeastRelativeSpread = 0.15;

snv::ModelPtr<snv::CMSegDuration> NewModel() { return snv::ModelPtr<snv::CMSegDuration>(new snv::CMSegDuration()); }

// Keeps just the flags of features weighted above 2, so that phones agreeing in these share one
// group of durations.
uint32_t MannerOf(uint32_t flags) {
  uint32_t manner = 0;
  for (const FeatureName& feature : FeatureNames())
    if (feature.weight > 2) manner |= 1u << feature.bit;
  return flags & manner;
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

// Divides by n - 1, so fewer than two values have no deviation and give 0.
double Deviation(const std::vector<double>& values) {
  const double mean = Mean(values);
  double sum = 0;
  for (double v : values) sum += (v - mean) * (v - mean);
  return values.size() < 2 ? 0 : std::sqrt(sum / static_cast<double>(values.size() - 1));
}

// Takes a copy because it sorts. For an even count it returns the upper of the two middle values:
// 1.2 and 1.4 give 1.4.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

snv::DurationNode LeafNode(int value) {
  value = std::clamp(value, LeafMin, LeafMax);
  // Wraps the value into the 13 bits below the kind: 0 to 2047 stay as they are, -1 becomes 4095
  // and 3000 becomes 7096, so the three ranges do not overlap.
  const int field = value < 0 || value > 2047 ? value + 4096 : value;
  return {0, static_cast<uint16_t>(dn::KindLeaf << 13 | field), dn::NoChild, dn::NoChild};
}

// One question as a tree of its own that the engine walks: 1 for yes, 0 for no.
class DurationTraining::QuestionProbe {
 public:
  QuestionProbe(const PhoneFeatures& features, const snv::DurationNode& question) : model_(NewModel()) {
    // With base 0, a spread of 16 (one step of 0.1 ms) and factors of 1.0, leaf 256 gives a
    // duration of 1 and leaf 0 gives 0, which Answer tells apart.
    for (uint8_t code : features.Codes()) model_->SetPhone(code, {features.Flags(code), 0, 16, 0x10000, 0x10000});
    snv::DurationNode root = question;
    // The children are positions in the node list passed to SetTree below.
    root.yes = 1;
    root.no = 2;
    if (!model_->SetTree({root, LeafNode(256), LeafNode(0)}))
      throw std::logic_error("a question the engine does not take");
  }
  bool Answer(const snv::DurationView& view, int segment) const { return model_->DurationOf(view, segment) != 0; }

 private:
  snv::ModelPtr<snv::CMSegDuration> model_;
};

DurationTraining::DurationTraining(const PhoneFeatures& features)
    : features_(features), questions_(CandidateQuestions()), answers_(questions_.size()) {
  // Probe q asks question q, the same index as its column in answers_. The probes belong to this
  // object, and the destructor deletes them.
  for (const snv::DurationNode& question : questions_) probes_.push_back(new QuestionProbe(features, question));
}

DurationTraining::~DurationTraining() {
  for (QuestionProbe* probe : probes_) delete probe;
}

void DurationTraining::Add(const SpokenSentence& sentence) {
  // The phone table's vowel flags give seg:pos, as with the real model.
  snv::ModelPtr<snv::CMSegDuration> vowels = NewModel();
  // Only the flags matter here, so base and spread are 0; this model predicts nothing.
  for (uint8_t code : features_.Codes()) vowels->SetPhone(code, {features_.Flags(code), 0, 0, 0x10000, 0x10000});
  const std::vector<uint8_t> units = InputUnits(sentence, features_);
  model_.Build(units.data(), static_cast<uint32_t>(units.size()), vowels.get());
  model_.MarkSentinels();
  for (const TimedSegment& segment : TimedSegments(model_, sentence)) {
    // One sample and one answer per question are added together, so answers_[q][i] belongs to
    // samples_[i].
    samples_.push_back({segment.phone, segment.lengthMark, segment.target});
    for (size_t q = 0; q < probes_.size(); ++q)
      answers_[q].push_back(probes_[q]->Answer(model_.Durations(), segment.segment) ? 1 : 0);
  }
}

// Per phone: the mean and spread of its durations (long forms divided by
// their factor) and the factor of its long form.
void DurationTraining::SetPhoneTable(snv::CMSegDuration& model) const {
  std::map<uint8_t, std::vector<double>> shortForms, longForms;
  for (const Sample& s : samples_) {
    // These pauses are left out of the means only; they stay in samples_ and reach the tree as
    // targets of zero.
    if (s.phone == snv::PhonemePause && s.target == 0) continue;  // a pause the source did not make
    (s.lengthMark ? longForms : shortForms)[s.phone].push_back(s.target);
  }
  std::map<uint8_t, double> factors;
  std::vector<double> vowelFactors;
  for (const auto& [code, longs] : longForms) {
    auto shorts = shortForms.find(code);
    // With too few samples of either form the phone gets no factor of its own and falls back on
    // factorOf below.
    if (shorts == shortForms.end() || longs.size() < SamplesForFactor || shorts->second.size() < SamplesForFactor)
      continue;
    // Long forms averaging 1500 against short ones of 1000 give a factor of 1.5.
    factors[code] = Mean(longs) / Mean(shorts->second);
    if (features_.Flags(code) & FeatureBit("vowel")) vowelFactors.push_back(factors[code]);
  }
  // Stands in for vowels without a measured factor; other phones then use 1.0.
  const double vowelFactor = vowelFactors.empty() ? 1.0 : Median(vowelFactors);
  auto factorOf = [&](uint8_t code) {
    auto it = factors.find(code);
    if (it != factors.end()) return it->second;
    return (features_.Flags(code) & FeatureBit("vowel")) ? vowelFactor : 1.0;
  };
  std::map<uint8_t, std::vector<double>> normalised;
  std::map<uint32_t, std::vector<double>> byManner;
  std::vector<double> all;
  for (uint8_t code : features_.Codes()) {
    std::vector<double>& values = normalised[code];
    values = shortForms[code];
    // Dividing by the factor brings long forms to the scale of the short ones, so both can share
    // one base.
    for (double d : longForms[code]) values.push_back(d / factorOf(code));
    for (double d : values) {
      byManner[MannerOf(features_.Flags(code))].push_back(d);
      all.push_back(d);
    }
  }
  for (uint8_t code : features_.Codes()) {
    const std::vector<double>* values = &normalised[code];
    // Falls back from the phone's own values to those of its manner, then to all of them.
    if (values->size() < FewSamples) values = &byManner[MannerOf(features_.Flags(code))];
    if (values->size() < FewSamples) values = &all;
    const double base = Mean(*values);
    // The floors keep near-constant durations from giving a tiny spread, which would blow up the
    // leaf values: a base of 800 has a spread of at least 120.
    double spread = std::max({Deviation(*values), LeastSpread, LeastRelativeSpread * base});
    // A pause the source did not make is reachable: zero at most 2048 leaf units below the base.
    if (code == snv::PhonemePause) spread = std::max(spread, base * LeafUnit / -LeafMin);
    // Factors are 16.16 fixed point, so 1.5 is stored as 98304. Both length marks get the same
    // one.
    const auto factor = static_cast<uint32_t>(std::lround(factorOf(code) * 0x10000));
    model.SetPhone(code, {features_.Flags(code), static_cast<uint32_t>(std::lround(base * FixedPoint)),
                          static_cast<uint32_t>(std::lround(spread * FixedPoint)), factor, factor});
  }
}

// Reads the phone figures back from the model, so the targets allow for the rounding of the stored
// values.
TrainingSet DurationTraining::TargetsFor(const snv::CMSegDuration& model) const {
  TrainingSet set;
  set.answers = answers_;
  for (const Sample& s : samples_) {
    const snv::DurationPhone phone = model.Phone(s.phone);
    const double factor = s.lengthMark == 1 ? phone.factor1 / 65536.0 : s.lengthMark == 2 ? phone.factor2 / 65536.0 : 1.0;
    const double base = phone.base / FixedPoint, spread = phone.spread / FixedPoint;
    // Solves the duration formula for the leaf: a target of 1500 with factor 1.5, base 800 and
    // spread 200 gives 256 * (1000 - 800) / 200 = 256.
    const double value = spread > 0 ? LeafUnit * (s.target / factor - base) / spread : 0;
    const double unit = factor * spread / LeafUnit;  // 0.1 ms per leaf unit
    set.targets.push_back(std::clamp(value, double{LeafMin}, double{LeafMax}));
    // A squared error in leaf units times this weight is a squared error in 0.1 ms, so the tree is
    // fitted to real time whatever the phone's spread.
    set.weights.push_back(unit * unit);
  }
  return set;
}

// Makes one node per grown node at the same position, which keeps the child indexes valid.
std::vector<snv::DurationNode> DurationTraining::TreeNodes(const std::vector<GrownNode>& tree) const {
  std::vector<snv::DurationNode> nodes;
  for (const GrownNode& grown : tree) {
    if (grown.question < 0) {
      nodes.push_back(LeafNode(static_cast<int>(std::lround(grown.value))));
      continue;
    }
    snv::DurationNode node = questions_[static_cast<size_t>(grown.question)];
    node.yes = static_cast<uint16_t>(grown.yes);
    node.no = static_cast<uint16_t>(grown.no);
    nodes.push_back(node);
  }
  return nodes;
}

snv::ModelPtr<snv::CMSegDuration> DurationTraining::Train(const TreeOptions& options) const {
  if (samples_.empty()) throw std::runtime_error("no timed phones to train on");
  snv::ModelPtr<snv::CMSegDuration> model = NewModel();
  // The phone table must come first, since the targets are measured against it.
  SetPhoneTable(*model);
  const TrainingSet set = TargetsFor(*model);
  if (!model->SetTree(TreeNodes(GrowRegressionTree(set, options))))
    throw std::logic_error("the grown tree does not load as a duration tree");
  return model;
}

snv::ModelPtr<snv::CMSegDuration> PhoneMeansOf(const snv::CMSegDuration& model) {
  snv::ModelPtr<snv::CMSegDuration> means = NewModel();
  for (int code = 0; code < snv::CMSegDuration::PhoneCount; ++code)
    means->SetPhone(static_cast<uint8_t>(code), model.Phone(static_cast<uint8_t>(code)));
  // A leaf of 0 adds nothing to the base, so each phone is timed at its base times its length
  // factor, whatever its context.
  means->SetTree({LeafNode(0)});
  return means;
}

}  // namespace german
