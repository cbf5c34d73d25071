#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/Uuid.h"
#include "engine/prosody/FeatureViews.h"
#include "engine/prosody/MSegSegment.h"
#include "engine/prosody/ModelPtr.h"

// A unit pool: the recorded units of a voice, the index that finds the unit
// for a pair of phones, the rule units that say which units make up each
// phone pair, the voice's default prosody values, and optionally the pool's
// own duration and tone models.
//
// Children of the pool's MSEG chunk (little-endian, packed):
//   OPT0  short header: 30 bytes name, 30 bytes not read, u16 u16 u16 u32, UUID
//   UUID VERS NAME PAR0 ADD0   the full header, all five or OPT0
//   PAR0  u16 u16 u16 u32 header values; u16 pitch; i16 volume; u16 speed;
//         [u16 intonation [u16 roughness]]
//   ADD0  255 bytes kept for storing back
//   TAB0  u16 unit count; u16 columns 0, rows 0, columns 1, rows 1; right and
//         left maps of classes 0 and 1 (256 bytes each); matrices 0 and 1
//   RUL0  u16 columns 2, rows 2; right and left map 2; matrix 2
//   RUL1  the default rule unit, as a unit chunk
//   DURA TOBI  the pool's own duration and tone models
//   MSG0  one unit chunk per unit, in unit order

namespace snv {

inline constexpr ChunkId ChunkIdOPT0 = MakeChunkId("OPT0");
inline constexpr ChunkId ChunkIdPAR0 = MakeChunkId("PAR0");
inline constexpr ChunkId ChunkIdADD0 = MakeChunkId("ADD0");
inline constexpr ChunkId ChunkIdTAB0 = MakeChunkId("TAB0");
inline constexpr ChunkId ChunkIdRUL0 = MakeChunkId("RUL0");
inline constexpr ChunkId ChunkIdRUL1 = MakeChunkId("RUL1");
inline constexpr ChunkId ChunkIdMSG0 = MakeChunkId("MSG0");
inline constexpr ChunkId ChunkIdPoolDURA = MakeChunkId("DURA");
inline constexpr ChunkId ChunkIdPoolTOBI = MakeChunkId("TOBI");

// What the pool keeps of its header only to store it back.
struct PoolHeader {
  static constexpr size_t MaxName = 128;
  static constexpr size_t AdditionalSize = 255;

  Uuid uuid;
  std::string name;  // Windows-1252, at most MaxName bytes
  uint8_t version[4] = {};
  uint16_t value1 = 0;
  uint16_t value2 = 0;
  uint16_t value3 = 0;
  uint32_t value4 = 0;
  uint8_t additional[AdditionalSize] = {};
};

// The voice's prosody defaults, which the synthesis module starts from.
struct VoiceDefaults {
  uint16_t pitch = 1000;  // 0.1 Hz
  int16_t volume = 0;     // 0.1 dB
  uint16_t speed = 100;   // percent
  uint16_t intonation = 100;
  uint16_t roughness = 0;
};

// The index of one unit class: phone -> column (right phone) and phone ->
// row (left phone), and the unit index of each cell.
struct IndexTable {
  static constexpr uint8_t NoPhone = 255;
  static constexpr uint16_t NoUnit = 0xFFFF;

  IndexTable();
  // A rows x columns matrix of NoUnit; the maps stay.
  void Resize(uint16_t newColumns, uint16_t newRows);
  uint16_t Cell(uint16_t column, uint16_t row) const { return matrix[size_t{row} * columns + column]; }

  uint8_t rightMap[256];
  uint8_t leftMap[256];
  uint16_t columns = 0;
  uint16_t rows = 0;
  std::vector<uint16_t> matrix;  // row-major
};

class CMSegPool : public CMSegObject {
 public:
  static const ClassRecord classRecord;
  static constexpr int TableCount = 3;
  static constexpr int RuleUnitClass = 2;  // the index of the rule units
  static constexpr size_t MaxUnits = 0xFFFF;

  CMSegPool();

  const ClassRecord* GetClassRecord() const override;

  // Given by the creator before loading: the class of the pool's units and
  // of its own duration and tone models (nullptr: such a child is not
  // loaded). Makes a new, empty default rule unit.
  int Prepare(const ClassRecord* unitClass, const ClassRecord* durationClass, const ClassRecord* toneClass);

  // Replaces everything but the classes by the MSEG chunk's contents. A
  // failed load leaves the pool without units.
  int Load(ChunkNode& chunk) override;
  // The selection run: adds the microsegment entries of the units that the
  // rule units choose for each pair of neighbouring phones. 1, or 0 when
  // the last lookup failed (its status stays in lastStatus).
  virtual int Run(UnitView& view);
  // UUID, VERS, NAME, PAR0, ADD0, DURA and TOBI (own models), TAB0, RUL0,
  // RUL1, one MSG0 per unit.
  int Store(ChunkNode& chunk) override;

  // The unit of a class (0, 1, or 2 for the rule units) for a pair of
  // phones; nullptr when there is none, with StatusOutOfRange for a class
  // or phone out of range, StatusNoSuchUnit for an index beyond the unit
  // list and StatusBadArgument for a pool without units.
  CMSegSegment* FindUnit(int unitClass, int right, int left) const;

  PoolHeader& Header() { return header_; }
  const PoolHeader& Header() const { return header_; }
  VoiceDefaults& Defaults() { return defaults_; }
  const VoiceDefaults& Defaults() const { return defaults_; }
  IndexTable& Table(int unitClass) { return tables_[unitClass]; }
  const IndexTable& Table(int unitClass) const { return tables_[unitClass]; }

  size_t UnitCount() const { return units_.size(); }
  CMSegSegment* Unit(size_t slot) const { return slot < units_.size() ? units_[slot].get() : nullptr; }
  // Resizes the unit list: new slots are empty, units beyond it destroyed.
  int SetUnitCount(size_t count);
  // Puts a unit into a slot (destroying the unit there) and attaches it;
  // the pool owns it from then on. A unit that is already attached is
  // refused and stays the caller's.
  int PutUnit(size_t slot, CMSegSegment* unit);
  // An empty unit of the pool's unit class; nullptr with lastStatus.
  CMSegSegment* CreateUnit() const;

  CMSegSegment* DefaultRuleUnit() const { return defaultRuleUnit_.get(); }
  // Takes the unit as the default rule unit, forced to kind 3.
  void SetDefaultRuleUnit(CMSegSegment* unit);

  CMSegObject* OwnDuration() const { return ownDuration_.get(); }
  CMSegObject* OwnTone() const { return ownTone_.get(); }
  void SetOwnDuration(CMSegObject* model) { ownDuration_.reset(model); }
  void SetOwnTone(CMSegObject* model) { ownTone_.reset(model); }

  const ClassRecord* UnitClass() const { return unitClass_; }
  const ClassRecord* DurationClass() const { return durationClass_; }
  const ClassRecord* ToneClass() const { return toneClass_; }

 protected:
  ~CMSegPool() override;

 private:
  void Reset();
  int LoadHeader(ChunkNode& chunk);
  int LoadTables(ChunkNode& chunk);
  int LoadOwnModels(ChunkNode& chunk);
  int LoadRuleTable(ChunkNode& chunk);
  int LoadDefaultRuleUnit(ChunkNode& chunk);
  int LoadUnits(ChunkNode& chunk);
  int StoreHeader(ChunkNode& chunk) const;
  int StoreOwnModels(ChunkNode& chunk) const;
  int StoreTables(ChunkNode& chunk) const;
  int StoreUnits(ChunkNode& chunk) const;

  const ClassRecord* unitClass_;
  const ClassRecord* durationClass_ = nullptr;
  const ClassRecord* toneClass_ = nullptr;
  PoolHeader header_;
  VoiceDefaults defaults_;
  IndexTable tables_[TableCount];
  std::vector<ModelPtr<CMSegSegment>> units_;
  ModelPtr<CMSegSegment> defaultRuleUnit_;
  ModelPtr<CMSegObject> ownDuration_;
  ModelPtr<CMSegObject> ownTone_;
};

}  // namespace snv
