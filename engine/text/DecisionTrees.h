#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/text/ParserFormat.h"

// DTRE of the parser data: decision trees that choose among a word's
// analyses. Byte 0 is the weight of the trees against the lexical score;
// from byte 1 on a bit stream (least significant bit first) of small
// numbers: a 0 bit and 2 value bits, the bits 1 0 and 4 value bits, or the
// bits 1 1 and 8 value bits. It holds the version (1, 1), the six bytes of
// the feature mask, eight numbers not used here, the key and value widths
// and the tree. A test node: 0 bit, the feature (among the selected ones),
// the comparison bit (0 equal, 1 less than), the value, a 32-bit distance;
// the subtree for a failed test follows at once, the other lies the
// distance further on. A leaf: 1 bit, the entry count, then per entry the
// key and its probability.

namespace snv {

class TreeBits {
 public:
  TreeBits(const uint8_t* bytes, size_t size) : bytes_(bytes), bits_(bytes != nullptr ? uint64_t{size} * 8 : 0) {}

  uint64_t Position() const { return at_; }
  void Seek(uint64_t bit) { at_ = bit; }
  bool Ok() const { return ok_; }

  unsigned Bit();
  // A small number (0-255).
  unsigned Number();
  // `count` numbers, the most significant first.
  uint64_t Numbers(unsigned count);

 private:
  unsigned Bits(unsigned count);

  const uint8_t* bytes_;
  uint64_t bits_;
  uint64_t at_ = 0;
  bool ok_ = true;
};

// What the engine needs of DTRE to walk its tree.
struct TreeHeader {
  uint8_t weight = 0;
  bool usable = false;  // version 1.1 and a readable header
  std::array<uint8_t, pars::SentenceFeatures> selected{};  // feature numbers in mask order
  uint8_t selectedCount = 0;
  unsigned keyBytes = 0;
  unsigned valueBytes = 0;
  uint64_t root = 0;  // bit position of the root node in the stream
};

TreeHeader ReadTreeHeader(const uint8_t* bytes, size_t size);

// Walks the tree with the values of the selected features (indexed by
// their place in mask order); the bit position of the leaf reached, or
// nothing when the walk leaves the stream.
std::optional<uint64_t> WalkTree(const uint8_t* bytes, size_t size, const TreeHeader& header,
                                 const uint8_t* selectedValues);

// The probability of the first entry of the leaf whose key equals `key`.
std::optional<uint8_t> LeafProbability(const uint8_t* bytes, size_t size, const TreeHeader& header, uint64_t leaf,
                                       uint32_t key);

// The trees as a model, for tools that read and write them.
struct TreeNode {
  bool leaf = true;
  uint8_t feature = 0;  // test: index among the selected features
  uint8_t less = 0;     // test: 1 less than, 0 equal
  uint64_t value = 0;
  uint32_t pass = 0;    // test: node index of the subtree for a test that holds
  uint32_t fail = 0;    // and for one that does not
  std::vector<std::pair<uint64_t, uint8_t>> entries;  // leaf: key, probability
};

struct DecisionTreeModel {
  uint8_t weight = 0;
  uint8_t major = pars::TreeVersionMajor;
  uint8_t minor = pars::TreeVersionMinor;
  std::array<uint8_t, pars::FeatureMaskBytes> mask{};
  std::array<uint8_t, pars::UnusedTreeNumbers> unused{};
  uint8_t keyBytes = 1;
  uint8_t valueBytes = 1;
  std::vector<TreeNode> nodes;  // nodes[0] is the root
};

// Reads the model; nothing when the stream does not hold a whole tree.
std::optional<DecisionTreeModel> ReadDecisionTrees(const uint8_t* bytes, size_t size);
// The bytes: every number in its shortest form, each failed-test subtree
// right after its test, the other right after that, the last byte padded
// with zero bits. Nothing when a number does not fit in a byte.
std::optional<std::vector<uint8_t>> WriteDecisionTrees(const DecisionTreeModel& model);

}  // namespace snv
