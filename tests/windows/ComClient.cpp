// Drives SonvelSAPI.dll through COM exactly as SAPI does: class factory,
// token, output format, Speak with a site of our own. Run after the DLL has
// been registered:
//   ComClient <SonvelSAPI.dll> <trace file> <machine voices> <user voices>
// where the machine folder holds the voices "Sonvel Anna" and "Sonvel Bernd"
// and the user folder "Sonvel Carla".

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sapi/SapiInterfaces.h"
#include "tests/windows/Checks.h"
#include "tests/windows/ClientText.h"
#include "tests/windows/EngineLibrary.h"
#include "tests/windows/EngineTrace.h"
#include "tests/windows/RegistrationChecks.h"
#include "tests/windows/SpeakChecks.h"
#include "tests/windows/TokenChecks.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 5) {
    std::printf("usage: ComClient <SonvelSAPI.dll> <trace file> <machine voices> <user voices>\n");
    return 2;
  }
  const std::wstring dllPath = argv[1];
  const std::wstring tracePath = argv[2];
  // The engine traces what leaves each module; read back after unloading.
  _putenv_s("SONVEL_TRACE", Narrow(tracePath).c_str());
  _putenv_s("SONVEL_TRACE_LEVEL", "1");
  _putenv_s("SONVEL_TRACE_MASK", "1");
  DeleteFileW(tracePath.c_str());

  Checks checks;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CLSID clsid{};
  if (checks.ExpectResult(CLSIDFromProgID(kProgId, &clsid), S_OK, "the ProgID names the engine class")) {
    EngineLibrary library = LoadEngineLibrary(checks, dllPath);
    if (library.module != nullptr) {
      CheckRegistered(checks, library, clsid);
      CheckResources(checks, library);
      CheckClassObject(checks, library, clsid);

      ISpTTSEngine* engine = nullptr;
      HRESULT hr =
          CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ISpTTSEngine, reinterpret_cast<void**>(&engine));
      if (checks.ExpectResult(hr, S_OK, "CoCreateInstance of the engine class")) {
        CheckToken(checks, engine, clsid);
        CheckOutputFormat(checks, engine);
        CheckSpeak(checks, engine);
        CheckBookmarksAndPhonemes(checks, engine);
        CheckSpeakArguments(checks, engine);
        CheckAbort(checks, engine);
        CheckUnload(checks, library, engine);
        CheckDataFolder(checks, clsid, argv[3], argv[4]);
      }
      if (library.unregisterServer != nullptr && library.registerServer != nullptr) {
        CheckUnregisterAndRegister(checks, library, clsid);
      }
      CoUninitialize();
      // The last unload of the DLL writes out its trace.
      FreeLibrary(library.module);
      CheckSpeakStreams(checks, ReadWholeFile(tracePath));
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    }
  }
  CoUninitialize();
  checks.PrintSummary();
  return checks.Failed() == 0 ? 0 : 1;
}
