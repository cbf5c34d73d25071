/*
 * Grows small regression trees from hand-made training sets whose best splits can be worked out on
 * paper. The checks cover the order of the nodes, the limits on leaves and leaf size, the weighted
 * value of a leaf, and the refusal of uneven columns.
 */
#include <gtest/gtest.h>

#include "voices/german/sound/RegressionTree.h"

namespace german {
namespace {

// 200 samples, target 10 where question 1 says yes, else -10; question 0
// is noise (alternate samples), question 2 splits the "no" side further.
TrainingSet TwoLevels() {
  TrainingSet set;
  set.answers.assign(3, {});
  for (int i = 0; i < 200; ++i) {
    // Samples 0 to 79 have target 10, 80 to 139 have -5 and 140 to 199 have -20, so questions 1
    // and 2 together explain the targets fully.
    const bool deciding = i < 80;
    const bool further = !deciding && i >= 140;
    set.answers[0].push_back(i % 2);
    set.answers[1].push_back(deciding);
    set.answers[2].push_back(further);
    set.targets.push_back(deciding ? 10.0 : further ? -20.0 : -5.0);
    set.weights.push_back(1.0);
  }
  return set;
}

TEST(RegressionTree, SplitsOnTheQuestionThatExplainsMostAndNumbersDepthFirst) {
  const std::vector<GrownNode> tree = GrowRegressionTree(TwoLevels(), TreeOptions{8, 10, 0.001});
  // Two splits and three leaves. The yes branch is numbered before the no branch, hence 1 for the
  // first leaf and 2 for the second split.
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[0].question, 1);
  EXPECT_EQ(tree[0].yes, 1);
  EXPECT_EQ(tree[1].question, -1);
  EXPECT_DOUBLE_EQ(tree[1].value, 10.0);
  EXPECT_EQ(tree[0].no, 2);
  EXPECT_EQ(tree[2].question, 2);
  EXPECT_DOUBLE_EQ(tree[tree[2].yes].value, -20.0);
  EXPECT_DOUBLE_EQ(tree[tree[2].no].value, -5.0);
  EXPECT_DOUBLE_EQ(TreeError(tree, TwoLevels()), 0.0);
}

TEST(RegressionTree, StopsAtItsMostLeavesAndAtSmallLeaves) {
  EXPECT_EQ(GrowRegressionTree(TwoLevels(), TreeOptions{2, 10, 0.001}).size(), 3u) << "two leaves";
  // The first split leaves 80 and 120 samples, both at least 70, and is kept.
  EXPECT_EQ(GrowRegressionTree(TwoLevels(), TreeOptions{8, 70, 0.001}).size(), 3u)
      << "the 60 samples of a further split are too few";
  // No split of 200 samples can leave 101 on both sides, so the root stays a leaf with the mean of
  // -3.5.
  const std::vector<GrownNode> root = GrowRegressionTree(TwoLevels(), TreeOptions{8, 101, 0.001});
  ASSERT_EQ(root.size(), 1u);
  EXPECT_DOUBLE_EQ(root[0].value, (80 * 10.0 - 60 * 20.0 - 60 * 5.0) / 200);
}

TEST(RegressionTree, ALeafGivesTheWeightedMean) {
  TrainingSet set;
  set.answers.assign(1, std::vector<uint8_t>(4, 0));
  set.targets = {1, 1, 4, 4};
  set.weights = {3, 3, 1, 1};
  const std::vector<GrownNode> tree = GrowRegressionTree(set, TreeOptions{});
  ASSERT_EQ(tree.size(), 1u);
  // The weighted mean is 14 / 8 = 1.75, where an unweighted one would be 2.5.
  EXPECT_DOUBLE_EQ(tree[0].value, (3 + 3 + 4 + 4) / 8.0);
}

TEST(RegressionTree, RefusesASetWhoseColumnsDoNotMatch) {
  TrainingSet set;
  set.answers.assign(1, std::vector<uint8_t>(3, 0));
  set.targets = {1, 2};
  set.weights = {1, 1};
  EXPECT_THROW(GrowRegressionTree(set, TreeOptions{}), std::invalid_argument);
}

}  // namespace
}  // namespace german
