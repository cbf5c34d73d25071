#pragma once

#include <cstdint>
#include <vector>

#include "engine/framework/Catalogue.h"
#include "engine/prosody/FeatureViews.h"
#include "engine/prosody/ModelObject.h"

// The duration model: a decision tree over the features of a phone and its
// neighbours gives a leaf value, which scales the phone's spread around its
// base duration; a length mark multiplies the result by its factor.
//
// Its chunk (DURA) holds, little-endian:
//   SEGS  256 x (u32 class flags, u32 base, u32 spread), in phone order
//   MODI  256 x (u32 factor 1, u32 factor 2), 16.16; optional, else 1.0
//   TREE  u16 node count (1-65535), then per node u16 flags, test, yes, no

namespace snv {

struct DurationPhone {
  uint32_t classFlags = 0;  // bit 18: a vowel; the others are free for tree questions
  uint32_t base = 0;        // 1/16 of 0.1 ms
  uint32_t spread = 0;      // 1/16 of 0.1 ms per 256 leaf units
  uint32_t factor1 = 0x10000;  // for length mark 1, 16.16
  uint32_t factor2 = 0x10000;  // for length mark 2

  friend bool operator==(const DurationPhone&, const DurationPhone&) = default;
};

// A tree node. The question (`flags`): bits 0-2 width - 1, 3-5 shift, 6-10
// byte index, 11-13 signed phone offset, 14 source (1 segment record, 0
// phone table). The test: bits 13-15 the kind (0 never, 1 ==, 2 !=, 3 and
// 4 <=, 5 >, 6 >=, 7 leaf), bits 0-12 the constant or leaf value.
struct DurationNode {
  uint16_t flags = 0;
  uint16_t test = 0;
  uint16_t yes = 0;
  uint16_t no = 0;

  friend bool operator==(const DurationNode&, const DurationNode&) = default;
};

namespace duration_node {
inline constexpr uint16_t NoChild = 0xFFFF;  // ends the walk with leaf value 0
inline constexpr int KindNever = 0;
inline constexpr int KindEqual = 1;
inline constexpr int KindNotEqual = 2;
inline constexpr int KindLessOrEqual = 3;
inline constexpr int KindLessOrEqualToo = 4;
inline constexpr int KindGreater = 5;
inline constexpr int KindGreaterOrEqual = 6;
inline constexpr int KindLeaf = 7;
inline constexpr uint16_t SourceSegment = 0x4000;

inline constexpr int Kind(const DurationNode& n) { return n.test >> 13; }
inline constexpr int Constant(const DurationNode& n) { return n.test & 0x1FFF; }
// The 13-bit number, less 4096 when above 2047.
inline constexpr int LeafValue(const DurationNode& n) { return Constant(n) > 2047 ? Constant(n) - 4096 : Constant(n); }
inline constexpr int Width(const DurationNode& n) { return (n.flags & 0x7) + 1; }
inline constexpr int Shift(const DurationNode& n) { return (n.flags >> 3) & 0x7; }
inline constexpr int Byte(const DurationNode& n) { return (n.flags >> 6) & 0x1F; }
inline constexpr int PhoneOffset(const DurationNode& n) {
  const int raw = (n.flags >> 11) & 0x7;
  return raw >= 4 ? raw - 8 : raw;
}
inline constexpr bool FromSegment(const DurationNode& n) { return (n.flags & SourceSegment) != 0; }
}  // namespace duration_node

class CMSegDuration : public CMSegObject {
 public:
  static const ClassRecord classRecord;
  static constexpr int PhoneCount = 256;
  static constexpr int PhoneRecordSize = 20;
  static constexpr uint32_t VowelFlag = 1u << 18;
  static constexpr ChunkId ChunkIdSEGS = MakeChunkId("SEGS");
  static constexpr ChunkId ChunkIdMODI = MakeChunkId("MODI");
  static constexpr ChunkId ChunkIdTREE = MakeChunkId("TREE");

  CMSegDuration();

  const ClassRecord* GetClassRecord() const override;
  void Destroy() override;
  // Reads SEGS, MODI and TREE; StatusBadData when SEGS or TREE is missing,
  // a payload is short, the tree is empty or a question's child is neither
  // NoChild nor a node. A failed load leaves the model as it was.
  int Load(ChunkNode& chunk) override;
  // Sets the duration of every segment between the sentinels.
  virtual int Run(DurationView& view);
  // Writes SEGS, MODI and TREE; StatusBadData when there is no tree.
  int Store(ChunkNode& chunk) override;

  bool IsVowel(uint8_t phone) const { return (Phone(phone).classFlags & VowelFlag) != 0; }
  bool HasTree() const { return !tree_.empty(); }

  DurationPhone Phone(uint8_t code) const;
  void SetPhone(uint8_t code, const DurationPhone& phone);
  const std::vector<DurationNode>& Tree() const { return tree_; }
  // Replaces the tree; 0 with StatusBadData when it could not be loaded as it
  // stands (empty, more than 65535 nodes, a child out of range).
  int SetTree(std::vector<DurationNode> nodes);

  // The duration of segment i (0.1 ms) as Run sets it.
  uint16_t DurationOf(const DurationView& view, int segment) const;

 protected:
  ~CMSegDuration() override;

 private:
  int WalkTree(const DurationView& view, int segment) const;
  uint8_t PhoneTableBits(uint8_t phone, int byte, int shift, int width) const;

  // 256 records of 20 bytes as the tree questions address them.
  uint8_t phoneTable_[PhoneCount * PhoneRecordSize];
  std::vector<DurationNode> tree_;
};

// Phon2MSeg's duration model: the same model under its own class record.
class CMSegEngineDuration : public CMSegDuration {
 public:
  static const ClassRecord classRecord;

  const ClassRecord* GetClassRecord() const override;
  void Destroy() override;

 protected:
  ~CMSegEngineDuration() override;
};

}  // namespace snv
