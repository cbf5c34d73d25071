/*
 * Keeps a tone program as two byte vectors, moves them between chunks and memory, and lends them
 * to a ToneMachine for each run. Run is called per tone and only attaches targets to syllables
 * through the view; Finish then turns these into tones on the entries, so it must come after the
 * runs.
 */
#include "engine/prosody/ToneModel.h"

#include <new>

#include "engine/fonts/ChunkNode.h"
#include "engine/framework/Status.h"

namespace snv {

namespace {

// Returns null instead of throwing when memory runs out.
CMSegObject* CreateToBi() { return new (std::nothrow) CMSegToBi(); }
CMSegObject* CreateEngineToBi() { return new (std::nothrow) CMSegEngineToBi(); }

bool CopyPayload(const ChunkNode& leaf, std::vector<uint8_t>& out) {
  const Stream& data = leaf.Data();
  try {
    // A null payload becomes an empty vector: both ends of the range are then null.
    out.assign(data.Data(), data.Data() + (data.Data() != nullptr ? data.Length() : 0));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SetLeaf(ChunkNode& parent, ChunkId id, const std::vector<uint8_t>& bytes) {
  ChunkNode* leaf = parent.AddChild(id);
  return leaf != nullptr && leaf->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

const ClassRecord CMSegToBi::classRecord = {"snv::CMSegToBi", sizeof(CMSegToBi), CreateToBi,
                                            &CMSegObject::classRecord};
const ClassRecord CMSegEngineToBi::classRecord = {"snv::CMSegEngineToBi", sizeof(CMSegEngineToBi), CreateEngineToBi,
                                                  &CMSegToBi::classRecord};

CMSegToBi::~CMSegToBi() = default;

const ClassRecord* CMSegToBi::GetClassRecord() const { return &classRecord; }

// The destructor is protected, so outside code deletes the object through this call.
void CMSegToBi::Destroy() { delete this; }

int CMSegToBi::Load(ChunkNode& chunk) {
  ChunkNode* jump = chunk.FindChild(ChunkIdJUMP);
  ChunkNode* code = chunk.FindChild(ChunkIdCODE);
  std::vector<uint8_t> jumpBytes, codeBytes;
  // Both payloads go to local vectors first, so a failed load leaves the current program in place.
  if (jump == nullptr || code == nullptr || !CopyPayload(*jump, jumpBytes) || !CopyPayload(*code, codeBytes)) {
    lastStatus = StatusBadData;
    return 0;
  }
  SetProgram(std::move(jumpBytes), std::move(codeBytes));
  lastStatus = StatusOk;
  return 1;
}

int CMSegToBi::Store(ChunkNode& chunk) {
  try {
    // When CODE fails, JUMP is already in the chunk; after a 0 its content is incomplete.
    if (!SetLeaf(chunk, ChunkIdJUMP, jump_) || !SetLeaf(chunk, ChunkIdCODE, code_)) {
      lastStatus = StatusNoMemory;
      return 0;
    }
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
  lastStatus = StatusOk;
  return 1;
}

void CMSegToBi::SetProgram(std::vector<uint8_t> jump, std::vector<uint8_t> code) {
  jump_ = std::move(jump);
  code_ = std::move(code);
}

// The result points into the vectors and owns nothing: SetProgram or the end of this object makes
// it invalid.
ToneProgram CMSegToBi::Program() const { return ToneProgram{jump_.data(), jump_.size(), code_.data(), code_.size()}; }

int CMSegToBi::Run(ToneView& view) {
  // The machine keeps a reference to the program, so it needs a named object that outlives the
  // run.
  const ToneProgram program = Program();
  ToneMachine(program, view).Run();
  return 1;
}

int CMSegToBi::Finish(ToneView& view) {
  placement_.Finish(view);
  return 1;
}

CMSegEngineToBi::~CMSegEngineToBi() = default;

const ClassRecord* CMSegEngineToBi::GetClassRecord() const { return &classRecord; }

void CMSegEngineToBi::Destroy() { delete this; }

}  // namespace snv
