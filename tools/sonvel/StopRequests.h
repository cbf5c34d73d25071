#pragma once

// Ctrl-C, SIGTERM and SIGHUP during a run of the host. The first asks the
// running speak call to stop, through the site's GetActions: the run then
// ends as the user's own stop, keeping what was spoken as a whole file. A
// second one ends the program at once and removes what the run made for
// itself (temporary files and folders), leaving no output at all.

namespace sonvel {

class HostSite;

class StopRequests {
 public:
  static void Install();
  // The site whose speak call a request aborts; nullptr between calls.
  static void AbortThrough(HostSite* site);
  // The signal of the first request; 0 while there was none.
  static int Signal();
};

}  // namespace sonvel
