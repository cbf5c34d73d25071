#include <signal.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/process/StopSignals.h"

namespace platform {

void OnStopSignals(void (*handler)(int signal)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
  // Interrupted reads and writes go on: the handler only notes the request.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void EndProcessAtOnce(int status) { _exit(status); }

}  // namespace platform
