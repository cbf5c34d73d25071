#pragma once

#include <cstddef>
#include <vector>

#include "engine/framework/Uuid.h"
#include "engine/prosody/ModelPtr.h"

// The voice models that Phon2MSegBase holds: unit pools, duration models and
// tone models, each keyed by the UUID of the chunk it came from, and one of
// each kind current. The list owns its models. The models in use are the
// current pool and, for timing and tones, the pool's own models when it
// brings them, else the current duration and tone model.

namespace snv {

class CMSegDuration;
class CMSegPool;
class CMSegToBi;

enum class ModelKind { None, Pool, Duration, Tone, Other };

// The kind of a model by its class record.
ModelKind KindOf(const CMSegObject* model);

class VoiceModelList {
 public:
  CMSegObject* Find(const Uuid& key) const;
  ModelKind KindOfModel(const Uuid& key) const { return KindOf(Find(key)); }

  // Takes a model under a key that is not yet held: 1, or 0 without memory
  // (the model is then destroyed).
  int Add(const Uuid& key, ModelPtr<CMSegObject> model);
  // Destroys the model; when it was current, its kind has no current model.
  void Remove(const Uuid& key);

  // The model becomes the current one of its kind; the kind, None when the
  // key is not held, Other for a model of no kind here.
  ModelKind MakeCurrent(const Uuid& key);
  bool IsCurrent(const Uuid& key) const;

  CMSegPool* CurrentPool() const;
  CMSegDuration* CurrentDuration() const;
  CMSegToBi* CurrentTone() const;
  // The pool's own models first.
  CMSegDuration* DurationInUse() const;
  CMSegToBi* ToneInUse() const;

  size_t Count() const { return items_.size(); }

 private:
  struct Item {
    Uuid key;
    ModelPtr<CMSegObject> model;
  };

  Uuid* CurrentKeyOf(ModelKind kind);

  std::vector<Item> items_;
  // A zero key is none: such keys are never taken.
  Uuid currentPool_;
  Uuid currentDuration_;
  Uuid currentTone_;
};

}  // namespace snv
