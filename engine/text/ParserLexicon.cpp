/*
 * Reads and writes the packed lexicon: a letter tree whose nodes refer to runs of letters and
 * lists of readings, which in turn refer to pronunciations and feature records. LexiconView
 * decodes single items and answers an index out of range with false, null, an empty span or 0.
 * LexiconBuilder sorts the morphs, merges shared beginnings into a tree, numbers it breadth first
 * and writes the tables. MorphCollector walks a view depth first to get the morphs back. Index 0
 * stands for "none" in child, sibling and reading links, which the root and the blank reading 0
 * make possible.
 */
#include "engine/text/ParserLexicon.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "engine/framework/ByteOrder.h"

namespace snv {

namespace {

// Low byte first: the bytes 01 02 00 give 0x000201, which is 513.
uint32_t Load24(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }

void Store24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

}  // namespace

uint8_t DescriptorValue(uint16_t descriptor, const uint8_t* record, size_t recordSize) {
  // The low byte is the byte index, the next four bits the shift, the top four the width. 0x3205
  // takes byte 5, shifts it right by 2 and keeps 3 bits: 0x5C becomes 0x17, then 7. A width of 0
  // gives 0.
  const size_t index = descriptor & 0xFF;
  if (record == nullptr || index >= recordSize) return 0;
  const unsigned shift = (descriptor >> 8) & 0x0F;
  const unsigned width = descriptor >> 12;
  // A width of 8 or more keeps the whole byte.
  const unsigned mask = width >= 8 ? 0xFFu : 0xFFu >> (8 - width);
  return static_cast<uint8_t>((record[index] >> shift) & mask);
}

std::vector<uint16_t> ReadDescriptors(const uint8_t* bytes, size_t size) {
  std::vector<uint16_t> descriptors;
  // A last odd byte is ignored.
  for (size_t i = 0; bytes != nullptr && i + pars::DescriptorSize <= size; i += pars::DescriptorSize)
    descriptors.push_back(LoadU16(bytes + i));
  return descriptors;
}

std::vector<uint8_t> WriteDescriptors(const std::vector<uint16_t>& descriptors) {
  std::vector<uint8_t> bytes(descriptors.size() * pars::DescriptorSize);
  for (size_t i = 0; i < descriptors.size(); ++i) StoreU16(bytes.data() + i * pars::DescriptorSize, descriptors[i]);
  return bytes;
}

bool LexiconView::Node(uint32_t index, LexiconNode& node) const {
  if (index >= NodeCount()) return false;
  const uint8_t* p = tree_.data + size_t{index} * pars::NodeSize;
  node.letters = Load24(p + pars::NodeLetters);
  node.letterCount = p[pars::NodeLetterCount];
  node.reading = Load24(p + pars::NodeReading);
  node.endings = p[pars::NodeEndings] & pars::EndingMask;
  node.child = Load24(p + pars::NodeChild);
  node.sibling = Load24(p + pars::NodeSibling);
  return true;
}

const uint8_t* LexiconView::Letters(const LexiconNode& node) const {
  // The sum is formed in size_t, and a run may end exactly at the end of TOKE.
  if (size_t{node.letters} + node.letterCount > toke_.size) return nullptr;
  return toke_.data + node.letters;
}

bool LexiconView::Reading(uint32_t index, LexiconReading& reading) const {
  if (index >= ReadingCount()) return false;
  const uint8_t* p = data_.data + size_t{index} * pars::ReadingSize;
  reading.flags = LoadU32(p);
  // The low 24 bits are the offset and the top byte the length: 0x05000010 means five bytes at
  // offset 16.
  const uint32_t second = LoadU32(p + 4);
  reading.phonOffset = second & pars::Max24;
  reading.phonLength = static_cast<uint8_t>(second >> 24);
  return true;
}

ByteSpan LexiconView::Pronunciation(const LexiconReading& reading) const {
  // No pronunciation and one that does not fit in PHON both give an empty span; a caller that must
  // tell them apart looks at phonLength, as AddMorph does.
  if (reading.phonLength == 0 || size_t{reading.phonOffset} + reading.phonLength > phon_.size) return {};
  return {phon_.data + reading.phonOffset, reading.phonLength};
}

ByteSpan LexiconView::Record(uint32_t cell) const {
  // Records have one fixed size, so the index alone places them: record 3 of 12 bytes starts at
  // 36.
  const size_t start = size_t{cell} * cellSize_;
  if (cellSize_ == 0 || start + cellSize_ > cell_.size) return {};
  return {cell_.data + start, cellSize_};
}

uint16_t LexiconView::Descriptor(uint32_t descriptor) const {
  if (descriptor >= DescriptorCount()) return 0;
  return LoadU16(cfmt_.data + size_t{descriptor} * pars::DescriptorSize);
}

uint8_t LexiconView::Feature(ByteSpan record, uint32_t descriptor) const {
  if (descriptor >= DescriptorCount()) return 0;
  return DescriptorValue(Descriptor(descriptor), record.data, record.size);
}

// ---- Writing ----

namespace {

// The letter count of a node is a single byte.
constexpr size_t MaxRun = 255;
// Three nodes take 48 bytes; two would take 32, which ParserData::Decide refuses because the tree
// must be larger than MinTreeSize.
constexpr size_t MinNodes = 3;
// Decide also wants CELL larger than one record, which two records ensure.
constexpr size_t MinRecords = 2;

// A tree node while it is being built. `morph` and `ending` index the caller's list, not the
// sorted order, and `children` holds indices into nodes_ that NumberBreadthFirst later maps to
// written positions.
struct BuildNode {
  uint32_t morph = 0;        // whose letters the run is taken from
  uint32_t start = 0;        // offset of the run in those letters
  uint32_t count = 0;
  long ending = -1;          // the morph that ends here
  std::vector<uint32_t> children;
};

// Serves a single Build, since its tables are not cleared between runs. It refers to the caller's
// morphs, error text and faulty index, which must outlive it.
class LexiconBuilder {
 public:
  LexiconBuilder(const std::vector<Morph>& morphs, uint32_t cellSize, std::string& error, long& faulty)
      : morphs_(morphs), cellSize_(cellSize), error_(error), faulty_(faulty) {}

  bool Build(LexiconBytes& out) {
    if (!SortMorphs()) return false;
    // The root holds no letters and no morph ends there.
    nodes_.emplace_back();
    if (!order_.empty()) AddChildren(0, 0, order_.size(), 0);
    NumberBreadthFirst();
    // The order matters: WriteReadings stores reading indices into the nodes that WriteTree has
    // laid out.
    return WriteTree(out) && WriteReadings(out);
  }

 private:
  bool Fail(const std::string& what, long morph) {
    error_ = what;
    faulty_ = morph;
    return false;
  }

  const std::string& LettersOf(size_t sorted) const { return morphs_[order_[sorted]].letters; }

  bool SortMorphs() {
    order_.resize(morphs_.size());
    std::iota(order_.begin(), order_.end(), 0u);
    for (uint32_t i = 0; i < morphs_.size(); ++i) {
      const Morph& morph = morphs_[i];
      if (morph.letters.empty()) return Fail("a morph needs letters", i);
      if (morph.letters.size() > MaxMorphLetters)
        return Fail("a morph has at most " + std::to_string(MaxMorphLetters) + " letters", i);
      if (morph.endings & ~pars::EndingMask) return Fail("ending flags have four bits", i);
    }
    // Sorting indices by unsigned letter value brings morphs with a common beginning together and
    // puts a shorter morph before its extensions. Equal letters fall back to the index, so the
    // duplicate reported below is not the first one given.
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
      const std::string& x = morphs_[a].letters;
      const std::string& y = morphs_[b].letters;
      if (x != y) return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
        return static_cast<uint8_t>(p) < static_cast<uint8_t>(q);
      });
      return a < b;
    });
    for (size_t i = 1; i < order_.size(); ++i)
      if (LettersOf(i) == LettersOf(i - 1))
        return Fail("the morph '" + LettersOf(i) + "' is given twice", static_cast<long>(order_[i]));
    return true;
  }

  // Counts from `from` on: the caller knows that the letters before it agree.
  static size_t CommonPrefix(const std::string& a, const std::string& b, size_t from) {
    size_t n = from;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
  }

  // The children of `parent` for the sorted morphs [lo, hi), all of which
  // go on beyond `depth` letters.
  void AddChildren(uint32_t parent, size_t lo, size_t hi, size_t depth) {
    while (lo < hi) {
      const char first = LettersOf(lo)[depth];
      size_t end = lo + 1;
      while (end < hi && LettersOf(end)[depth] == first) ++end;
      // In a sorted group, what the first and last morph share is shared by all between them. For
      // "car", "care" and "cat" the run is "ca"; below it come "r", where "car" ends and "e"
      // follows, and "t".
      const size_t shared = CommonPrefix(LettersOf(lo), LettersOf(end - 1), depth);
      // A longer common run is cut here and goes on in a child node.
      const size_t runEnd = std::min(shared, depth + MaxRun);
      const auto index = static_cast<uint32_t>(nodes_.size());
      // nodes_ may move when it grows, here or in the recursion, so nodes are reached by index and
      // no reference is kept.
      nodes_.emplace_back();
      nodes_[index].morph = order_[lo];
      nodes_[index].start = static_cast<uint32_t>(depth);
      nodes_[index].count = static_cast<uint32_t>(runEnd - depth);
      nodes_[parent].children.push_back(index);
      size_t rest = lo;
      // Only the first morph of the group can end here, because shorter ones sort first and
      // duplicates were refused. The others go on beyond runEnd, as the recursive call requires.
      if (LettersOf(lo).size() == runEnd) nodes_[index].ending = order_[rest++];
      if (rest < end) AddChildren(index, rest, end, runEnd);
      lo = end;
    }
  }

  void NumberBreadthFirst() {
    breadthFirst_.reserve(nodes_.size());
    // The list is its own queue: the loop reads it while children are appended. The children of a
    // node thus get consecutive numbers, and position_ is the inverse, from index in nodes_ to
    // written position.
    breadthFirst_.push_back(0);
    for (size_t i = 0; i < breadthFirst_.size(); ++i)
      for (uint32_t child : nodes_[breadthFirst_[i]].children) breadthFirst_.push_back(child);
    position_.resize(nodes_.size());
    for (size_t i = 0; i < breadthFirst_.size(); ++i) position_[breadthFirst_[i]] = static_cast<uint32_t>(i);
  }

  bool WriteTree(LexiconBytes& out) {
    const size_t count = std::max(breadthFirst_.size(), MinNodes);
    if (count > pars::Max24) return Fail("the letter tree has more nodes than 24-bit indices reach", -1);
    // The zero fill makes links that are never stored, and the nodes added to reach MinNodes, read
    // as "none".
    out.tree.assign(count * pars::NodeSize, 0);
    out.toke.clear();
    for (size_t i = 1; i < breadthFirst_.size(); ++i) {
      const BuildNode& node = nodes_[breadthFirst_[i]];
      uint8_t* p = out.tree.data() + i * pars::NodeSize;
      // Only the start of a run has to fit in 24 bits, so its end may reach 2^24.
      if (out.toke.size() + node.count > pars::Max24 + 1u) return Fail("TOKE grows beyond 24-bit offsets", -1);
      Store24(p + pars::NodeLetters, static_cast<uint32_t>(out.toke.size()));
      p[pars::NodeLetterCount] = static_cast<uint8_t>(node.count);
      const std::string& letters = morphs_[node.morph].letters;
      out.toke.insert(out.toke.end(), letters.begin() + node.start, letters.begin() + node.start + node.count);
      if (node.ending >= 0) p[pars::NodeEndings] = morphs_[static_cast<size_t>(node.ending)].endings;
    }
    // A parent links to its first child and each child to the next. With children at 4, 5 and 6
    // the parent stores 4, node 4 stores sibling 5, node 5 stores 6, and node 6 keeps 0.
    for (size_t i = 0; i < breadthFirst_.size(); ++i) {
      const BuildNode& node = nodes_[breadthFirst_[i]];
      uint8_t* p = out.tree.data() + i * pars::NodeSize;
      if (!node.children.empty()) Store24(p + pars::NodeChild, position_[node.children.front()]);
      for (size_t c = 0; c + 1 < node.children.size(); ++c)
        Store24(out.tree.data() + size_t{position_[node.children[c]]} * pars::NodeSize + pars::NodeSibling,
                position_[node.children[c + 1]]);
    }
    return true;
  }

  // Index of the record in CELL, storing it when it is new.
  bool RecordIndex(const std::string& record, long morph, uint32_t& index) {
    if (record.size() != cellSize_)
      return Fail("a feature record has " + std::to_string(record.size()) + " bytes, not " +
                      std::to_string(cellSize_),
                  morph);
    // An equal record keeps its earlier index, so CELL holds each record once. The size passed is
    // the one before insertion and so the index of a new record.
    auto [it, added] = records_.emplace(record, static_cast<uint32_t>(records_.size()));
    // Keys of an unordered_map keep their address when it rehashes, so the pointers stay valid.
    // The list keeps the index order, which the map does not.
    if (added) recordOrder_.push_back(&it->first);
    index = it->second;
    if (index > pars::ReadingCellMask) return Fail("more feature records than 24-bit indices reach", morph);
    return true;
  }

  bool PronunciationAt(const std::string& phon, long morph, LexiconBytes& out, uint32_t& offset) {
    // Length 0 marks a reading without pronunciation, whatever the offset.
    if (phon.empty()) {
      offset = 0;
      return true;
    }
    if (phon.size() > 255) return Fail("a pronunciation has at most 255 bytes", morph);
    // Only identical pronunciations share bytes; a new one starts where PHON ends now.
    auto [it, added] = pronunciations_.emplace(phon, static_cast<uint32_t>(out.phon.size()));
    if (added) out.phon.insert(out.phon.end(), phon.begin(), phon.end());
    offset = it->second;
    if (offset > pars::Max24) return Fail("PHON grows beyond 24-bit offsets", morph);
    return true;
  }

  bool WriteReadings(LexiconBytes& out) {
    out.data.assign(pars::ReadingSize, 0);  // reading 0: none
    out.phon.clear();
    for (size_t i = 1; i < breadthFirst_.size(); ++i) {
      const BuildNode& node = nodes_[breadthFirst_[i]];
      if (node.ending < 0) continue;
      const Morph& morph = morphs_[static_cast<size_t>(node.ending)];
      // The node keeps reading 0, and only its ending flags mark the morph.
      if (morph.readings.empty()) continue;
      const size_t first = out.data.size() / pars::ReadingSize;
      if (first + morph.readings.size() > pars::Max24 + 1u)
        return Fail("more readings than 24-bit indices reach", node.ending);
      // The readings of a morph lie one after another, so the node needs only the first index;
      // ReadingMore leads to the next.
      Store24(out.tree.data() + i * pars::NodeSize + pars::NodeReading, static_cast<uint32_t>(first));
      for (size_t r = 0; r < morph.readings.size(); ++r)
        if (!WriteReading(morph.readings[r], r + 1 < morph.readings.size(), node.ending, out)) return false;
    }
    out.cell.clear();
    for (const std::string* record : recordOrder_) out.cell.insert(out.cell.end(), record->begin(), record->end());
    // A single record of 12 bytes is padded with zeros to 24.
    const size_t minimum = size_t{cellSize_} * MinRecords;
    if (out.cell.size() < minimum) out.cell.resize(minimum, 0);
    return true;
  }

  bool WriteReading(const MorphReading& reading, bool more, long morph, LexiconBytes& out) {
    if (reading.places & ~0x0F) return Fail("reading flags have four bits", morph);
    uint32_t cell = 0, offset = 0;
    if (!RecordIndex(reading.record, morph, cell) || !PronunciationAt(reading.pronunciation, morph, out, offset))
      return false;
    uint8_t bytes[pars::ReadingSize];
    // Cell 5 with places 8 and another reading to follow gives 0x18000005.
    StoreU32(bytes, cell | uint32_t{reading.places} << 24 | (more ? pars::ReadingMore : 0));
    StoreU32(bytes + 4, offset | static_cast<uint32_t>(reading.pronunciation.size()) << 24);
    out.data.insert(out.data.end(), bytes, bytes + sizeof bytes);
    return true;
  }

  const std::vector<Morph>& morphs_;
  uint32_t cellSize_;
  std::string& error_;
  long& faulty_;
  std::vector<uint32_t> order_;
  std::vector<BuildNode> nodes_;
  std::vector<uint32_t> breadthFirst_;
  std::vector<uint32_t> position_;
  std::unordered_map<std::string, uint32_t> records_;
  std::vector<const std::string*> recordOrder_;
  std::unordered_map<std::string, uint32_t> pronunciations_;
};

}  // namespace

// On failure `error` tells why and `faultyMorph` is the index of the morph at fault, or -1 when
// none is to blame alone; `out` may then be partly filled.
bool WriteLexicon(const std::vector<Morph>& morphs, uint32_t cellSize, LexiconBytes& out, std::string& error,
                  long& faultyMorph) {
  error.clear();
  faultyMorph = -1;
  out = LexiconBytes();
  if (cellSize == 0) {
    error = "feature records need at least one byte";
    return false;
  }
  return LexiconBuilder(morphs, cellSize, error, faultyMorph).Build(out);
}

// ---- Reading back ----

namespace {

// Rebuilds the morphs from a view, in tree order rather than the order they were given in. An
// inconsistency found on the way gives up the whole result instead of returning part of it.
class MorphCollector {
 public:
  explicit MorphCollector(const LexiconView& view) : view_(view), visited_(view.NodeCount(), false) {}

  std::optional<std::vector<Morph>> Collect() {
    LexiconNode root;
    if (!view_.Node(0, root)) return std::nullopt;
    visited_[0] = true;
    // Of the root only the child link is used.
    if (root.child != 0 && !Walk(root.child)) return std::nullopt;
    return std::move(morphs_);
  }

 private:
  // The siblings from `index` on, each with its subtree, depth first.
  bool Walk(uint32_t index) {
    // Every node of a tree the writer makes holds a letter, so no path is
    // deeper than the longest morph.
    if (++depth_ > MaxMorphLetters) return false;
    while (index != 0) {
      LexiconNode node;
      // A node reached a second time is refused, so links that form a loop or share a subtree end
      // the walk.
      if (!view_.Node(index, node) || visited_[index]) return false;
      visited_[index] = true;
      const uint8_t* letters = view_.Letters(node);
      if (letters == nullptr) return false;
      const size_t mark = prefix_.size();
      prefix_.append(reinterpret_cast<const char*>(letters), node.letterCount);
      if (prefix_.size() > MaxMorphLetters) return false;
      // A node with neither flags nor reading is only a branching point.
      if ((node.endings != 0 || node.reading != 0) && !AddMorph(node)) return false;
      if (node.child != 0 && !Walk(node.child)) return false;
      // Takes this node's letters off again, so that the next sibling starts from the parent's
      // prefix.
      prefix_.resize(mark);
      index = node.sibling;
    }
    --depth_;
    return true;
  }

  bool AddMorph(const LexiconNode& node) {
    Morph morph;
    morph.letters = prefix_;
    morph.endings = node.endings;
    // The index only grows, so a chain whose last entry still claims more ends when Reading runs
    // past DATA.
    for (uint32_t index = node.reading; index != 0;) {
      LexiconReading reading;
      if (!view_.Reading(index, reading)) return false;
      // Other flag bits have no place in a MorphReading and would be lost on writing back.
      if (reading.flags & ~(pars::ReadingCellMask | pars::ReadingPlaceMask | pars::ReadingMore)) return false;
      ByteSpan record = view_.Record(reading.Cell());
      if (record.data == nullptr) return false;
      ByteSpan phon = view_.Pronunciation(reading);
      // The length tells a pronunciation outside PHON from one that is simply absent.
      if (reading.phonLength != 0 && phon.data == nullptr) return false;
      MorphReading out;
      out.places = static_cast<uint8_t>((reading.flags & pars::ReadingPlaceMask) >> 24);
      out.record.assign(reinterpret_cast<const char*>(record.data), record.size);
      out.pronunciation.assign(reinterpret_cast<const char*>(phon.data), phon.size);
      morph.readings.push_back(std::move(out));
      index = reading.HasMore() ? index + 1 : 0;
    }
    morphs_.push_back(std::move(morph));
    return true;
  }

  const LexiconView& view_;
  std::vector<bool> visited_;
  std::string prefix_;
  size_t depth_ = 0;
  std::vector<Morph> morphs_;
};

}  // namespace

std::optional<std::vector<Morph>> ReadLexiconMorphs(const LexiconView& view) { return MorphCollector(view).Collect(); }

}  // namespace snv
