#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A small regression tree over yes/no questions, grown best first: the leaf
// whose best question lowers the weighted squared error most is split next,
// until the tree has its most leaves or no split gains enough. Leaves give
// the weighted mean of their samples' targets.

namespace german {

struct TreeOptions {
  int maxLeaves = 40;
  size_t minLeafSamples = 20;
  double minGainShare = 0.002;  // a split must lower the error by this part of the root's
};

struct TrainingSet {
  // answers[q][i]: whether sample i answers question q with yes.
  std::vector<std::vector<uint8_t>> answers;
  std::vector<double> targets;
  std::vector<double> weights;
};

struct GrownNode {
  int question = -1;  // -1 for a leaf
  int yes = -1;
  int no = -1;
  double value = 0;  // a leaf's weighted mean
  size_t samples = 0;
};

// The nodes, the root first; the answers of a question node are nodes of
// their own, numbered after it (its yes subtree first, then its no subtree).
std::vector<GrownNode> GrowRegressionTree(const TrainingSet& set, const TreeOptions& options);

// The weighted squared error of a tree's leaves over a set (the leaf a
// sample reaches gives its prediction).
double TreeError(const std::vector<GrownNode>& tree, const TrainingSet& set);

}  // namespace german
