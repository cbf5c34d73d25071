#pragma once

#include <string>
#include <vector>

// A registry for one run: copies of the user's registry files in a
// temporary directory that SONVEL_REGISTRY names while this object lives, so
// that a run can change values (the engine's data directory) without
// touching the user's own registry. A program stopped at once removes it
// too.

namespace sonvel {

class TemporaryRegistry {
 public:
  // Throws std::runtime_error when the copy cannot be made.
  TemporaryRegistry();
  ~TemporaryRegistry();
  TemporaryRegistry(const TemporaryRegistry&) = delete;
  TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

  const std::string& directory() const { return directory_; }

 private:
  void RememberForStops();

  std::string directory_;
  std::string previous_;
  bool hadPrevious_ = false;
  std::vector<int> pendingSlots_;
};

}  // namespace sonvel
