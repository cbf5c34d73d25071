#pragma once

#include <cstddef>
#include <string_view>

// The run-time classes of the voice models (unit pools, units, duration and
// tone models). Every model class has one ClassRecord: its name, its size, a
// factory for an empty object and the record of its base class. An object is
// "of a kind" when the kind names its own class or any class on its base
// chain. Fonts name classes by these records, so the names are fixed:
// "CMSegObject", "snv::CMSegPool", "snv::CpcmMSegSegment", ...

namespace snv {

class ChunkNode;
class CMSegObject;

struct ClassRecord {
  const char* name;
  size_t objectSize;
  CMSegObject* (*factory)();  // a new, empty object of the class
  const ClassRecord* base;    // nullptr for the root
};

// True when className is the record's class or one of its bases.
bool IsKindOf(const ClassRecord* record, std::string_view className);

// The root of all model objects. Its first two operations are fixed: the
// class record, and destruction. Objects are destroyed through Destroy.
class CMSegObject {
 public:
  static const ClassRecord classRecord;

  CMSegObject() = default;
  CMSegObject(const CMSegObject&) = delete;
  CMSegObject& operator=(const CMSegObject&) = delete;

  virtual const ClassRecord* GetClassRecord() const;
  virtual void Destroy();
  // Every model reads itself from its chunk (the chunk's children) and
  // writes itself back into an empty chunk: 1 on success, 0 with the reason
  // in lastStatus. The root has no data: both fail with StatusBadData.
  virtual int Load(ChunkNode& chunk);
  virtual int Store(ChunkNode& chunk);

  bool IsKindOf(std::string_view className) const { return snv::IsKindOf(GetClassRecord(), className); }

 protected:
  virtual ~CMSegObject();
};

// Creates an object of the record's class; nullptr when the record has no
// factory or there is no memory.
CMSegObject* CreateObject(const ClassRecord* record);

}  // namespace snv
