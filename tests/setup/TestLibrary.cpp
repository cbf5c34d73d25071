// A library as a setup script names them: its register and unregister
// exports and a PreRun function leave files in the current directory, so
// that a test sees which ran and where.
#include <cstdio>
#include <cstring>

namespace {

void Note(const char* file, const char* text) {
  std::FILE* out = std::fopen(file, "ab");
  if (out == nullptr) return;
  std::fputs(text, out);
  std::fputs("\n", out);
  std::fclose(out);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) long DllRegisterServer() {
  Note("registered.txt", "DllRegisterServer");
  return 0;
}

__attribute__((visibility("default"))) long DllUnregisterServer() {
  Note("unregistered.txt", "DllUnregisterServer");
  return 0;
}

// E_FAIL, as a failing registration answers.
__attribute__((visibility("default"))) long FailingRegister() { return static_cast<long>(static_cast<int>(0x80004005)); }

__attribute__((visibility("default"))) long Hook(const char* argument) {
  Note("hook.txt", argument != nullptr ? argument : "(null)");
  return argument != nullptr && std::strcmp(argument, "fail") == 0 ? 7 : 0;
}

}
