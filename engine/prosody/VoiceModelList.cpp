/*
 * Keeps the held models in one vector and remembers the current ones as keys, not pointers. Each
 * current-model getter searches the vector for its key and then checks the kind before the
 * downcast, so an unset key or a model of the wrong kind gives null. DurationInUse and ToneInUse
 * start from the current pool and fall back to the separately chosen model.
 */
#include "engine/prosody/VoiceModelList.h"

#include <new>

#include "engine/framework/Status.h"
#include "engine/prosody/DurationModel.h"
#include "engine/prosody/MSegPool.h"
#include "engine/prosody/ToneModel.h"

namespace snv {

ModelKind KindOf(const CMSegObject* model) {
  if (model == nullptr) return ModelKind::None;
  if (model->IsKindOf(CMSegPool::classRecord.name)) return ModelKind::Pool;
  if (model->IsKindOf(CMSegDuration::classRecord.name)) return ModelKind::Duration;
  if (model->IsKindOf(CMSegToBi::classRecord.name)) return ModelKind::Tone;
  return ModelKind::Other;
}

namespace {

// The casts below follow the kind, which the class records tie to the
// C++ classes.
CMSegPool* AsPool(CMSegObject* model) {
  return KindOf(model) == ModelKind::Pool ? static_cast<CMSegPool*>(model) : nullptr;
}
CMSegDuration* AsDuration(CMSegObject* model) {
  return KindOf(model) == ModelKind::Duration ? static_cast<CMSegDuration*>(model) : nullptr;
}
CMSegToBi* AsTone(CMSegObject* model) {
  return KindOf(model) == ModelKind::Tone ? static_cast<CMSegToBi*>(model) : nullptr;
}

}  // namespace

CMSegObject* VoiceModelList::Find(const Uuid& key) const {
  // An unset current key is zero, so the Current getters end here with null when nothing has been
  // chosen.
  if (key.IsZero()) return nullptr;
  for (const Item& item : items_)
    if (item.key == key) return item.model.get();
  return nullptr;
}

int VoiceModelList::Add(const Uuid& key, ModelPtr<CMSegObject> model) {
  try {
    // The temporary Item already owns the model when push_back throws, so unwinding destroys it.
    items_.push_back(Item{key, std::move(model)});
    return 1;
  } catch (const std::bad_alloc&) {
    lastStatus = StatusNoMemory;
    return 0;
  }
}

Uuid* VoiceModelList::CurrentKeyOf(ModelKind kind) {
  switch (kind) {
    case ModelKind::Pool: return &currentPool_;
    case ModelKind::Duration: return &currentDuration_;
    case ModelKind::Tone: return &currentTone_;
    default: return nullptr;
  }
}

void VoiceModelList::Remove(const Uuid& key) {
  for (auto item = items_.begin(); item != items_.end(); ++item) {
    if (item->key != key) continue;
    // The kind must be read before the erase, which destroys the model it is read from.
    Uuid* current = CurrentKeyOf(KindOf(item->model.get()));
    if (current != nullptr && *current == key) *current = Uuid{};
    items_.erase(item);
    // The erase has invalidated the iterator, so the loop must not advance it again.
    return;
  }
}

ModelKind VoiceModelList::MakeCurrent(const Uuid& key) {
  const ModelKind kind = KindOfModel(key);
  // For None and Other there is no key to set, so an unknown key leaves the earlier choices as
  // they were.
  if (Uuid* current = CurrentKeyOf(kind)) *current = key;
  return kind;
}

bool VoiceModelList::IsCurrent(const Uuid& key) const {
  // Without this test a zero key would equal the key of a kind that has no current model.
  if (key.IsZero()) return false;
  return key == currentPool_ || key == currentDuration_ || key == currentTone_;
}

CMSegPool* VoiceModelList::CurrentPool() const { return AsPool(Find(currentPool_)); }
CMSegDuration* VoiceModelList::CurrentDuration() const { return AsDuration(Find(currentDuration_)); }
CMSegToBi* VoiceModelList::CurrentTone() const { return AsTone(Find(currentTone_)); }

CMSegDuration* VoiceModelList::DurationInUse() const {
  CMSegPool* pool = CurrentPool();
  // AsDuration accepts null, so a pool without a duration model of its own falls through to the
  // current one.
  if (pool != nullptr)
    if (CMSegDuration* own = AsDuration(pool->OwnDuration())) return own;
  return CurrentDuration();
}

CMSegToBi* VoiceModelList::ToneInUse() const {
  CMSegPool* pool = CurrentPool();
  if (pool != nullptr)
    if (CMSegToBi* own = AsTone(pool->OwnTone())) return own;
  return CurrentTone();
}

}  // namespace snv
