/*
 * Routes Ctrl-C, Ctrl-Break and SIGTERM to one handler through the C runtime, and ends the process
 * without exit handlers.
 */
#include <csignal>
#include <cstdlib>
#include <initializer_list>

#include "platform/process/StopSignals.h"

namespace platform {

void OnStopSignals(void (*handler)(int signal)) {
  for (int signal : {SIGINT, SIGTERM, SIGBREAK}) std::signal(signal, handler);
}

void EndProcessAtOnce(int status) { std::_Exit(status); }

}  // namespace platform
