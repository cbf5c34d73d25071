/*
 * Keeps a fixed table of paths that a stop signal must remove. Normal code fills and frees slots
 * through Remember and Forget; the signal handler walks the same table and then ends the process.
 * Atomic flags are the only coordination between them.
 */
#include "tools/common/PendingFiles.h"

#include <atomic>
#include <initializer_list>
#include <cstring>

#include "platform/file/SiblingFile.h"
#include "platform/process/StopSignals.h"

namespace tools {

namespace {

constexpr int SlotCount = 32;
constexpr size_t MaxPath = 4096;

// A slot is claimed, filled, then marked ready; the signal handler reads
// ready slots only and never allocates.
struct Slot {
  std::atomic<bool> claimed{false};
  std::atomic<bool> ready{false};
  bool isFolder = false;
  char path[MaxPath] = {};
};

Slot slots[SlotCount];

// The exit status follows the shell's custom: SIGTERM is 15, so it gives 143.
extern "C" void RemoveAndEnd(int signal) {
  PendingFiles::RemoveAllNow();
  platform::EndProcessAtOnce(128 + signal);
}

}  // namespace

int PendingFiles::Remember(const std::string& path, bool isFolder) {
  // The terminator needs a byte too, so the longest path kept has 4095.
  if (path.size() >= MaxPath) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    bool expected = false;
    if (!slots[i].claimed.compare_exchange_strong(expected, true)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].isFolder = isFolder;
    slots[i].ready = true;
    return i;
  }
  return -1;
}

void PendingFiles::Forget(int slot) {
  if (slot < 0 || slot >= SlotCount) return;
  // In the other order a new owner could claim the slot and then lose its ready mark.
  slots[slot].ready = false;
  slots[slot].claimed = false;
}

void PendingFiles::RemoveAllNow() {
  // Files go first because a folder must be empty to be removed.
  for (bool folders : {false, true}) {
    for (int i = SlotCount - 1; i >= 0; --i) {
      if (slots[i].ready && slots[i].isFolder == folders) platform::RemoveAtOnce(slots[i].path, folders);
    }
  }
}

void RemovePendingFilesOnStop() { platform::OnStopSignals(RemoveAndEnd); }

}  // namespace tools
