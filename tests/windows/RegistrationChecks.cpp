/*
 * Checks the DLL's COM face from outside: what registration wrote to the registry, the type
 * library and string embedded in the file, the class factory and the unload answer. The registry
 * checks read through two small helpers that turn a missing key or value into a plain result, so a
 * gap shows up as a failed comparison. Type library checks load the library from the DLL's own
 * path and compare it with what the registry names. Unregistering ends with the full registration
 * check again, so the registration is back in place for whatever follows.
 */
#include "tests/windows/RegistrationChecks.h"

#include <oleauto.h>

#include <string>

#include "tests/windows/ClientText.h"

namespace {

const wchar_t* const kVersionedProgId = L"SonvelSAPI.SonvelTTSEngine.1";
const wchar_t* const kClassName = L"SonvelTTSEngine Class";

// Opens the view kRegistryView selects, the same one ClassesValue reads, so the two cannot
// disagree about which registration they see. A key that cannot be opened for another reason also
// counts as absent.
bool KeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | kRegistryView, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The string value, or "<missing>".
std::wstring ClassesValue(const std::wstring& path, const wchar_t* name) {
  // A null name reads the key's default value.
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | kRegistryView, &key) != ERROR_SUCCESS)
    return L"<missing>";
  wchar_t buffer[1024] = {};
  // Holds back one character of the zeroed buffer, because a registry string may be stored without
  // its terminator. A value too long for the rest fails the query and reads as "<missing>".
  DWORD size = sizeof buffer - sizeof(wchar_t);
  DWORD type = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // Another type, REG_EXPAND_SZ for example, counts as missing too, so the type is checked along
  // with the text.
  if (result != ERROR_SUCCESS || type != REG_SZ) return L"<missing>";
  return buffer;
}

// The SAPI interfaces the type library describes, under SAPI's identifiers.
void CheckDescribedInterfaces(Checks& checks, ITypeLib* typeLibrary) {
  struct Described {
    IID iid;
    const char* name;
  };
  const Described table[] = {
      {IID_ISpTTSEngine, "ISpTTSEngine"},
      {IID_ISpTTSEngineSite, "ISpTTSEngineSite"},
      {__uuidof(ISpObjectWithToken), "ISpObjectWithToken"},
      {__uuidof(ISpObjectToken), "ISpObjectToken"},
      {__uuidof(ISpDataKey), "ISpDataKey"},
  };
  for (const Described& row : table) {
    ITypeInfo* info = nullptr;
    // A type that is not found leaves info null, so the loop goes on with the next row instead of
    // using it.
    if (!checks.ExpectResult(typeLibrary->GetTypeInfoOfGuid(row.iid, &info), S_OK,
                             std::string("the type library describes ") + row.name)) {
      continue;
    }
    BSTR name = nullptr;
    // MEMBERID_NIL asks for the name of the type itself rather than of one of its members.
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    checks.ExpectEqual(Narrow(name ? name : L""), row.name, "the interface under that identifier");
    SysFreeString(name);
    info->Release();
  }
}

// Where TypeLib names the file for this DLL's width; the TypeLib key itself
// is shared by the 32- and 64-bit DLLs.
std::wstring TypeLibraryFileKey(const std::wstring& libraryId) {
  // The client loads the DLL into its own process, so its own pointer size tells the DLL's width:
  // 8 bytes lead to win64, 4 to win32.
  return L"TypeLib\\" + libraryId + (sizeof(void*) == 8 ? L"\\1.0\\0\\win64" : L"\\1.0\\0\\win32");
}

}  // namespace

// What DllRegisterServer writes, as the registry now holds it.
void CheckRegistered(Checks& checks, const EngineLibrary& library, REFCLSID clsid) {
  std::wstring classKey = L"CLSID\\" + GuidText(clsid);
  struct Expected {
    std::wstring key;
    const wchar_t* value;
    std::wstring data;
  };
  // A null value name stands for the key's default value. CurVer and ProgID lead to the versioned
  // name, VersionIndependentProgID to the one without a version.
  const Expected table[] = {
      {kVersionedProgId, nullptr, kClassName},
      {std::wstring(kVersionedProgId) + L"\\CLSID", nullptr, GuidText(clsid)},
      {kProgId, nullptr, kClassName},
      {std::wstring(kProgId) + L"\\CLSID", nullptr, GuidText(clsid)},
      {std::wstring(kProgId) + L"\\CurVer", nullptr, kVersionedProgId},
      {classKey, nullptr, kClassName},
      {classKey + L"\\ProgID", nullptr, kVersionedProgId},
      {classKey + L"\\VersionIndependentProgID", nullptr, kProgId},
      {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
  };
  for (const Expected& row : table) {
    std::wstring what = row.key + L" " + (row.value == nullptr ? L"(default)" : row.value);
    checks.ExpectEqual(Narrow(ClassesValue(row.key, row.value)), Narrow(row.data), Narrow(what));
  }
  checks.Expect(KeyExists(classKey + L"\\Programmable"), "the class key has Programmable");
  std::wstring server = ClassesValue(classKey + L"\\InprocServer32", nullptr);
  // Compared without regard to case, since Windows paths that differ only in case name the same
  // file.
  checks.Expect(lstrcmpiW(server.c_str(), library.path.c_str()) == 0,
                "InprocServer32 names the DLL: " + Narrow(server) + " vs " + Narrow(library.path));

  // The type library: registered, and the one embedded as TYPELIB 1.
  std::wstring libraryId = ClassesValue(classKey + L"\\TypeLib", nullptr);
  ITypeLib* typeLibrary = nullptr;
  // REGKIND_NONE loads the library without registering it. Otherwise this check could itself write
  // the entries it looks for further down.
  HRESULT hr = LoadTypeLibEx(library.path.c_str(), REGKIND_NONE, &typeLibrary);
  // What follows needs the loaded library, so the checks stop here without it.
  if (!checks.ExpectResult(hr, S_OK, "the DLL holds its type library")) return;
  TLIBATTR* attributes = nullptr;
  if (SUCCEEDED(typeLibrary->GetLibAttr(&attributes))) {
    // Ties the registry to the file: the ID under the class key must be the one in the library
    // just loaded.
    checks.ExpectEqual(Narrow(libraryId), Narrow(GuidText(attributes->guid)), "TypeLib names the embedded library");
    checks.ExpectEqual(attributes->wMajorVerNum, 1, "type library major version");
    checks.ExpectEqual(attributes->wMinorVerNum, 0, "type library minor version");
    // The attributes belong to the library and go back to it before it is released.
    typeLibrary->ReleaseTLibAttr(attributes);
  }
  BSTR name = nullptr;
  BSTR doc = nullptr;
  // Index -1 asks for the name and description of the library itself, not of one of its types.
  if (SUCCEEDED(typeLibrary->GetDocumentation(-1, &name, &doc, nullptr, nullptr))) {
    checks.ExpectEqual(Narrow(name ? name : L""), "SONVELSAPILib", "type library name");
    checks.ExpectEqual(Narrow(doc ? doc : L""), "SonvelSAPI 1.0 Type Library", "type library description");
    SysFreeString(name);
    SysFreeString(doc);
  }
  ITypeInfo* coclass = nullptr;
  hr = typeLibrary->GetTypeInfoOfGuid(clsid, &coclass);
  if (checks.ExpectResult(hr, S_OK, "the type library describes the engine class")) {
    BSTR className = nullptr;
    coclass->GetDocumentation(MEMBERID_NIL, &className, nullptr, nullptr, nullptr);
    checks.ExpectEqual(Narrow(className ? className : L""), "SonvelTTSEngine", "coclass name");
    SysFreeString(className);
    TYPEATTR* typeAttributes = nullptr;
    if (SUCCEEDED(coclass->GetTypeAttr(&typeAttributes))) {
      checks.ExpectEqual(typeAttributes->cImplTypes, 2, "the coclass implements two interfaces");
      for (UINT i = 0; i < typeAttributes->cImplTypes; ++i) {
        HREFTYPE reference = 0;
        ITypeInfo* implemented = nullptr;
        TYPEATTR* implementedAttributes = nullptr;
        // The coclass holds only a reference to an interface, so it takes two calls: one for the
        // reference, one for the type behind it.
        if (FAILED(coclass->GetRefTypeOfImplType(i, &reference)) ||
            FAILED(coclass->GetRefTypeInfo(reference, &implemented))) {
          checks.Expect(false, "the coclass's interfaces resolve");
          continue;
        }
        implemented->GetTypeAttr(&implementedAttributes);
        // Refers into implementedAttributes, so it must not be used after ReleaseTypeAttr.
        const IID& iid = implementedAttributes->guid;
        checks.Expect(IsEqualIID(iid, IID_ISpTTSEngine) || IsEqualIID(iid, __uuidof(ISpObjectWithToken)),
                      "the coclass implements ISpTTSEngine and ISpObjectWithToken: " + Narrow(GuidText(iid)));
        implemented->ReleaseTypeAttr(implementedAttributes);
        implemented->Release();
      }
      coclass->ReleaseTypeAttr(typeAttributes);
    }
    coclass->Release();
  }
  CheckDescribedInterfaces(checks, typeLibrary);
  typeLibrary->Release();
  // Uses the ID read from the class key, so a wrong ID there makes this lookup fail as well.
  std::wstring registeredFile = ClassesValue(TypeLibraryFileKey(libraryId), nullptr);
  checks.Expect(lstrcmpiW(registeredFile.c_str(), library.path.c_str()) == 0,
                "the type library is registered from the DLL: " + Narrow(registeredFile));
}

// Reads from the loaded module, so library.module must be valid. A missing string has length 0 and
// fails the comparison as empty text.
void CheckResources(Checks& checks, const EngineLibrary& library) {
  wchar_t text[64] = {};
  int length = LoadStringW(library.module, 100, text, 64);
  checks.ExpectEqual(Narrow(std::wstring(text, static_cast<size_t>(length > 0 ? length : 0))), "SonvelSAPI",
                     "string resource 100");
}

// DllUnregisterServer removes the registration but keeps HKCR\CLSID;
// DllRegisterServer writes it again.
void CheckUnregisterAndRegister(Checks& checks, const EngineLibrary& library, REFCLSID clsid) {
  std::wstring classKey = L"CLSID\\" + GuidText(clsid);
  // Read before unregistering, because the class key that holds it is gone afterwards, while the
  // check on the TypeLib key still needs it.
  std::wstring libraryId = ClassesValue(classKey + L"\\TypeLib", nullptr);
  checks.ExpectResult(library.unregisterServer(), S_OK, "DllUnregisterServer");
  checks.Expect(!KeyExists(kProgId), "the ProgID is removed");
  checks.Expect(!KeyExists(kVersionedProgId), "the versioned ProgID is removed");
  checks.Expect(!KeyExists(classKey), "the class key is removed with everything below it");
  checks.Expect(KeyExists(L"CLSID"), "HKCR\\CLSID itself stays");
  checks.Expect(!KeyExists(TypeLibraryFileKey(libraryId)), "the type library is unregistered");
  // COM's own lookup must fail as well, not just the direct look into the registry.
  CLSID unused{};
  checks.Expect(FAILED(CLSIDFromProgID(kProgId, &unused)), "the ProgID no longer resolves");

  checks.ExpectResult(library.registerServer(), S_OK, "DllRegisterServer");
  // Runs the same checks as after the first registration, so writing over a removed registration
  // must give the same result.
  CheckRegistered(checks, library, clsid);
}

// Expects engine to hold the last reference to an object of this DLL; one more living object would
// keep the second answer at S_FALSE.
void CheckUnload(Checks& checks, const EngineLibrary& library, ISpTTSEngine*& engine) {
  checks.ExpectResult(library.canUnloadNow(), S_FALSE, "DllCanUnloadNow while an engine lives");
  engine->Release();
  // engine is the caller's own pointer, so clearing it here keeps the caller from releasing it a
  // second time.
  engine = nullptr;
  checks.ExpectResult(library.canUnloadNow(), S_OK, "DllCanUnloadNow after the last release");
}

void CheckClassObject(Checks& checks, const EngineLibrary& library, REFCLSID clsid) {
  if (library.getClassObject == nullptr) return;
  IClassFactory* factory = nullptr;
  HRESULT hr = library.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (!checks.ExpectResult(hr, S_OK, "DllGetClassObject of the engine class")) return;
  // The first factory is still held while the second is asked for. Had it been released, a new
  // object could turn up at the same address and the comparison would prove nothing.
  IClassFactory* again = nullptr;
  library.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&again));
  checks.Expect(again == factory, "the class factory is made once and kept");
  // A successful DllGetClassObject adds a reference, so the second answer is released as well,
  // even when it is the same object.
  if (again != nullptr) again->Release();
  // COM's rule: an aggregated object is asked for its IUnknown only.
  void* object = nullptr;
  // The factory serves as the outer object merely because it is a COM object at hand; a non-null
  // outer with an interface other than IUnknown is what must be refused.
  checks.ExpectResult(factory->CreateInstance(factory, IID_ISpTTSEngine, &object), CLASS_E_NOAGGREGATION,
                      "aggregation asking for another interface");
  factory->Release();

  CLSID other = clsid;
  // Flipping the lowest bit gives an ID that surely differs from the engine's class.
  other.Data1 ^= 1;
  object = reinterpret_cast<void*>(1);
  checks.ExpectResult(library.getClassObject(other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE,
                      "DllGetClassObject of another class");
  checks.ExpectResult(library.getClassObject(clsid, IID_IClassFactory, nullptr), E_POINTER,
                      "DllGetClassObject without an out pointer");
}
