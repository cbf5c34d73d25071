/*
 * Keeps the first stop signal and the site of the running speak call in two atomics, which the
 * signal handler and the host's code share. The first signal aborts through the site; a later one
 * removes the pending files and ends the process with 128 plus its number, so 130 for SIGINT (2).
 */
#include "tools/sonvel/StopRequests.h"

#include <atomic>

#include "platform/process/StopSignals.h"
#include "tools/common/PendingFiles.h"
#include "tools/enginehost/HostSite.h"

namespace sonvel {

namespace {

std::atomic<int> firstSignal{0};
std::atomic<HostSite*> siteToAbort{nullptr};

extern "C" void OnStopRequest(int signal) {
  int expected = 0;
  // The exchange succeeds only while the value is 0, so a later signal never replaces the first.
  if (!firstSignal.compare_exchange_strong(expected, signal)) {
    tools::PendingFiles::RemoveAllNow();
    platform::EndProcessAtOnce(128 + signal);
  }
  HostSite* site = siteToAbort.load();
  if (site != nullptr) site->RequestAbort();
}

}  // namespace

void StopRequests::Install() { platform::OnStopSignals(OnStopRequest); }

void StopRequests::AbortThrough(HostSite* site) {
  // Stored before the signal is read: a request arriving between the two steps finds the site by
  // itself.
  siteToAbort = site;
  // A request that came before the call began stops it at its first question.
  if (site != nullptr && firstSignal.load() != 0) site->RequestAbort();
}

int StopRequests::Signal() { return firstSignal.load(); }

}  // namespace sonvel
