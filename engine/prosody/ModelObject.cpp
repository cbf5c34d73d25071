/*
 * Implements the root of the run-time class system: kinship is tested by walking the class records
 * towards the root, and objects are created through their record's factory.
 */
#include "engine/prosody/ModelObject.h"

#include <new>

#include "engine/framework/Status.h"

namespace snv {

namespace {
// Yields nullptr instead of throwing when memory runs out.
CMSegObject* CreateRoot() { return new (std::nothrow) CMSegObject(); }
}  // namespace

const ClassRecord CMSegObject::classRecord = {"CMSegObject", sizeof(CMSegObject), CreateRoot, nullptr};

bool IsKindOf(const ClassRecord* record, std::string_view className) {
  for (; record != nullptr; record = record->base) {
    if (record->name != nullptr && className == record->name) return true;
  }
  return false;
}

CMSegObject::~CMSegObject() = default;

const ClassRecord* CMSegObject::GetClassRecord() const { return &classRecord; }

// The destructor is virtual, so this frees the whole derived object. The object must come from new
// and must not be used afterwards.
void CMSegObject::Destroy() { delete this; }

int CMSegObject::Load(ChunkNode&) {
  lastStatus = StatusBadData;
  return 0;
}

int CMSegObject::Store(ChunkNode&) {
  lastStatus = StatusBadData;
  return 0;
}

CMSegObject* CreateObject(const ClassRecord* record) {
  if (record == nullptr || record->factory == nullptr) return nullptr;
  return record->factory();
}

}  // namespace snv
