/*
 * Loads the engine library from its file and drives it as a COM server through its exported
 * functions. SetUp opens the library and looks up the four entry points; Factory then gives the
 * class object from which the tests create engines. The tests cover class and interface checks,
 * the conditions for unloading, aggregation, registration and a complete Speak. References taken
 * in a test have to be released in it, because DllCanUnloadNow reports engines that are still
 * alive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/sapi/EngineIds.h"
#include "platform/com/Guid.h"
#include "platform/com/TaskMemory.h"
#include "platform/library/SharedLibrary.h"
#include "platform/registry/Registry.h"
#include "tests/sapi/EngineFixture.h"

namespace snv::test {
namespace {

using platform::registry::Key;
using platform::registry::Root;

using GetClassObjectFunction = HRESULT(STDMETHODCALLTYPE*)(REFCLSID, REFIID, void**);
using ServerFunction = HRESULT(STDMETHODCALLTYPE*)();

// The library as SAPI meets it: loaded from its file, reached through its
// four exports.
class ExportsTest : public RegistryFixture {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can call the four pointers
  // without checking them.
  void SetUp() override {
    RegistryFixture::SetUp();
    std::string problem;
    ASSERT_TRUE(library_.Open(SONVEL_SAPI_LIBRARY, problem)) << problem;
    getClassObject_ = reinterpret_cast<GetClassObjectFunction>(library_.Symbol("DllGetClassObject"));
    canUnloadNow_ = reinterpret_cast<ServerFunction>(library_.Symbol("DllCanUnloadNow"));
    registerServer_ = reinterpret_cast<ServerFunction>(library_.Symbol("DllRegisterServer"));
    unregisterServer_ = reinterpret_cast<ServerFunction>(library_.Symbol("DllUnregisterServer"));
    ASSERT_TRUE(getClassObject_ && canUnloadNow_ && registerServer_ && unregisterServer_);
  }

  // The caller owns one reference and has to release it. ASSERT returns without a value and so
  // needs a void function; EXPECT is used here, and callers have to check the pointer themselves.
  IClassFactory* Factory() {
    IClassFactory* factory = nullptr;
    EXPECT_EQ(getClassObject_(CLSID_SonvelTTSEngine, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    return factory;
  }

  // The markers keep a missing key, a missing value and an empty value apart in a failure message.
  // An empty name reads the key's default value.
  static std::string Value(const std::string& path, const std::string& name = "") {
    Key key;
    if (key.Open(Root::ClassesRoot, path) != platform::registry::kSuccess) return "<no key>";
    std::string value;
    if (key.QueryString(name, value) != platform::registry::kSuccess) return "<no value>";
    return value;
  }
  static bool Exists(const std::string& path) {
    Key key;
    return key.Open(Root::ClassesRoot, path) == platform::registry::kSuccess;
  }

  platform::SharedLibrary library_;
  GetClassObjectFunction getClassObject_ = nullptr;
  ServerFunction canUnloadNow_ = nullptr;
  ServerFunction registerServer_ = nullptr;
  ServerFunction unregisterServer_ = nullptr;
};

TEST_F(ExportsTest, ClassObjectOnlyForTheEngineClass) {
  // Starts as a non-null pointer so that the check below proves that a refused call clears it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(getClassObject_(CLSID_SonvelTTSEngine, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(getClassObject_(IID_ISpTTSEngine, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(getClassObject_(CLSID_SonvelTTSEngine, IID_ISpTTSEngine, &object), E_NOINTERFACE);
  IClassFactory* first = Factory();
  IClassFactory* second = Factory();
  ASSERT_NE(first, nullptr);
  // Both calls give the same class object, but each gives its own reference, hence two releases.
  EXPECT_EQ(first, second);
  first->Release();
  second->Release();
}

TEST_F(ExportsTest, CanUnloadOnlyWithoutObjectsAndLocks) {
  EXPECT_EQ(canUnloadNow_(), S_OK);
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  ISpTTSEngine* engine = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISpTTSEngine, reinterpret_cast<void**>(&engine)), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  ISpObjectWithToken* withToken = nullptr;
  ASSERT_EQ(engine->QueryInterface(IID_ISpObjectWithToken, reinterpret_cast<void**>(&withToken)), S_OK);
  engine->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);  // still referenced through its other interface
  withToken->Release();
  // The factory is still held here, so a factory reference alone does not keep the library loaded;
  // engines and locks do.
  EXPECT_EQ(canUnloadNow_(), S_OK);

  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);  // unbalanced: no lock below zero
  // Had the extra unlock taken the count to -1, this lock would only bring it back to 0 and the
  // next call would answer S_OK.
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_OK);
  factory->Release();
}

// An outer object that counts the references its inner object passes on.
class CountingOuter final : public IUnknown {
 public:
  // Starts with the test's own reference. The object lives on the stack, so Release only counts
  // and deletes nothing.
  std::atomic<int> references{1};
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
};

TEST_F(ExportsTest, AggregatedEngineDelegatesToItsOuterObject) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  CountingOuter outer;
  void* object = nullptr;
  // An aggregated object can be created only through IID_IUnknown, so this request is refused and
  // the pointer cleared.
  EXPECT_EQ(factory->CreateInstance(&outer, IID_ISpTTSEngine, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  IUnknown* inner = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
  ISpTTSEngine* engine = nullptr;
  // inner counts for the engine itself, while an interface obtained from it counts on the outer
  // object: 1 becomes 2 here and goes back to 1 with engine->Release(). Only the release of inner
  // ends the engine.
  ASSERT_EQ(inner->QueryInterface(IID_ISpTTSEngine, reinterpret_cast<void**>(&engine)), S_OK);
  EXPECT_EQ(outer.references, 2);
  engine->Release();
  EXPECT_EQ(outer.references, 1);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  inner->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
  factory->Release();
}

TEST_F(ExportsTest, RegistersTheClassAndRemovesItAgain) {
  const std::string classId = platform::GuidToString(CLSID_SonvelTTSEngine);
  const std::string classKey = "CLSID\\" + classId;
  const std::string libraryId = platform::GuidToString(LIBID_SONVELSAPILib);
  // A foreign class beside the engine's own, which has to survive the unregistration below.
  Key other;
  ASSERT_EQ(other.Create(Root::ClassesRoot, "CLSID\\{00000000-0000-0000-0000-000000000001}"),
            platform::registry::kSuccess);

  ASSERT_EQ(registerServer_(), S_OK);
  struct Expected {
    std::string path, name, value;
  };
  // The version-independent program ID names the current version through CurVer, both program IDs
  // lead to the class ID, and the class key leads back to both.
  const Expected expected[] = {
      {"SonvelSAPI.SonvelTTSEngine.1", "", "SonvelTTSEngine Class"},
      {"SonvelSAPI.SonvelTTSEngine.1\\CLSID", "", classId},
      {"SonvelSAPI.SonvelTTSEngine", "", "SonvelTTSEngine Class"},
      {"SonvelSAPI.SonvelTTSEngine\\CLSID", "", classId},
      {"SonvelSAPI.SonvelTTSEngine\\CurVer", "", "SonvelSAPI.SonvelTTSEngine.1"},
      {classKey, "", "SonvelTTSEngine Class"},
      {classKey + "\\ProgID", "", "SonvelSAPI.SonvelTTSEngine.1"},
      {classKey + "\\VersionIndependentProgID", "", "SonvelSAPI.SonvelTTSEngine"},
      {classKey + "\\InprocServer32", "", std::filesystem::canonical(SONVEL_SAPI_LIBRARY).string()},
      {classKey + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {classKey + "\\TypeLib", "", libraryId},
      {"TypeLib\\" + libraryId + "\\1.0", "", "SonvelSAPI 1.0 Type Library"},
  };
  for (const Expected& e : expected) EXPECT_EQ(Value(e.path, e.name), e.value) << e.path << " " << e.name;
  EXPECT_TRUE(Exists(classKey + "\\Programmable"));

  ASSERT_EQ(unregisterServer_(), S_OK);
  for (const char* gone : {"SonvelSAPI.SonvelTTSEngine.1", "SonvelSAPI.SonvelTTSEngine"}) EXPECT_FALSE(Exists(gone));
  EXPECT_FALSE(Exists(classKey));
  EXPECT_FALSE(Exists("TypeLib\\" + libraryId));
  EXPECT_TRUE(Exists("CLSID\\{00000000-0000-0000-0000-000000000001}"));
  // Removing what is not there is no failure.
  EXPECT_EQ(unregisterServer_(), S_OK);
}

TEST_F(ExportsTest, RegistrationReportsTheRegistrysFailure) {
  // A classes root that cannot be read as registry text is never overwritten.
  WriteFile(FileOf("HKEY_CLASSES_ROOT"), "not a registry file\n");
  // The registry's error code comes back wrapped as an HRESULT, and the file keeps its bytes.
  EXPECT_EQ(registerServer_(), HRESULT_FROM_WIN32(platform::registry::kInvalidData));
  EXPECT_EQ(ReadFile(FileOf("HKEY_CLASSES_ROOT")), "not a registry file\n");
}

TEST_F(ExportsTest, EngineMadeThroughTheExportsSpeaksEventsButNoTextAsSound) {
  IClassFactory* factory = Factory();
  ASSERT_NE(factory, nullptr);
  ISpTTSEngine* engine = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ISpTTSEngine, reinterpret_cast<void**>(&engine)), S_OK);
  GUID format{};
  WAVEFORMATEX* wave = nullptr;
  ASSERT_EQ(engine->GetOutputFormat(&SPDFID_WaveFormatEx, nullptr, &format, &wave), S_OK);
  // GetOutputFormat allocates the format and the caller frees it.
  platform::TaskMemFree(wave);
  TestSite site;
  FragmentList list;
  list.Add(SPVA_Bookmark, u"Anfang");
  list.Speak(u"Guten Tag.");
  ASSERT_EQ(engine->Speak(0, SPDFID_WaveFormatEx, nullptr, list.First(), &site), S_OK);
  EXPECT_TRUE(site.Writes().empty());
  int bookmarks = 0;
  for (const SiteEvent& e : site.Events()) {
    // Other events may come too, so only bookmarks are counted; with no audio written, the offset
    // is 0.
    if (e.id != SPEI_TTS_BOOKMARK) continue;
    ++bookmarks;
    EXPECT_EQ(e.text, u"Anfang");
    EXPECT_EQ(e.audioOffset, 0u);
  }
  EXPECT_EQ(bookmarks, 1);
  engine->Release();
  factory->Release();
}

}  // namespace
}  // namespace snv::test
