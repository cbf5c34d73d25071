#pragma once

#include <vector>

#include "engine/prosody/DurationModel.h"
#include "engine/prosody/FeatureModel.h"
#include "engine/prosody/ModelPtr.h"
#include "voices/german/sound/PhoneFeatures.h"
#include "voices/german/sound/RegressionTree.h"
#include "voices/german/sound/SpokenSentences.h"

// Trains the voice's duration model from the source's timed sentences, in
// the engine's own terms: every sentence is built into the engine's
// feature model (the code Phon2MSeg runs), every candidate question is
// answered by the engine's own tree walk, and the model is an engine
// duration model.
//   1. Phone table: per phone its mean duration (base), its spread and the
//      factor of its long form, from the training phones; its class flags
//      are its features.
//   2. Targets: each phone's duration as a leaf value, (duration / length
//      factor - base) / spread x 256, weighted by the square of what one
//      leaf unit is worth in time, so that the tree minimises the squared
//      error in time.
//   3. A small regression tree over the candidate questions.

namespace german {

class DurationTraining {
 public:
  explicit DurationTraining(const PhoneFeatures& features);
  ~DurationTraining();
  DurationTraining(const DurationTraining&) = delete;
  DurationTraining& operator=(const DurationTraining&) = delete;

  void Add(const SpokenSentence& sentence);
  size_t SampleCount() const { return samples_.size(); }

  snv::ModelPtr<snv::CMSegDuration> Train(const TreeOptions& options) const;

 private:
  struct Sample {
    uint8_t phone;
    int lengthMark;
    double target;  // 0.1 ms
  };
  class QuestionProbe;

  void SetPhoneTable(snv::CMSegDuration& model) const;
  TrainingSet TargetsFor(const snv::CMSegDuration& model) const;
  std::vector<snv::DurationNode> TreeNodes(const std::vector<GrownNode>& tree) const;

  const PhoneFeatures& features_;
  std::vector<snv::DurationNode> questions_;
  std::vector<QuestionProbe*> probes_;
  std::vector<Sample> samples_;
  std::vector<std::vector<uint8_t>> answers_;  // [question][sample]
  snv::FeatureModel model_;
};

// A leaf of a value (limited to -2048 ... 4095).
snv::DurationNode LeafNode(int value);

// The model with the same phone table and a tree of one leaf 0: every
// phone at its mean duration (the measure a trained tree must beat).
snv::ModelPtr<snv::CMSegDuration> PhoneMeansOf(const snv::CMSegDuration& model);

}  // namespace german
