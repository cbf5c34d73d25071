/*
 * Gives each phone a duration from a phone table and a decision tree. Load fills both from chunks,
 * and Store writes them back in the same layout. Run asks DurationOf for every segment between the
 * sentinels; DurationOf takes a leaf value from WalkTree and combines it with the phone's base,
 * spread and length factors. The table is kept as raw bytes because tree questions address it by
 * byte index, while Phone and SetPhone see it as fields.
 */
#include "engine/prosody/DurationModel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/ByteOrder.h"
#include "engine/framework/Status.h"

namespace snv {

namespace {

using namespace duration_node;

constexpr uint32_t SegsSize = CMSegDuration::PhoneCount * 12;
constexpr uint32_t ModiSize = CMSegDuration::PhoneCount * 8;
constexpr uint32_t NodeSize = 8;
// A chunk counts its nodes in 16 bits. With at most 65535 nodes the highest index is 0xFFFE, so
// NoChild cannot also name a real node.
constexpr size_t MaxNodes = 0xFFFF;
// Byte offsets inside a 20-byte phone record. Tree questions use the same positions, so moving a
// field changes what a loaded tree asks.
constexpr int ClassFlagsAt = 0, BaseAt = 4, SpreadAt = 8, Factor1At = 12, Factor2At = 16;

CMSegObject* CreateDuration() { return new (std::nothrow) CMSegDuration(); }
CMSegObject* CreateEngineDuration() { return new (std::nothrow) CMSegEngineDuration(); }

// Signed 32-bit arithmetic that wraps as the model's formula expects,
// without overflow in C++.
int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
int32_t Multiply(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
int32_t Add(int32_t a, int32_t b) { return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// A tested value has at most 8 bits while a constant can reach 8191, so KindEqual cannot hold for
// a constant above 255.
bool Holds(int kind, uint16_t value, uint16_t constant) {
  switch (kind) {
    case KindEqual: return value == constant;
    case KindNotEqual: return value != constant;
    case KindLessOrEqual:
    case KindLessOrEqualToo: return value <= constant;
    case KindGreater: return value > constant;
    case KindGreaterOrEqual: return value >= constant;
    default: return false;  // KindNever
  }
}

// A question's children must name nodes; a leaf's are never followed.
bool ChildrenInRange(const std::vector<DurationNode>& nodes) {
  for (const DurationNode& n : nodes) {
    if (Kind(n) == KindLeaf) continue;
    for (uint16_t child : {n.yes, n.no})
      if (child != NoChild && child >= nodes.size()) return false;
  }
  return true;
}

int Fail(int status) {
  lastStatus = status;
  return 0;
}

bool SetLeaf(ChunkNode& parent, ChunkId id, const std::vector<uint8_t>& bytes) {
  ChunkNode* leaf = parent.AddChild(id);
  return leaf != nullptr && leaf->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

const ClassRecord CMSegDuration::classRecord = {"snv::CMSegDuration", sizeof(CMSegDuration), CreateDuration,
                                                &CMSegObject::classRecord};
const ClassRecord CMSegEngineDuration::classRecord = {"snv::CMSegEngineDuration", sizeof(CMSegEngineDuration),
                                                      CreateEngineDuration, &CMSegDuration::classRecord};

// Each record gets the DurationPhone defaults, which set both factors to 1.0 (0x10000). Zero
// factors would bring every length-marked phone to duration 0.
CMSegDuration::CMSegDuration() {
  std::memset(phoneTable_, 0, sizeof phoneTable_);
  for (int code = 0; code < PhoneCount; ++code) SetPhone(static_cast<uint8_t>(code), DurationPhone{});
}

CMSegDuration::~CMSegDuration() = default;

const ClassRecord* CMSegDuration::GetClassRecord() const { return &classRecord; }

// The destructor is protected, so outside callers end the object here; it must not be touched
// afterwards.
void CMSegDuration::Destroy() { delete this; }

DurationPhone CMSegDuration::Phone(uint8_t code) const {
  const uint8_t* p = phoneTable_ + code * PhoneRecordSize;
  return DurationPhone{LoadU32(p + ClassFlagsAt), LoadU32(p + BaseAt), LoadU32(p + SpreadAt), LoadU32(p + Factor1At),
                       LoadU32(p + Factor2At)};
}

void CMSegDuration::SetPhone(uint8_t code, const DurationPhone& phone) {
  uint8_t* p = phoneTable_ + code * PhoneRecordSize;
  StoreU32(p + ClassFlagsAt, phone.classFlags);
  StoreU32(p + BaseAt, phone.base);
  StoreU32(p + SpreadAt, phone.spread);
  StoreU32(p + Factor1At, phone.factor1);
  StoreU32(p + Factor2At, phone.factor2);
}

int CMSegDuration::SetTree(std::vector<DurationNode> nodes) {
  // The check comes before the move, so a refused tree leaves the old one in place.
  if (nodes.empty() || nodes.size() > MaxNodes || !ChildrenInRange(nodes)) return Fail(StatusBadData);
  tree_ = std::move(nodes);
  return 1;
}

int CMSegDuration::Load(ChunkNode& chunk) {
  ChunkNode* segs = chunk.FindChild(ChunkIdSEGS);
  ChunkNode* modi = chunk.FindChild(ChunkIdMODI);
  ChunkNode* tree = chunk.FindChild(ChunkIdTREE);
  if (segs == nullptr || tree == nullptr) return Fail(StatusBadData);

  PayloadReader phones(segs->Data().Data(), segs->Data().Length());
  PayloadReader factors(modi != nullptr ? modi->Data().Data() : nullptr, modi != nullptr ? modi->Data().Length() : 0);
  // Lengths are checked up front so that the phone loop below cannot run out of bytes. Without
  // MODI its reader is empty and stays unread.
  if (phones.Remaining() < SegsSize || (modi != nullptr && factors.Remaining() < ModiSize)) return Fail(StatusBadData);

  PayloadReader nodes(tree->Data().Data(), tree->Data().Length());
  const uint16_t count = nodes.U16();
  // A count of 3, for example, needs 24 bytes after the count itself; extra bytes are ignored.
  if (!nodes.Ok() || count == 0 || nodes.Remaining() < size_t{count} * NodeSize) return Fail(StatusBadData);
  std::vector<DurationNode> loaded;
  try {
    loaded.resize(count);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  for (DurationNode& n : loaded) {
    n.flags = nodes.U16();
    n.test = nodes.U16();
    n.yes = nodes.U16();
    n.no = nodes.U16();
  }
  // The last check that can fail stands before the first write to the model, which is what keeps a
  // failed load from changing it.
  if (!ChildrenInRange(loaded)) return Fail(StatusBadData);

  for (int code = 0; code < PhoneCount; ++code) {
    // Starts with both factors at 1.0, which stay when MODI is absent.
    DurationPhone p;
    p.classFlags = phones.U32();
    p.base = phones.U32();
    p.spread = phones.U32();
    if (modi != nullptr) {
      p.factor1 = factors.U32();
      p.factor2 = factors.U32();
    }
    SetPhone(static_cast<uint8_t>(code), p);
  }
  tree_ = std::move(loaded);
  lastStatus = StatusOk;
  return 1;
}

int CMSegDuration::Store(ChunkNode& chunk) {
  if (tree_.empty()) return Fail(StatusBadData);
  try {
    // All three payloads are complete before the first child is added, so running out of memory
    // here leaves the chunk untouched.
    std::vector<uint8_t> segs(SegsSize), modi(ModiSize), tree(2 + tree_.size() * NodeSize);
    for (int code = 0; code < PhoneCount; ++code) {
      const DurationPhone p = Phone(static_cast<uint8_t>(code));
      StoreU32(&segs[code * 12], p.classFlags);
      StoreU32(&segs[code * 12 + 4], p.base);
      StoreU32(&segs[code * 12 + 8], p.spread);
      StoreU32(&modi[code * 8], p.factor1);
      StoreU32(&modi[code * 8 + 4], p.factor2);
    }
    StoreU16(&tree[0], static_cast<uint16_t>(tree_.size()));
    for (size_t i = 0; i < tree_.size(); ++i) {
      uint8_t* at = &tree[2 + i * NodeSize];
      StoreU16(at, tree_[i].flags);
      StoreU16(at + 2, tree_[i].test);
      StoreU16(at + 4, tree_[i].yes);
      StoreU16(at + 6, tree_[i].no);
    }
    if (!SetLeaf(chunk, ChunkIdSEGS, segs) || !SetLeaf(chunk, ChunkIdMODI, modi) || !SetLeaf(chunk, ChunkIdTREE, tree))
      return Fail(StatusNoMemory);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  lastStatus = StatusOk;
  return 1;
}

// Phone-table bytes count from the tested phone's record: bytes 20-31 reach
// into the next record, and beyond the table read as 0.
uint8_t CMSegDuration::PhoneTableBits(uint8_t phone, int byte, int shift, int width) const {
  // Phone 10 with byte 22 gives 222, which is byte 2 of phone 11's record; phone 255 with byte 20
  // gives 5120, just past the table.
  const size_t at = size_t{phone} * PhoneRecordSize + static_cast<size_t>(byte);
  if (at >= sizeof phoneTable_) return 0;
  return static_cast<uint8_t>((phoneTable_[at] >> shift) & ((1 << width) - 1));
}

// Walks from the root to a leaf. A walk that meets more nodes than the tree
// has is going round a cycle; it ends as at a missing child, with value 0.
int CMSegDuration::WalkTree(const DurationView& view, int segment) const {
  const int last = view.SegmentCount() - 1;
  size_t node = 0;
  for (size_t steps = 0; steps < tree_.size(); ++steps) {
    const DurationNode& n = tree_[node];
    if (Kind(n) == KindLeaf) return LeafValue(n);
    // An offset that leads outside the table stops at the nearest sentinel: segment 1 with offset
    // -3 tests segment 0.
    const int tested = std::clamp(segment + PhoneOffset(n), 0, last);
    const uint8_t value = FromSegment(n) ? view.FeatureBits(tested, Byte(n), Shift(n), Width(n))
                                         : PhoneTableBits(view.Phone(tested), Byte(n), Shift(n), Width(n));
    const uint16_t child = Holds(Kind(n), value, static_cast<uint16_t>(Constant(n))) ? n.yes : n.no;
    if (child == NoChild) return 0;
    node = child;
  }
  return 0;
}

uint16_t CMSegDuration::DurationOf(const DurationView& view, int segment) const {
  const DurationPhone p = Phone(view.Phone(segment));
  const int32_t v = WalkTree(view, segment);
  // With base 12800, spread 3200 and leaf value -128 the spread adds -1600, and 11200 / 16 gives
  // 700, or 70 ms. Division rounds towards zero, which a right shift would not do for negative
  // values.
  int32_t d = Add(Wrap(p.base), Multiply(Wrap(p.spread), v) / 256) / 16;
  // Shifting a 16.16 factor right by 4 leaves 12 fraction bits, hence the division by 4096. A
  // factor of 1.5 (0x18000) becomes 6144, and a duration of 700 becomes 1050. Mark one is asked
  // first, so at most one factor applies.
  if (view.LengthMarkIsOne(segment))
    d = Multiply(Wrap(p.factor1 >> 4), d) / 4096;
  else if (view.LengthMarkIsTwo(segment))
    d = Multiply(Wrap(p.factor2 >> 4), d) / 4096;
  // Beyond 16 bits a duration is kept at the longest rather than wrapped
  // round to a short one.
  return static_cast<uint16_t>(std::clamp(d, 0, 0xFFFF));
}

int CMSegDuration::Run(DurationView& view) {
  // Without a tree the durations already in the view stay as they are, and the run still counts as
  // a success.
  if (tree_.empty()) return 1;
  const int count = view.SegmentCount();
  for (int i = 1; i <= count - 2; ++i) view.SetDuration(i, DurationOf(view, i));
  return 1;
}

CMSegEngineDuration::~CMSegEngineDuration() = default;

const ClassRecord* CMSegEngineDuration::GetClassRecord() const { return &classRecord; }

void CMSegEngineDuration::Destroy() { delete this; }

}  // namespace snv
