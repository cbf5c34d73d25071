#pragma once

#include <string>

// The library as a COM server: its lock count (live engine objects and
// class factory locks; it may be unloaded when both are zero) and its path.

namespace snv {

class ServerModule {
 public:
  static void ObjectCreated();
  static void ObjectDestroyed();
  static void Lock();
  static void Unlock();
  static bool CanUnload();
  static long Objects();
  // The full path of the library that holds the engine.
  static std::string LibraryPath();
};

}  // namespace snv
