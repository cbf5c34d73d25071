#pragma once

// The user's and the system's requests to stop a program: Ctrl-C, and the
// requests to end it (SIGTERM, and SIGHUP when its terminal goes away).

namespace platform {

// Calls the handler, from the signal's own context, for each request.
void OnStopSignals(void (*handler)(int signal));

// Ends the process now with the status, running no exit handlers; may be
// called from a signal handler.
[[noreturn]] void EndProcessAtOnce(int status);

}  // namespace platform
