/*
 * Grows a binary tree of yes/no questions that lowers the weighted squared error of the targets.
 * Growth is best first: each open leaf carries its best split, found when the leaf was made, and
 * the leaf with the largest gain is split next until a limit stops it. Only then do the leaves get
 * their means, and the nodes are copied out in depth-first order. TreeError measures such a tree
 * against a set by walking it for every sample.
 */
#include "voices/german/sound/RegressionTree.h"

#include <algorithm>
#include <stdexcept>

namespace german {

namespace {

// Three running sums are enough for the mean and the squared error of a group, and they can be
// subtracted, which FindSplit uses.
struct Sums {
  double weight = 0;
  double weighted = 0;  // sum of w x
  double squares = 0;   // sum of w x^2

  void Add(double w, double x) {
    weight += w;
    weighted += w * x;
    squares += w * x * x;
  }
  // The weighted squared distance from the mean, without a second pass: targets 1 and 3 of weight
  // 1 give 10 - 4 * 4 / 2 = 2, the same as 1 + 1.
  double Error() const { return weight > 0 ? squares - weighted * weighted / weight : 0; }
  double Mean() const { return weight > 0 ? weighted / weight : 0; }
};

struct Leaf {
  std::vector<size_t> samples;
  int question = -1;  // its best split, -1 when none
  double gain = 0;
};

// A tree under construction: nodes point at their children by index and
// are put in order at the end.
struct Building {
  // Stays -1 in a leaf; a node with a question has both children set.
  int question = -1;
  int yes = -1;
  int no = -1;
  double value = 0;
  size_t samples = 0;
};

class Grower {
 public:
  // Every answer row and the weights are indexed by sample number without further checks, so their
  // sizes must match the targets here.
  Grower(const TrainingSet& set, const TreeOptions& options) : set_(set), options_(options) {
    const size_t n = set.targets.size();
    if (set.weights.size() != n) throw std::invalid_argument("as many weights as targets");
    for (const auto& answers : set.answers)
      if (answers.size() != n) throw std::invalid_argument("an answer for every sample");
  }

  // At least the root is returned: an empty set, or a maxLeaves of 1, gives a single leaf, whose
  // value is the mean or, without any weight, 0.
  std::vector<GrownNode> Grow() {
    Leaf root;
    for (size_t i = 0; i < set_.targets.size(); ++i) root.samples.push_back(i);
    rootError_ = SumsOf(root.samples).Error();
    nodes_.push_back({});
    leaves_.emplace_back(0, std::move(root));
    FindSplit(leaves_.back().second);
    int leafCount = 1;
    while (leafCount < options_.maxLeaves) {
      auto best = std::max_element(leaves_.begin(), leaves_.end(),
                                   [](const auto& a, const auto& b) { return a.second.gain < b.second.gain; });
      // The gain is measured against the error of the whole set: a share of 0.01 and a root error
      // of 500 stop the growth below a gain of 5. The question needs its own test, because with a
      // limit of 0 a leaf without a split would pass the gain test.
      if (best == leaves_.end() || best->second.question < 0 ||
          best->second.gain < options_.minGainShare * rootError_)
        break;
      Split(best);
      ++leafCount;
    }
    for (auto& [node, leaf] : leaves_) {
      const Sums sums = SumsOf(leaf.samples);
      // Only leaves get a value; nodes with a question keep 0.
      nodes_[static_cast<size_t>(node)].value = sums.Mean();
      nodes_[static_cast<size_t>(node)].samples = leaf.samples.size();
    }
    return Ordered();
  }

 private:
  Sums SumsOf(const std::vector<size_t>& samples) const {
    Sums sums;
    for (size_t i : samples) sums.Add(set_.weights[i], set_.targets[i]);
    return sums;
  }

  void FindSplit(Leaf& leaf) const {
    leaf.question = -1;
    leaf.gain = 0;
    // A leaf this small cannot give both sides their minimum.
    if (leaf.samples.size() < 2 * options_.minLeafSamples) return;
    const Sums all = SumsOf(leaf.samples);
    for (size_t q = 0; q < set_.answers.size(); ++q) {
      const std::vector<uint8_t>& answers = set_.answers[q];
      Sums yes;
      size_t yesCount = 0;
      for (size_t i : leaf.samples) {
        if (!answers[i]) continue;
        yes.Add(set_.weights[i], set_.targets[i]);
        ++yesCount;
      }
      if (yesCount < options_.minLeafSamples || leaf.samples.size() - yesCount < options_.minLeafSamples) continue;
      // The no side is what remains of the whole, so only the yes samples are summed. Targets 0,
      // 0, 4, 4 of weight 1 have an error of 16; a question that parts the zeros from the fours
      // leaves 0 on both sides and gains 16.
      const Sums no{all.weight - yes.weight, all.weighted - yes.weighted, all.squares - yes.squares};
      const double gain = all.Error() - yes.Error() - no.Error();
      // The strict comparison keeps the earlier question on a tie, and leaves question at -1 when
      // nothing gains.
      if (gain > leaf.gain) {
        leaf.gain = gain;
        leaf.question = static_cast<int>(q);
      }
    }
  }

  void Split(std::vector<std::pair<int, Leaf>>::iterator at) {
    const int node = at->first;
    // Moved out first, because erase destroys the entry that the iterator points at.
    Leaf parent = std::move(at->second);
    leaves_.erase(at);
    Leaf yes, no;
    const std::vector<uint8_t>& answers = set_.answers[static_cast<size_t>(parent.question)];
    for (size_t i : parent.samples) (answers[i] ? yes : no).samples.push_back(i);
    FindSplit(yes);
    FindSplit(no);
    const int yesNode = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    const int noNode = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    // This reference is taken after both push_back calls, which may move the nodes in memory.
    Building& building = nodes_[static_cast<size_t>(node)];
    building.question = parent.question;
    building.yes = yesNode;
    building.no = noNode;
    building.samples = parent.samples.size();
    leaves_.emplace_back(yesNode, std::move(yes));
    leaves_.emplace_back(noNode, std::move(no));
  }

  // Renumbers the nodes depth first: a node, its yes subtree, its no subtree.
  std::vector<GrownNode> Ordered() const {
    std::vector<GrownNode> ordered;
    Append(0, ordered);
    return ordered;
  }

  // Returns the new index of the node. Its children are filled in through that index once both
  // subtrees are appended, since the recursion may reallocate the vector. If a root's yes child is
  // split again, the order is root 0, yes 1 with its leaves 2 and 3, then no 4.
  int Append(int node, std::vector<GrownNode>& ordered) const {
    const Building& building = nodes_[static_cast<size_t>(node)];
    const int at = static_cast<int>(ordered.size());
    ordered.push_back({building.question, -1, -1, building.value, building.samples});
    if (building.question >= 0) {
      const int yes = Append(building.yes, ordered);
      const int no = Append(building.no, ordered);
      ordered[static_cast<size_t>(at)].yes = yes;
      ordered[static_cast<size_t>(at)].no = no;
    }
    return at;
  }

  // Both are references to the caller's objects, which must outlive the Grower.
  const TrainingSet& set_;
  const TreeOptions& options_;
  double rootError_ = 0;
  std::vector<Building> nodes_;
  std::vector<std::pair<int, Leaf>> leaves_;
};

}  // namespace

std::vector<GrownNode> GrowRegressionTree(const TrainingSet& set, const TreeOptions& options) {
  return Grower(set, options).Grow();
}

// Needs a tree with at least one node, and a set whose answer rows are numbered as they were when
// the tree was grown.
double TreeError(const std::vector<GrownNode>& tree, const TrainingSet& set) {
  double error = 0;
  for (size_t i = 0; i < set.targets.size(); ++i) {
    size_t node = 0;
    while (tree[node].question >= 0)
      node = static_cast<size_t>(set.answers[static_cast<size_t>(tree[node].question)][i] ? tree[node].yes : tree[node].no);
    const double d = set.targets[i] - tree[node].value;
    error += set.weights[i] * d * d;
  }
  return error;
}

}  // namespace german
