#include "engine/sapi/ServerModule.h"

#include <atomic>

#include "platform/library/SharedLibrary.h"

namespace snv {

namespace {

std::atomic<long> objects{0};
std::atomic<long> locks{0};

}  // namespace

void ServerModule::ObjectCreated() { ++objects; }
void ServerModule::ObjectDestroyed() { --objects; }
void ServerModule::Lock() { ++locks; }
void ServerModule::Unlock() {
  // An unbalanced unlock must not make the count negative and hold the library.
  long current = locks.load();
  while (current > 0 && !locks.compare_exchange_weak(current, current - 1)) {
  }
}
bool ServerModule::CanUnload() { return objects.load() == 0 && locks.load() == 0; }
long ServerModule::Objects() { return objects.load(); }

std::string ServerModule::LibraryPath() {
  static const char marker = 0;
  return platform::LibraryPathOf(&marker);
}

}  // namespace snv
