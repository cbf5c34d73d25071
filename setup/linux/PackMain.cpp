// snvsetup-pack: builds a Windows installer on this machine, as SnvSetup's
// packing chain does on Windows: the stub (SnvSetup.exe), then every file of
// the folder as the archive.
//   snvsetup-pack <SnvSetup.exe> <folder> <installer.exe>
#include <cstdio>
#include <string>

#include "setup/core/Packing.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: snvsetup-pack <SnvSetup.exe> <folder> <installer.exe>\n");
    return 2;
  }
  std::string problem;
  if (!snvsetup::BuildInstaller(argv[1], argv[2], argv[3], problem)) {
    std::fprintf(stderr, "snvsetup-pack: %s\n", problem.c_str());
    return 1;
  }
  return 0;
}
