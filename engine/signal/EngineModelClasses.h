#pragma once

#include "engine/signal/PcmPool.h"
#include "engine/signal/PcmSegment.h"

// The pool and segment classes that Phon2MSegBase creates when a font
// brings a unit pool. They behave as their bases; only their class records
// differ, so that the synthesis module can tell the engine's pools from
// others by kind.

namespace snv {

class CMSegEnginePool : public CpcmMSegPool {
 public:
  static const ClassRecord classRecord;
  const ClassRecord* GetClassRecord() const override;
  void Destroy() override;

 protected:
  ~CMSegEnginePool() override;
};

class CMSegEngineSegment : public CpcmMSegSegment {
 public:
  static const ClassRecord classRecord;
  const ClassRecord* GetClassRecord() const override;
  void Destroy() override;

 protected:
  ~CMSegEngineSegment() override;
};

}  // namespace snv
