#pragma once

#include <string>

// Making an installer from a folder, in three steps, because a running
// program cannot rewrite its own file:
//   "/b": copy the program to its packing copy and start that with "/c";
//   "/c": the packing copy writes the installer (stub + archive + marker)
//         and starts it with "/d";
//   "/d": the installer deletes the packing copy.

namespace snvsetup {

class SetupSystem;

// The program's path with everything from the last dot of its file name
// replaced by "$.EXE" (appended when the name has no dot).
std::string PackingCopyName(const std::string& program);
// The packing copy's path with everything from the "$" of its file name
// replaced by ".EXE".
std::string InstallerNameFor(const std::string& packingCopy);

// Step 1: 0, or -1 when the packing copy cannot be made (error 113) or
// started.
int StartPacking(const std::string& program, const std::string& subdirectory, SetupSystem& system,
                 std::string& problem);

// Step 2 without the start of the installer: writes the installer for the
// files of `sourceDirectory` (every file but the packing copy and the
// installer), taking its stub from the packing copy. False, with the
// reason, on the first failure; no half-written installer stays behind.
bool BuildInstaller(const std::string& packingCopy, const std::string& sourceDirectory,
                    const std::string& installer, std::string& problem);

// Step 2 as the packing copy runs it: builds, then starts the installer
// with "/d". Silent on failure, as packing is.
int FinishPacking(const std::string& packingCopy, const std::string& subdirectory, SetupSystem& system);

// Step 3: deletes the packing copy, waiting a little for it to end.
int DeletePackingCopy(const std::string& installer);

}  // namespace snvsetup
