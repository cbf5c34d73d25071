/*
 * Provides the class records of the engine's pool and segment, each linking to the record of its
 * base class, together with the functions that create and destroy the objects.
 */
#include "engine/signal/EngineModelClasses.h"

#include <new>

namespace snv {

namespace {
// Returns null instead of throwing when memory runs out.
CMSegObject* CreateEnginePool() { return new (std::nothrow) CMSegEnginePool(); }
CMSegObject* CreateEngineSegment() { return new (std::nothrow) CMSegEngineSegment(); }
}  // namespace

const ClassRecord CMSegEnginePool::classRecord = {"snv::CMSegEnginePool", sizeof(CMSegEnginePool), CreateEnginePool,
                                                  &CpcmMSegPool::classRecord};

const ClassRecord CMSegEngineSegment::classRecord = {"snv::CMSegEngineSegment", sizeof(CMSegEngineSegment),
                                                     CreateEngineSegment, &CpcmMSegSegment::classRecord};

CMSegEnginePool::~CMSegEnginePool() = default;
const ClassRecord* CMSegEnginePool::GetClassRecord() const { return &classRecord; }
// The destructor is protected, so owners release an object through Destroy, which requires that it
// was made with new.
void CMSegEnginePool::Destroy() { delete this; }

CMSegEngineSegment::~CMSegEngineSegment() = default;
const ClassRecord* CMSegEngineSegment::GetClassRecord() const { return &classRecord; }
void CMSegEngineSegment::Destroy() { delete this; }

}  // namespace snv
