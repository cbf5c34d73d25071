#pragma once

#include <memory>

#include "engine/prosody/ModelObject.h"

// Owning pointers to model objects, which are destroyed through their own
// Destroy operation.

namespace snv {

struct ModelDeleter {
  void operator()(CMSegObject* object) const {
    if (object != nullptr) object->Destroy();
  }
};

template <class T>
using ModelPtr = std::unique_ptr<T, ModelDeleter>;

}  // namespace snv
