/*
 * Reads, walks and writes weighted decision trees packed into a bit stream. One path works on the
 * bytes in place: ReadTreeHeader finds the bit position of the root, WalkTree follows the tests
 * from there to a leaf position, and LeafProbability looks up a key at that leaf. The other path
 * turns the bytes into a DecisionTreeModel with ModelReader and back with WriteNode and BitWriter.
 * The header fields must keep the same order in ReadTreeHeader, ModelReader::Read and
 * WriteDecisionTrees, since nothing in the stream labels them.
 */
#include "engine/text/DecisionTrees.h"

namespace snv {

namespace {

// Byte 0 is the weight; the bit stream starts at byte 1.
constexpr size_t StreamStart = 1;
constexpr unsigned DistanceNumbers = 4;
// A stream with more nodes than this, or nested deeper, is not read as a model.
constexpr size_t MaxModelNodes = 1u << 20;
// Bounds the recursion of ModelReader::Node and WriteNode. The node limit is needed as well: a
// distance of 0 sends both outcomes of a test to the same bits, and Node builds new nodes on each
// visit, so a short stream could double at every level.
constexpr int MaxModelDepth = 2000;

// A size of 1 leaves no stream: this gives null and StreamSize gives 0, so the first read through
// a TreeBits made from them fails.
const uint8_t* StreamOf(const uint8_t* bytes, size_t size) { return size > StreamStart ? bytes + StreamStart : nullptr; }
size_t StreamSize(size_t size) { return size > StreamStart ? size - StreamStart : 0; }

}  // namespace

unsigned TreeBits::Bits(unsigned count) {
  unsigned value = 0;
  for (unsigned i = 0; i < count; ++i) value |= Bit() << i;
  return value;
}

unsigned TreeBits::Bit() {
  // Failure is sticky, as Seek does not clear ok_. Callers can therefore read a run of fields,
  // which come back as 0 after the failure, and test Ok() once at the end.
  if (!ok_ || at_ >= bits_) {
    ok_ = false;
    return 0;
  }
  const unsigned bit = (bytes_[at_ / 8] >> (at_ % 8)) & 1u;
  ++at_;
  return bit;
}

// Value bits come lowest first: 1 0 followed by 1 0 1 0 reads as 5.
unsigned TreeBits::Number() {
  if (Bit() == 0) return Bits(2);
  if (Bit() == 0) return Bits(4);
  return Bits(8);
}

uint64_t TreeBits::Numbers(unsigned count) {
  uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) value = value << 8 | Number();
  return value;
}

TreeHeader ReadTreeHeader(const uint8_t* bytes, size_t size) {
  TreeHeader header;
  if (bytes == nullptr || size == 0) return header;
  header.weight = bytes[0];
  TreeBits in(StreamOf(bytes, size), StreamSize(size));
  const unsigned major = in.Number();
  const unsigned minor = in.Number();
  uint8_t mask[pars::FeatureMaskBytes];
  for (uint8_t& byte : mask) byte = static_cast<uint8_t>(in.Number());
  for (size_t i = 0; i < pars::UnusedTreeNumbers; ++i) in.Number();
  header.keyBytes = in.Number();
  header.valueBytes = in.Number();
  header.root = in.Position();
  // A first mask byte of 0x05 selects features 0 and 2, so index 1 in a test node then means
  // feature 2.
  for (size_t feature = 0; feature < pars::SentenceFeatures; ++feature)
    if (mask[feature / 8] & (1u << (feature % 8))) header.selected[header.selectedCount++] = static_cast<uint8_t>(feature);
  header.usable = in.Ok() && major == pars::TreeVersionMajor && minor == pars::TreeVersionMinor;
  return header;
}

std::optional<uint64_t> WalkTree(const uint8_t* bytes, size_t size, const TreeHeader& header,
                                 const uint8_t* selectedValues) {
  TreeBits in(StreamOf(bytes, size), StreamSize(size));
  in.Seek(header.root);
  // Every step moves forward through a finite stream.
  while (in.Ok()) {
    const uint64_t node = in.Position();
    if (in.Bit() == 1) return in.Ok() ? std::optional<uint64_t>(node) : std::nullopt;
    const unsigned feature = in.Number();
    const unsigned less = in.Bit();
    const uint64_t value = in.Numbers(header.valueBytes);
    const uint64_t distance = in.Numbers(DistanceNumbers);
    // A feature beyond the selected ones reads as 0.
    const uint64_t actual = feature < header.selectedCount ? selectedValues[feature] : 0;
    const bool holds = less != 0 ? actual < value : actual == value;
    // The distance counts from the end of the test's fields, where the failed-test subtree begins.
    // For "less than 3", a value of 2 jumps over that subtree, while 3 simply reads on into it.
    if (holds) in.Seek(in.Position() + distance);
  }
  return std::nullopt;
}

std::optional<uint8_t> LeafProbability(const uint8_t* bytes, size_t size, const TreeHeader& header, uint64_t leaf,
                                       uint32_t key) {
  TreeBits in(StreamOf(bytes, size), StreamSize(size));
  // WalkTree returns the position of the leaf bit itself, so the entry count starts one bit later.
  in.Seek(leaf + 1);
  const unsigned count = in.Number();
  for (unsigned i = 0; i < count && in.Ok(); ++i) {
    const uint64_t entryKey = in.Numbers(header.keyBytes);
    const unsigned probability = in.Number();
    // Ok() is part of the test because an entry cut off by the end of the stream reads as 0 and
    // would otherwise match key 0.
    if (in.Ok() && entryKey == key) return static_cast<uint8_t>(probability);
  }
  return std::nullopt;
}

// ---- The model ----

namespace {

class ModelReader {
 public:
  ModelReader(const uint8_t* bytes, size_t size, DecisionTreeModel& model)
      : in_(StreamOf(bytes, size), StreamSize(size)), model_(model) {}

  bool Read() {
    model_.major = static_cast<uint8_t>(in_.Number());
    model_.minor = static_cast<uint8_t>(in_.Number());
    for (uint8_t& byte : model_.mask) byte = static_cast<uint8_t>(in_.Number());
    for (uint8_t& number : model_.unused) number = static_cast<uint8_t>(in_.Number());
    model_.keyBytes = static_cast<uint8_t>(in_.Number());
    model_.valueBytes = static_cast<uint8_t>(in_.Number());
    // The version is stored but not compared here. The root gets index 0 because nodes is still
    // empty.
    return in_.Ok() && Node(in_.Position(), 0) == 0;
  }

 private:
  static constexpr uint32_t Failed = UINT32_MAX;

  // Reads the node at the bit position; its index, or Failed.
  uint32_t Node(uint64_t at, int depth) {
    if (depth > MaxModelDepth || model_.nodes.size() >= MaxModelNodes) return Failed;
    in_.Seek(at);
    const auto index = static_cast<uint32_t>(model_.nodes.size());
    // The slot is taken before the subtrees are read, so a parent precedes its children: a test
    // with two leaves gives the test 0, the fail leaf 1 and the pass leaf 2. The content is built
    // in a local, because the recursion grows the vector and would invalidate a reference into it.
    model_.nodes.emplace_back();
    TreeNode node;
    node.leaf = in_.Bit() == 1;
    if (node.leaf) {
      const unsigned count = in_.Number();
      for (unsigned i = 0; i < count && in_.Ok(); ++i) {
        // The key is read in a statement of its own, since the language does not fix the order in
        // which function arguments are evaluated.
        const uint64_t key = in_.Numbers(model_.keyBytes);
        node.entries.emplace_back(key, static_cast<uint8_t>(in_.Number()));
      }
      if (!in_.Ok()) return Failed;
      model_.nodes[index] = std::move(node);
      return index;
    }
    node.feature = static_cast<uint8_t>(in_.Number());
    node.less = static_cast<uint8_t>(in_.Bit());
    node.value = in_.Numbers(model_.valueBytes);
    const uint64_t distance = in_.Numbers(DistanceNumbers);
    // Kept because reading the failed-test subtree moves in_, while the distance is relative to
    // this point.
    const uint64_t end = in_.Position();
    if (!in_.Ok()) return Failed;
    node.fail = Node(end, depth + 1);
    if (node.fail == Failed) return Failed;
    node.pass = Node(end + distance, depth + 1);
    if (node.pass == Failed) return Failed;
    model_.nodes[index] = std::move(node);
    return index;
  }

  TreeBits in_;
  DecisionTreeModel& model_;
};

class BitWriter {
 public:
  // Holds one bit per byte, so that Append can join streams at any bit position; Bytes does the
  // packing.
  void Bit(unsigned bit) { bits_.push_back(static_cast<uint8_t>(bit & 1u)); }
  void Bits(unsigned value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) Bit(value >> i);
  }
  // 3 becomes 0 1 1 and 4 becomes 1 0 0 0 1 0; 256 is refused with nothing written.
  bool Number(uint64_t value) {
    if (value < 4) {
      Bit(0);
      Bits(static_cast<unsigned>(value), 2);
    } else if (value < 16) {
      Bit(1);
      Bit(0);
      Bits(static_cast<unsigned>(value), 4);
    } else if (value < 256) {
      Bit(1);
      Bit(1);
      Bits(static_cast<unsigned>(value), 8);
    } else {
      return false;
    }
    return true;
  }
  bool Numbers(uint64_t value, unsigned count) {
    // With two numbers 0x1234 is written as 0x12, 0x34, and 0x10000 is refused. The count test
    // comes first because shifting a 64-bit value by 64 or more is undefined.
    if (count < 8 && (value >> (8 * count)) != 0) return false;
    for (unsigned i = count; i-- > 0;)
      if (!Number(i < 8 ? (value >> (8 * i)) & 0xFF : 0)) return false;
    return true;
  }
  void Append(const BitWriter& other) { bits_.insert(bits_.end(), other.bits_.begin(), other.bits_.end()); }
  size_t Size() const { return bits_.size(); }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out((bits_.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits_.size(); ++i) out[i / 8] |= static_cast<uint8_t>(bits_[i] << (i % 8));
    return out;
  }

 private:
  std::vector<uint8_t> bits_;
};

bool WriteNode(const DecisionTreeModel& model, uint32_t index, BitWriter& out, int depth) {
  if (index >= model.nodes.size() || depth > MaxModelDepth) return false;
  const TreeNode& node = model.nodes[index];
  if (node.leaf) {
    out.Bit(1);
    if (!out.Number(node.entries.size())) return false;
    for (const auto& [key, probability] : node.entries)
      if (!out.Numbers(key, model.keyBytes) || !out.Number(probability)) return false;
    return true;
  }
  BitWriter fail, pass;
  // Both subtrees are written to their own buffers first, because the distance stands before the
  // failed-test subtree and equals its length in bits. An empty leaf there takes 4 bits, so the
  // distance is 4. Links that form a cycle end at the depth limit with false.
  if (!WriteNode(model, node.fail, fail, depth + 1) || !WriteNode(model, node.pass, pass, depth + 1)) return false;
  out.Bit(0);
  if (!out.Number(node.feature)) return false;
  out.Bit(node.less);
  if (!out.Numbers(node.value, model.valueBytes) || !out.Numbers(fail.Size(), DistanceNumbers)) return false;
  out.Append(fail);
  out.Append(pass);
  return true;
}

}  // namespace

std::optional<DecisionTreeModel> ReadDecisionTrees(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return std::nullopt;
  DecisionTreeModel model;
  model.weight = bytes[0];
  if (!ModelReader(bytes, size, model).Read()) return std::nullopt;
  return model;
}

std::optional<std::vector<uint8_t>> WriteDecisionTrees(const DecisionTreeModel& model) {
  BitWriter out;
  // These header values are single bytes, which Number accepts, so its result is not tested.
  for (unsigned number : {unsigned{model.major}, unsigned{model.minor}}) out.Number(number);
  for (uint8_t byte : model.mask) out.Number(byte);
  for (uint8_t number : model.unused) out.Number(number);
  out.Number(model.keyBytes);
  out.Number(model.valueBytes);
  // A model without nodes fails here, as index 0 is already out of range.
  if (!WriteNode(model, 0, out, 0)) return std::nullopt;
  std::vector<uint8_t> bytes{model.weight};
  const std::vector<uint8_t> stream = out.Bytes();
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

}  // namespace snv
