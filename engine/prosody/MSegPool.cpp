/*
 * Keeps a voice's units in numbered slots and finds one by a pair of phone values through index
 * tables. Load rebuilds the pool from a chunk tree and Store writes one; Prepare chooses the
 * classes Load creates, so it comes first when the plain unit class is not enough. The steps of
 * Load run in a fixed order, because the tables set the number of slots that the units then fill.
 * Methods that can fail return 0 or nullptr and leave the reason in lastStatus, and memory
 * exceptions are turned into a status at Load, Store and SetUnitCount.
 */
#include "engine/prosody/MSegPool.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/fonts/Component.h"
#include "engine/framework/Status.h"
#include "engine/prosody/ModelChunks.h"

namespace snv {

namespace {

CMSegObject* CreatePool() { return new (std::nothrow) CMSegPool(); }

// OPT0 begins with two text fields of this size.
constexpr size_t ShortNameSize = 30;
constexpr size_t MapSize = 256;
// Three U16, one U32, then pitch, volume and speed: 6 + 4 + 6 = 16 bytes. The two fields after
// them are optional.
constexpr size_t Par0MinimumSize = 16;

// Returns 0 so that a failing step can set its status and leave in one statement.
int Fail(int status) {
  lastStatus = status;
  return 0;
}

// The leaf with this id, or nullptr. A container where a leaf belongs is
// damage, reported through `damaged`.
ChunkNode* FindLeaf(ChunkNode& parent, ChunkId id, bool& damaged) {
  // A missing child leaves `damaged` as it was, and nothing here clears it, so a caller can look
  // up several leaves and test the flag once.
  ChunkNode* child = parent.FindChild(id);
  if (child != nullptr && child->IsContainer()) {
    damaged = true;
    return nullptr;
  }
  return child;
}

// The counterpart of FindLeaf: here a leaf in the container's place is the damage.
ChunkNode* FindContainer(ChunkNode& parent, ChunkId id, bool& damaged) {
  ChunkNode* child = parent.FindChild(id);
  if (child != nullptr && !child->IsContainer()) {
    damaged = true;
    return nullptr;
  }
  return child;
}

// Text up to the first NUL within the first `limit` bytes.
std::string TextOf(const uint8_t* bytes, size_t size, size_t limit) {
  size_t n = std::min(size, limit);
  size_t end = 0;
  while (end < n && bytes[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(bytes), end);
}

bool ReadMaps(PayloadReader& reader, IndexTable& table) {
  return reader.Bytes(table.rightMap, MapSize) && reader.Bytes(table.leftMap, MapSize);
}

bool ReadMatrix(PayloadReader& reader, IndexTable& table) {
  size_t cells = size_t{table.columns} * table.rows;
  // Checked before the resize, so a size of 65535 x 65535 over a short payload fails without the
  // memory being requested. Halving the remaining bytes avoids doubling the cell count, which
  // could overflow a 32-bit size_t.
  if (reader.Remaining() / 2 < cells) return false;
  table.matrix.resize(cells);
  for (uint16_t& cell : table.matrix) cell = reader.U16();
  return reader.Ok();
}

void WriteMaps(PayloadWriter& writer, const IndexTable& table) {
  writer.Bytes(table.rightMap, MapSize);
  writer.Bytes(table.leftMap, MapSize);
}

void WriteMatrix(PayloadWriter& writer, const IndexTable& table) {
  for (uint16_t cell : table.matrix) writer.U16(cell);
}

// Columns, rows and cells are separate fields. Were they to disagree, a lookup could read outside
// the matrix and a stored table would be read back with its later parts shifted.
bool TableIsConsistent(const IndexTable& table) {
  return table.matrix.size() == size_t{table.columns} * table.rows;
}

}  // namespace

// A new table maps no phone, so lookups in it find nothing until its maps are filled.
IndexTable::IndexTable() {
  std::memset(rightMap, NoPhone, sizeof rightMap);
  std::memset(leftMap, NoPhone, sizeof leftMap);
}

void IndexTable::Resize(uint16_t newColumns, uint16_t newRows) {
  columns = newColumns;
  rows = newRows;
  // Existing cells are dropped, not moved to their new places; the two maps stay as they are.
  matrix.assign(size_t{newColumns} * newRows, NoUnit);
}

const ClassRecord CMSegPool::classRecord = {"snv::CMSegPool", sizeof(CMSegPool), CreatePool,
                                            &CMSegObject::classRecord};

// Either allocation may fail without a report here, so defaultRuleUnit_ can be null and its users
// have to check it.
CMSegPool::CMSegPool() : unitClass_(&CMSegSegment::classRecord) {
  defaultRuleUnit_.reset(new (std::nothrow) CMSegSegment());
  if (defaultRuleUnit_) defaultRuleUnit_->SetKind(CMSegSegment::KindRuleList);
}

CMSegPool::~CMSegPool() = default;

const ClassRecord* CMSegPool::GetClassRecord() const { return &classRecord; }

// The unit class must derive from CMSegSegment, which the cast in CreateUnit relies on. The other
// two may be nullptr, and LoadOwnModels then passes over the matching container. The pool keeps
// the pointers, so the class records must outlive it.
int CMSegPool::Prepare(const ClassRecord* unitClass, const ClassRecord* durationClass,
                       const ClassRecord* toneClass) {
  if (unitClass == nullptr || !snv::IsKindOf(unitClass, CMSegSegment::classRecord.name)) return Fail(StatusBadArgument);
  unitClass_ = unitClass;
  durationClass_ = durationClass;
  toneClass_ = toneClass;
  auto* rules = new (std::nothrow) CMSegSegment();
  if (rules == nullptr) return Fail(StatusNoMemory);
  SetDefaultRuleUnit(rules);
  lastStatus = StatusOk;
  return 1;
}

// The caller owns the new unit; it is in no slot yet.
CMSegSegment* CMSegPool::CreateUnit() const {
  CMSegObject* object = CreateObject(unitClass_);
  if (object == nullptr) {
    lastStatus = StatusNoMemory;
    return nullptr;
  }
  lastStatus = StatusOk;
  return static_cast<CMSegSegment*>(object);  // Prepare admits unit classes only
}

// Takes over the unit and frees the one before. The kind is set here, so a unit loaded with
// another kind still becomes a rule list.
void CMSegPool::SetDefaultRuleUnit(CMSegSegment* unit) {
  defaultRuleUnit_.reset(unit);
  if (unit != nullptr) unit->SetKind(CMSegSegment::KindRuleList);
}

// Shrinking frees the units in the slots cut off, and growing adds empty slots. StoreTables writes
// the count as 16 bits.
int CMSegPool::SetUnitCount(size_t count) {
  if (count > MaxUnits) return Fail(StatusOutOfRange);
  try {
    units_.resize(count);
  } catch (const std::bad_alloc&) {
    return Fail(StatusNoMemory);
  }
  lastStatus = StatusOk;
  return 1;
}

int CMSegPool::PutUnit(size_t slot, CMSegSegment* unit) {
  if (slot >= units_.size() || unit == nullptr) return Fail(StatusBadArgument);
  // Attached before the slot changes: on failure the slot keeps its old unit and the caller still
  // owns the new one.
  if (!unit->Attach()) return 0;
  units_[slot].reset(unit);
  lastStatus = StatusOk;
  return 1;
}

// Clears the contents but keeps the classes set by Prepare, which is why Load can call it first.
void CMSegPool::Reset() {
  units_.clear();
  header_ = PoolHeader();
  defaults_ = VoiceDefaults();
  for (IndexTable& table : tables_) table = IndexTable();
  ownDuration_.reset();
  ownTone_.reset();
  SetDefaultRuleUnit(new (std::nothrow) CMSegSegment());
}

int CMSegPool::Load(ChunkNode& chunk) {
  int ok = 0;
  try {
    Reset();
    ok = LoadHeader(chunk) && LoadTables(chunk) && LoadOwnModels(chunk) && LoadRuleTable(chunk) &&
         LoadDefaultRuleUnit(chunk) && LoadUnits(chunk);
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
  }
  if (!ok) {
    // A step may fail without setting an error, for instance when a model's own Load returns 0.
    // Errors are negative, so any other value is replaced and a failed load never reports success.
    if (lastStatus >= 0) lastStatus = StatusBadData;
    // Without units FindUnit refuses each lookup, so a half-loaded pool hands out nothing.
    units_.clear();
    return 0;
  }
  lastStatus = StatusOk;
  return 1;
}

// The header comes in one of two forms: a single OPT0 leaf, or five separate leaves that must all
// be present. When OPT0 exists the five are not looked at, and version, additional bytes and voice
// defaults keep the values from Reset.
int CMSegPool::LoadHeader(ChunkNode& chunk) {
  bool damaged = false;
  if (ChunkNode* opt0 = FindLeaf(chunk, ChunkIdOPT0, damaged)) {
    PayloadReader reader = LeafReader(*opt0);
    header_.name = TextOf(reader.Here(), reader.Remaining(), ShortNameSize);
    uint8_t skipped[2 * ShortNameSize];
    // Taking the name did not move the reader, so this steps over both text fields. OPT0 needs 60
    // + 6 + 4 + 16 = 86 bytes in all.
    reader.Bytes(skipped, sizeof skipped);
    header_.value1 = reader.U16();
    header_.value2 = reader.U16();
    header_.value3 = reader.U16();
    header_.value4 = reader.U32();
    reader.Bytes(header_.uuid.bytes, 16);
    return reader.Ok() ? 1 : Fail(StatusBadData);
  }
  if (damaged) return Fail(StatusBadData);
  ChunkNode* uuid = FindLeaf(chunk, ChunkIdUUID, damaged);
  ChunkNode* vers = FindLeaf(chunk, ChunkIdVERS, damaged);
  ChunkNode* name = FindLeaf(chunk, ChunkIdNAME, damaged);
  ChunkNode* par0 = FindLeaf(chunk, ChunkIdPAR0, damaged);
  ChunkNode* add0 = FindLeaf(chunk, ChunkIdADD0, damaged);
  if (damaged || !uuid || !vers || !name || !par0 || !add0) return Fail(StatusBadData);

  PayloadReader uuidReader = LeafReader(*uuid);
  PayloadReader versReader = LeafReader(*vers);
  PayloadReader nameReader = LeafReader(*name);
  PayloadReader addReader = LeafReader(*add0);
  uuidReader.Bytes(header_.uuid.bytes, 16);
  versReader.Bytes(header_.version, sizeof header_.version);
  header_.name = TextOf(nameReader.Here(), nameReader.Remaining(), PoolHeader::MaxName);
  addReader.Bytes(header_.additional, sizeof header_.additional);

  PayloadReader par = LeafReader(*par0);
  // This check covers every read up to the speed, so the final test can leave `par` out.
  if (par.Remaining() < Par0MinimumSize) return Fail(StatusBadData);
  header_.value1 = par.U16();
  header_.value2 = par.U16();
  header_.value3 = par.U16();
  header_.value4 = par.U32();
  defaults_.pitch = par.U16();
  defaults_.volume = par.S16();
  defaults_.speed = par.U16();
  // 18 bytes bring the intonation only, 20 bring the roughness too; a field that is missing keeps
  // its default.
  if (par.Remaining() >= 2) defaults_.intonation = par.U16();
  if (par.Remaining() >= 2) defaults_.roughness = par.U16();
  return uuidReader.Ok() && versReader.Ok() && addReader.Ok() ? 1 : Fail(StatusBadData);
}

// The sizes of both tables come first, then both pairs of maps, then both matrices, in the order
// StoreTables writes them. Tables of 2 x 3 and 1 x 1 cells take 10 + 1024 + 12 + 2 = 1048 bytes.
int CMSegPool::LoadTables(ChunkNode& chunk) {
  bool damaged = false;
  ChunkNode* tab0 = FindLeaf(chunk, ChunkIdTAB0, damaged);
  // A missing leaf and a damaged one both give nullptr and are the same error here, so the flag
  // needs no test.
  if (tab0 == nullptr) return Fail(StatusBadData);
  PayloadReader reader = LeafReader(*tab0);
  uint16_t unitCount = reader.U16();
  tables_[0].columns = reader.U16();
  tables_[0].rows = reader.U16();
  tables_[1].columns = reader.U16();
  tables_[1].rows = reader.U16();
  bool ok = ReadMaps(reader, tables_[0]) && ReadMaps(reader, tables_[1]) && ReadMatrix(reader, tables_[0]) &&
            ReadMatrix(reader, tables_[1]);
  if (!ok) return Fail(StatusBadData);
  // The slots are empty until LoadUnits fills them; their number also limits how many units it
  // takes.
  units_.resize(unitCount);
  return 1;
}

int CMSegPool::LoadOwnModels(ChunkNode& chunk) {
  struct OwnModel {
    ChunkId id;
    const ClassRecord* modelClass;
    // A reference to the pool's member, so resetting it in the loop sets ownDuration_ or ownTone_
    // itself.
    ModelPtr<CMSegObject>& model;
  };
  OwnModel models[] = {{ChunkIdPoolDURA, durationClass_, ownDuration_}, {ChunkIdPoolTOBI, toneClass_, ownTone_}};
  for (OwnModel& own : models) {
    bool damaged = false;
    ChunkNode* child = FindContainer(chunk, own.id, damaged);
    if (damaged) return Fail(StatusBadData);
    // Both models are optional. Without a class the container is ignored and the model stays null,
    // so a later Store does not write that container.
    if (child == nullptr || own.modelClass == nullptr) continue;
    own.model.reset(CreateObject(own.modelClass));
    if (!own.model) return Fail(StatusNoMemory);
    if (!own.model->Load(*child)) return 0;
  }
  return 1;
}

int CMSegPool::LoadRuleTable(ChunkNode& chunk) {
  bool damaged = false;
  ChunkNode* rul0 = FindLeaf(chunk, ChunkIdRUL0, damaged);
  if (damaged) return Fail(StatusBadData);
  // Without the leaf the table stays as Reset left it, with no phone mapped, and rule lookups find
  // nothing.
  if (rul0 == nullptr) return 1;
  IndexTable& table = tables_[RuleUnitClass];
  PayloadReader reader = LeafReader(*rul0);
  table.columns = reader.U16();
  table.rows = reader.U16();
  return ReadMaps(reader, table) && ReadMatrix(reader, table) ? 1 : Fail(StatusBadData);
}

int CMSegPool::LoadDefaultRuleUnit(ChunkNode& chunk) {
  bool damaged = false;
  ChunkNode* rul1 = FindContainer(chunk, ChunkIdRUL1, damaged);
  if (damaged) return Fail(StatusBadData);
  if (rul1 == nullptr) return 1;
  // The default rule unit never has a waveform: it is a plain unit whatever
  // the pool's unit class.
  ModelPtr<CMSegSegment> unit(new (std::nothrow) CMSegSegment());
  if (!unit) return Fail(StatusNoMemory);
  if (!unit->Load(*rul1)) return 0;
  // Handed over only once loaded, so a failure leaves the empty rule unit from Reset in place.
  SetDefaultRuleUnit(unit.release());
  return 1;
}

// Fills the slots in the order of the MSG0 children, which the matrix cells rely on since they
// name units by slot. Children beyond the last slot are ignored. With 5 slots and 3 children,
// slots 3 and 4 stay empty and FindUnit reports StatusNoSuchUnit for them.
int CMSegPool::LoadUnits(ChunkNode& chunk) {
  size_t slot = 0;
  for (size_t i = 0; i < chunk.ChildCount() && slot < units_.size(); ++i) {
    ChunkNode& child = *chunk.Child(i);
    if (child.Id() != ChunkIdMSG0) continue;
    ModelPtr<CMSegSegment> unit(CreateUnit());
    if (!unit) return 0;
    if (!unit->Load(child)) return 0;
    if (!unit->Attach()) return 0;
    units_[slot++] = std::move(unit);
  }
  return 1;
}

// Adds to the chunk as it goes and removes nothing on failure, so a chunk from a failed Store is
// incomplete.
int CMSegPool::Store(ChunkNode& chunk) {
  int ok = 0;
  try {
    ok = StoreHeader(chunk) && StoreOwnModels(chunk) && StoreTables(chunk) && StoreUnits(chunk);
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
  }
  if (!ok) {
    if (lastStatus >= 0) lastStatus = StatusBadData;
    return 0;
  }
  lastStatus = StatusOk;
  return 1;
}

// Writes the form with five leaves, also for a pool loaded from OPT0. PAR0 gets its full 20 bytes,
// so both optional fields are present on the next load.
int CMSegPool::StoreHeader(ChunkNode& chunk) const {
  PayloadWriter name;
  name.Bytes(header_.name.data(), std::min(header_.name.size(), PoolHeader::MaxName));
  name.U8(0);
  PayloadWriter par;
  par.U16(header_.value1);
  par.U16(header_.value2);
  par.U16(header_.value3);
  par.U32(header_.value4);
  par.U16(defaults_.pitch);
  par.S16(defaults_.volume);
  par.U16(defaults_.speed);
  par.U16(defaults_.intonation);
  par.U16(defaults_.roughness);
  std::vector<uint8_t> uuid(header_.uuid.bytes, header_.uuid.bytes + 16);
  std::vector<uint8_t> version(header_.version, header_.version + sizeof header_.version);
  std::vector<uint8_t> additional(header_.additional, header_.additional + sizeof header_.additional);
  bool ok = AddLeaf(chunk, ChunkIdUUID, uuid) && AddLeaf(chunk, ChunkIdVERS, version) &&
            AddLeaf(chunk, ChunkIdNAME, name.Data()) && AddLeaf(chunk, ChunkIdPAR0, par.Data()) &&
            AddLeaf(chunk, ChunkIdADD0, additional);
  return ok ? 1 : Fail(StatusNoMemory);
}

int CMSegPool::StoreOwnModels(ChunkNode& chunk) const {
  if (ownDuration_ && !ownDuration_->Store(AddContainer(chunk, ChunkIdPoolDURA))) return 0;
  if (ownTone_ && !ownTone_->Store(AddContainer(chunk, ChunkIdPoolTOBI))) return 0;
  return 1;
}

int CMSegPool::StoreTables(ChunkNode& chunk) const {
  // All tables are checked before either leaf is built, so an inconsistent one adds neither TAB0
  // nor RUL0.
  for (const IndexTable& table : tables_)
    if (!TableIsConsistent(table)) return Fail(StatusBadArgument);
  PayloadWriter tab0;
  // The count includes empty slots at the end, which have no MSG0 child, so a reload restores the
  // same number of slots.
  tab0.U16(static_cast<uint16_t>(units_.size()));
  for (int unitClass = 0; unitClass < 2; ++unitClass) {
    tab0.U16(tables_[unitClass].columns);
    tab0.U16(tables_[unitClass].rows);
  }
  WriteMaps(tab0, tables_[0]);
  WriteMaps(tab0, tables_[1]);
  WriteMatrix(tab0, tables_[0]);
  WriteMatrix(tab0, tables_[1]);
  const IndexTable& rules = tables_[RuleUnitClass];
  PayloadWriter rul0;
  rul0.U16(rules.columns);
  rul0.U16(rules.rows);
  WriteMaps(rul0, rules);
  WriteMatrix(rul0, rules);
  return AddLeaf(chunk, ChunkIdTAB0, tab0.Data()) && AddLeaf(chunk, ChunkIdRUL0, rul0.Data()) ? 1
                                                                                              : Fail(StatusNoMemory);
}

int CMSegPool::StoreUnits(ChunkNode& chunk) const {
  // Units fill their slots in order when loaded, so only trailing slots
  // can stay empty: an empty slot before a unit cannot be written.
  size_t used = units_.size();
  while (used > 0 && !units_[used - 1]) --used;
  // Leaving out a gap would shift the units after it: with slot 1 empty, the unit of slot 2 would
  // come back in slot 1 and the matrix cells would name the wrong units.
  for (size_t slot = 0; slot < used; ++slot)
    if (!units_[slot]) return Fail(StatusBadArgument);

  ChunkNode& rul1 = AddContainer(chunk, ChunkIdRUL1);
  if (defaultRuleUnit_) {
    if (!defaultRuleUnit_->Store(rul1)) return 0;
  } else {
    // A plain new is enough here, as Store catches the exception.
    ModelPtr<CMSegSegment> empty(new CMSegSegment());
    empty->SetKind(CMSegSegment::KindRuleList);
    if (!empty->Store(rul1)) return 0;
  }
  for (size_t slot = 0; slot < used; ++slot)
    if (!units_[slot]->Store(AddContainer(chunk, ChunkIdMSG0))) return 0;
  return 1;
}

// The right phone gives a column, the left phone a row, and their cell the slot. The status tells
// the empty results apart: StatusOk with nullptr means the pair has no unit, StatusNoSuchUnit that
// its cell names a slot without one. The pool keeps ownership, so the pointer is good only until
// its slot is replaced, cut off or reset.
CMSegSegment* CMSegPool::FindUnit(int unitClass, int right, int left) const {
  if (unitClass < 0 || unitClass >= TableCount || right < 0 || right > 255 || left < 0 || left > 255) {
    lastStatus = StatusOutOfRange;
    return nullptr;
  }
  if (units_.empty()) {
    lastStatus = StatusBadArgument;
    return nullptr;
  }
  // Set before the lookup, so a pair that is simply not in the table does not count as an error.
  lastStatus = StatusOk;
  const IndexTable& table = tables_[unitClass];
  uint8_t column = table.rightMap[right];
  uint8_t row = table.leftMap[left];
  // A map entry beyond the matrix finds nothing rather than another cell.
  if (column == IndexTable::NoPhone || row == IndexTable::NoPhone || column >= table.columns || row >= table.rows ||
      !TableIsConsistent(table))
    return nullptr;
  uint16_t index = table.Cell(column, row);
  if (index == IndexTable::NoUnit) return nullptr;
  if (index >= units_.size() || !units_[index]) {
    lastStatus = StatusNoSuchUnit;
    return nullptr;
  }
  return units_[index].get();
}

}  // namespace snv
