#include "tools/snvfont/PoolForm.h"

#include <new>

#include "engine/framework/Status.h"
#include "engine/prosody/MSegPool.h"
#include "tools/snvfont/PoolSource.h"

namespace snvfont {

namespace {

using snv::ChunkNode;

// A model that holds its chunk's children as they are: the tool keeps a
// pool's own duration and tone models without reading them.
class KeptChunkModel : public snv::CMSegObject {
 public:
  static const snv::ClassRecord classRecord;

  const snv::ClassRecord* GetClassRecord() const override { return &classRecord; }
  int Load(ChunkNode& chunk) override {
    kept_ = CopyChunk(chunk);
    return 1;
  }
  int Store(ChunkNode& chunk) override {
    if (kept_) {
      for (size_t i = 0; i < kept_->ChildCount(); ++i) chunk.AdoptChild(CopyChunk(*kept_->Child(i)));
      chunk.SetStrayBytes(kept_->StrayBytes());
    }
    return 1;
  }

 private:
  std::unique_ptr<ChunkNode> kept_;
};

const snv::ClassRecord KeptChunkModel::classRecord = {
    "snvfont::KeptChunkModel", sizeof(KeptChunkModel),
    [] { return static_cast<snv::CMSegObject*>(new (std::nothrow) KeptChunkModel()); }, &snv::CMSegObject::classRecord};

void AdoptOwnModels(snv::CMSegPool& pool, const ChunkNode& extra) {
  for (size_t i = 0; i < extra.ChildCount(); ++i) {
    ChunkNode& child = *extra.Child(i);
    bool duration = child.Id() == snv::ChunkIdPoolDURA;
    if (!child.IsContainer() || (!duration && child.Id() != snv::ChunkIdPoolTOBI))
      throw CompileError(0, "the chunks after a pool source are its own DURA and TOBI containers");
    if ((duration ? pool.OwnDuration() : pool.OwnTone()) != nullptr)
      throw CompileError(0, std::string("the pool has one own ") + (duration ? "DURA" : "TOBI"));
    auto* model = new KeptChunkModel();
    model->Load(child);
    if (duration)
      pool.SetOwnDuration(model);
    else
      pool.SetOwnTone(model);
  }
}

void CompilePool(const std::string& source, const SourceFileReader& files, const ChunkNode& extra,
                 ChunkNode& container) {
  snv::ModelPtr<snv::CpcmMSegPool> pool = ReadPoolSource(source, files);
  AdoptOwnModels(*pool, extra);
  if (!pool->Store(container))
    throw CompileError(0, "the pool cannot be written (status " + std::to_string(snv::lastStatus) + ")");
}

std::optional<ChunkFormDump> DecompilePool(const ChunkNode& container) {
  try {
    std::unique_ptr<ChunkNode> copy = CopyChunk(container);
    snv::ModelPtr<snv::CpcmMSegPool> pool(new snv::CpcmMSegPool());
    pool->Prepare(&snv::CpcmMSegSegment::classRecord, &KeptChunkModel::classRecord, &KeptChunkModel::classRecord);
    if (!pool->Load(*copy)) return std::nullopt;
    std::optional<PoolSourceText> text = WritePoolSource(*pool);
    if (!text) return std::nullopt;
    ChunkFormDump dump;
    dump.source = std::move(text->source);
    dump.files = std::move(text->files);
    dump.extra = std::make_unique<ChunkNode>(snv::BlankChunkId, true);
    if (pool->OwnDuration()) pool->OwnDuration()->Store(*dump.extra->AddChild(snv::ChunkIdPoolDURA, true));
    if (pool->OwnTone()) pool->OwnTone()->Store(*dump.extra->AddChild(snv::ChunkIdPoolTOBI, true));
    return dump;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

std::unique_ptr<ChunkNode> CopyChunk(const ChunkNode& node) {
  auto copy = std::make_unique<ChunkNode>(node.Id(), node.IsContainer());
  copy->SetLoaded(node.Loaded());
  if (!node.IsContainer()) {
    const snv::Stream& data = node.Data();
    if (data.Data() != nullptr && !copy->SetData(data.Data(), data.Length())) throw std::bad_alloc();
  }
  for (size_t i = 0; i < node.ChildCount(); ++i) copy->AdoptChild(CopyChunk(*node.Child(i)));
  copy->SetStrayBytes(node.StrayBytes());
  return copy;
}

ChunkForm PoolChunkForm() {
  ChunkForm form;
  form.name = "pool";
  form.contexts = {{snv::MakeChunkId("MSEG"), 0}};
  form.compile = CompilePool;
  form.decompile = DecompilePool;
  return form;
}

}  // namespace snvfont
