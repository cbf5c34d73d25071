// sd_sonvel: the Sonvel engine as an output module of speech-dispatcher.
// speech-dispatcher starts it with its configuration file and talks to it
// on standard input and output; standard error goes to the server's log.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "tools/sd_sonvel/MessageSink.h"
#include "tools/sd_sonvel/ModuleConfig.h"
#include "tools/sd_sonvel/ModuleProtocol.h"

int main(int argc, char** argv) {
  // A server that has gone away is seen as a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    std::string warning;
    sonvel::module::ModuleConfig config = sonvel::module::ReadModuleConfig(argc > 1 ? argv[1] : "", warning);
    if (!warning.empty()) std::fprintf(stderr, "sd_sonvel: %s\n", warning.c_str());
    sonvel::module::DescriptorSink output(STDOUT_FILENO);
    sonvel::module::ModuleProtocol protocol(stdin, output, config);
    return protocol.Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "sd_sonvel: %s\n", error.what());
    return 1;
  }
}
