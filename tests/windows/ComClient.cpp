// Drives SonvelSAPI.dll through COM exactly as SAPI does: class factory,
// token, output format, Speak with a site of our own. Run after the DLL has
// been registered:
//   ComClient <SonvelSAPI.dll> <trace file> <machine voices> <user voices>
// where the machine folder holds the voices "Sonvel Anna" and "Sonvel Bernd"
// and the user folder "Sonvel Carla".

#include <windows.h>
#include <oleauto.h>
#include <sperror.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/sapi/SapiInterfaces.h"
#include "tests/windows/Checks.h"
#include "tests/windows/EngineTrace.h"
#include "tests/windows/RecordingSite.h"
#include "tests/windows/TestToken.h"

namespace {

using DllFunction = HRESULT(STDAPICALLTYPE*)();
using ClassObjectFunction = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

const wchar_t* const kProgId = L"SonvelSAPI.SonvelTTSEngine";
const wchar_t* const kVersionedProgId = L"SonvelSAPI.SonvelTTSEngine.1";
const wchar_t* const kClassName = L"SonvelTTSEngine Class";

// Keys of the COM registration, in the 32-bit view like the DLL under test.
constexpr REGSAM kView = sizeof(void*) == 8 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

std::wstring GuidText(REFGUID guid) {
  wchar_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

bool KeyExists(const std::wstring& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | kView, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The string value, or "<missing>".
std::wstring ClassesValue(const std::wstring& path, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ | kView, &key) != ERROR_SUCCESS) return L"<missing>";
  wchar_t buffer[1024] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  DWORD type = 0;
  LONG result = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return L"<missing>";
  return buffer;
}

struct Library {
  HMODULE module = nullptr;
  std::wstring path;
  DllFunction canUnloadNow = nullptr;
  DllFunction registerServer = nullptr;
  DllFunction unregisterServer = nullptr;
  ClassObjectFunction getClassObject = nullptr;
};

Library LoadEngineLibrary(Checks& checks, const std::wstring& path) {
  Library library;
  library.module = LoadLibraryW(path.c_str());
  if (!checks.Expect(library.module != nullptr, "the DLL loads")) return library;
  wchar_t full[MAX_PATH] = {};
  GetModuleFileNameW(library.module, full, MAX_PATH);
  library.path = full;
  auto find = [&](const char* name) {
    auto function = reinterpret_cast<DllFunction>(reinterpret_cast<void*>(GetProcAddress(library.module, name)));
    checks.Expect(function != nullptr, std::string("the DLL exports ") + name);
    return function;
  };
  library.canUnloadNow = find("DllCanUnloadNow");
  library.registerServer = find("DllRegisterServer");
  library.unregisterServer = find("DllUnregisterServer");
  library.getClassObject = reinterpret_cast<ClassObjectFunction>(
      reinterpret_cast<void*>(GetProcAddress(library.module, "DllGetClassObject")));
  checks.Expect(library.getClassObject != nullptr, "the DLL exports DllGetClassObject");
  return library;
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
    if (!checks.ExpectResult(typeLibrary->GetTypeInfoOfGuid(row.iid, &info), S_OK,
                             std::string("the type library describes ") + row.name)) {
      continue;
    }
    BSTR name = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
    checks.ExpectEqual(Narrow(name ? name : L""), row.name, "the interface under that identifier");
    SysFreeString(name);
    info->Release();
  }
}

// What DllRegisterServer writes, as the registry now holds it.
void CheckRegistered(Checks& checks, const Library& library, REFCLSID clsid) {
  std::wstring classKey = L"CLSID\\" + GuidText(clsid);
  struct Expected {
    std::wstring key;
    const wchar_t* value;
    std::wstring data;
  };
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
  checks.Expect(lstrcmpiW(server.c_str(), library.path.c_str()) == 0,
                "InprocServer32 names the DLL: " + Narrow(server) + " vs " + Narrow(library.path));

  // The type library: registered, and the one embedded as TYPELIB 1.
  std::wstring libraryId = ClassesValue(classKey + L"\\TypeLib", nullptr);
  ITypeLib* typeLibrary = nullptr;
  HRESULT hr = LoadTypeLibEx(library.path.c_str(), REGKIND_NONE, &typeLibrary);
  if (!checks.ExpectResult(hr, S_OK, "the DLL holds its type library")) return;
  TLIBATTR* attributes = nullptr;
  if (SUCCEEDED(typeLibrary->GetLibAttr(&attributes))) {
    checks.ExpectEqual(Narrow(libraryId), Narrow(GuidText(attributes->guid)), "TypeLib names the embedded library");
    checks.ExpectEqual(attributes->wMajorVerNum, 1, "type library major version");
    checks.ExpectEqual(attributes->wMinorVerNum, 0, "type library minor version");
    typeLibrary->ReleaseTLibAttr(attributes);
  }
  BSTR name = nullptr;
  BSTR doc = nullptr;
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
        if (FAILED(coclass->GetRefTypeOfImplType(i, &reference)) ||
            FAILED(coclass->GetRefTypeInfo(reference, &implemented))) {
          checks.Expect(false, "the coclass's interfaces resolve");
          continue;
        }
        implemented->GetTypeAttr(&implementedAttributes);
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
  checks.Expect(KeyExists(L"TypeLib\\" + libraryId + L"\\1.0"), "the type library is registered");
}

void CheckResources(Checks& checks, const Library& library) {
  wchar_t text[64] = {};
  int length = LoadStringW(library.module, 100, text, 64);
  checks.ExpectEqual(Narrow(std::wstring(text, static_cast<size_t>(length > 0 ? length : 0))), "SonvelSAPI",
                     "string resource 100");
}

// DllUnregisterServer removes the registration but keeps HKCR\CLSID;
// DllRegisterServer writes it again.
void CheckUnregisterAndRegister(Checks& checks, const Library& library, REFCLSID clsid) {
  std::wstring classKey = L"CLSID\\" + GuidText(clsid);
  std::wstring libraryId = ClassesValue(classKey + L"\\TypeLib", nullptr);
  checks.ExpectResult(library.unregisterServer(), S_OK, "DllUnregisterServer");
  checks.Expect(!KeyExists(kProgId), "the ProgID is removed");
  checks.Expect(!KeyExists(kVersionedProgId), "the versioned ProgID is removed");
  checks.Expect(!KeyExists(classKey), "the class key is removed with everything below it");
  checks.Expect(KeyExists(L"CLSID"), "HKCR\\CLSID itself stays");
  checks.Expect(!KeyExists(L"TypeLib\\" + libraryId + L"\\1.0"), "the type library is unregistered");
  CLSID unused{};
  checks.Expect(FAILED(CLSIDFromProgID(kProgId, &unused)), "the ProgID no longer resolves");

  checks.ExpectResult(library.registerServer(), S_OK, "DllRegisterServer");
  CheckRegistered(checks, library, clsid);
}

TestToken* MakeToken(const std::wstring& clsidText, const std::wstring& name, bool withVendor = true) {
  auto* token = new TestToken();
  token->SetValue(L"", name);
  token->SetValue(L"CLSID", clsidText);
  TestToken& attributes = token->Subkey(L"Attributes");
  attributes.SetValue(L"Name", name);
  attributes.SetValue(L"Gender", L"Female");
  attributes.SetValue(L"Age", L"Adult");
  attributes.SetValue(L"Language", L"407");
  if (withVendor) attributes.SetValue(L"Vendor", L"Tervane");
  return token;
}

void CheckToken(Checks& checks, ISpTTSEngine* engine, REFCLSID clsid) {
  ISpObjectWithToken* withToken = nullptr;
  HRESULT hr = engine->QueryInterface(__uuidof(ISpObjectWithToken), reinterpret_cast<void**>(&withToken));
  if (!checks.ExpectResult(hr, S_OK, "the engine answers ISpObjectWithToken")) return;

  ISpObjectToken* held = reinterpret_cast<ISpObjectToken*>(1);
  checks.ExpectResult(withToken->GetObjectToken(&held), S_OK, "GetObjectToken without a token");
  checks.Expect(held == nullptr, "no token is held yet");
  checks.ExpectResult(withToken->GetObjectToken(nullptr), E_POINTER, "GetObjectToken with a null out pointer");

  TestToken* token = MakeToken(GuidText(clsid), L"Sonvel Test");
  TestToken* other = MakeToken(GuidText(clsid), L"Another");
  checks.ExpectResult(withToken->SetObjectToken(token), S_OK, "SetObjectToken");
  checks.ExpectEqual(token->References(), 2, "the engine holds the token");
  checks.ExpectEqual(token->StringReads(), 0, "SetObjectToken reads nothing");
  checks.ExpectResult(withToken->SetObjectToken(other), SPERR_ALREADY_INITIALIZED, "a second SetObjectToken");
  checks.ExpectEqual(other->References(), 1, "the second token is not kept");

  for (int call = 1; call <= 2; ++call) {
    held = nullptr;
    hr = withToken->GetObjectToken(&held);
    checks.ExpectResult(hr, S_OK, "GetObjectToken call " + std::to_string(call));
    checks.Expect(held == token, "GetObjectToken returns the first token");
    if (held != nullptr) held->Release();
  }
  checks.ExpectEqual(token->Subkey(L"Attributes").StringReads() > 0, 1, "the voice's attributes are read");
  checks.ExpectEqual(token->OpenKeyCalls(), 1, "a second GetObjectToken with the same token selects nothing again");
  checks.ExpectEqual(token->References(), 2, "GetObjectToken's references are balanced");

  other->Release();
  token->Release();
  withToken->Release();
}

// The first output format; announces it to the engine as SAPI's call does.
void CheckOutputFormat(Checks& checks, ISpTTSEngine* engine) {
  GUID formatId{};
  WAVEFORMATEX* wave = nullptr;
  HRESULT hr = engine->GetOutputFormat(nullptr, nullptr, &formatId, &wave);
  if (!checks.ExpectResult(hr, S_OK, "GetOutputFormat")) return;
  checks.Expect(IsEqualGUID(formatId, SPDFID_WaveFormatEx), "the format is a WAVEFORMATEX");
  if (!checks.Expect(wave != nullptr, "a wave format is returned")) return;
  checks.ExpectEqual(wave->wFormatTag, WAVE_FORMAT_PCM, "PCM");
  checks.ExpectEqual(wave->nSamplesPerSec, 44100, "44.1 kHz");
  checks.ExpectEqual(wave->wBitsPerSample, 16, "16 bits");
  checks.Expect(wave->nChannels == 1 || wave->nChannels == 2, "mono or stereo");
  checks.ExpectEqual(wave->nBlockAlign, wave->nChannels * 2, "block align");
  checks.ExpectEqual(wave->nAvgBytesPerSec, 44100LL * wave->nChannels * 2, "bytes per second");
  checks.ExpectEqual(wave->cbSize, 0, "no extra bytes");
  CoTaskMemFree(wave);

  checks.ExpectResult(engine->GetOutputFormat(nullptr, nullptr, nullptr, &wave), E_INVALIDARG,
                      "GetOutputFormat without a format id pointer");
  checks.ExpectResult(engine->GetOutputFormat(nullptr, nullptr, &formatId, nullptr), E_INVALIDARG,
                      "GetOutputFormat without a wave format pointer");
}

// Speak calls after the first two, each changing the speed and pitch: the
// fragment's rate, the site's rate and the middle pitch, and the VMSpeed
// and VMPitch values they must give.
struct ProsodyCase {
  LONG rateAdjust;
  LONG siteRate;
  LONG middleAdjust;
  int speed;
  int pitch;
};
constexpr ProsodyCase kProsodyCases[] = {
    {-10, -10, -10, 0, 0},
    {10, 10, 10, 400, 100},
    {-10, 10, 0, 100, 50},
    {0, 0, 0, 100, 50},
};

SPVTEXTFRAG SpeakFragment(const wchar_t* text) {
  SPVTEXTFRAG fragment{};
  fragment.State.eAction = SPVA_Speak;
  fragment.State.LangID = 0x407;
  fragment.State.Volume = 100;
  fragment.pTextStart = text;
  fragment.ulTextLen = static_cast<ULONG>(std::wcslen(text));
  fragment.ulTextSrcOffset = 0;
  return fragment;
}

SPVTEXTFRAG BookmarkFragment(const wchar_t* name) {
  SPVTEXTFRAG fragment{};
  fragment.State.eAction = SPVA_Bookmark;
  fragment.State.Volume = 100;
  fragment.pTextStart = name;
  fragment.ulTextLen = static_cast<ULONG>(std::wcslen(name));
  return fragment;
}

// Every event carries as its offset the audio bytes written before it.
void CheckEventOffsets(Checks& checks, const RecordingSite& site, const std::string& what) {
  for (const RecordingSite::Event& event : site.Events()) {
    checks.ExpectEqual(static_cast<long long>(event.event.ullAudioStreamOffset),
                       static_cast<long long>(event.bytesBefore), what + ": event offset is the bytes written");
    checks.ExpectEqual(event.event.ulStreamNum, 0, what + ": stream number");
  }
}

void CheckSpeak(Checks& checks, ISpTTSEngine* engine) {
  const wchar_t* text = L"Hallo";
  SPVTEXTFRAG bookmark = BookmarkFragment(L"Marke1");
  SPVTEXTFRAG speak = SpeakFragment(text);
  speak.pNext = &bookmark;

  RecordingSite site;
  HRESULT hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &speak, &site);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak returns S_OK or S_FALSE");
  checks.Expect(site.ActionCalls() > 0, "Speak asks the site for actions");
  checks.Expect(site.SettingCalls() > 0, "Speak reads the site's rate and volume");
  CheckEventOffsets(checks, site, "Speak");
  int bookmarks = 0;
  for (const RecordingSite::Event& event : site.Events()) {
    if (event.event.eEventId != SPEI_TTS_BOOKMARK) continue;
    ++bookmarks;
    checks.ExpectEqual(event.event.elParamType, SPET_LPARAM_IS_STRING, "the bookmark's name is a string");
    checks.ExpectEqual(Narrow(event.text), "Marke1", "the bookmark's name");
    checks.ExpectEqual(static_cast<long long>(event.event.wParam), 6, "the bookmark's length in characters");
  }
  checks.ExpectEqual(bookmarks, 1, "one bookmark event");
  checks.ExpectEqual(site.References(), 1, "the engine lets go of the site");

  // The same text again: the prosody is sent only when it changes.
  RecordingSite again;
  hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &speak, &again);
  checks.Expect(hr == S_OK || hr == S_FALSE, "the second Speak returns S_OK or S_FALSE");
  CheckEventOffsets(checks, again, "second Speak");

  for (const ProsodyCase& row : kProsodyCases) {
    SPVTEXTFRAG changed = SpeakFragment(text);
    changed.State.RateAdj = row.rateAdjust;
    changed.State.PitchAdj.MiddleAdj = row.middleAdjust;
    RecordingSite rated;
    rated.SetRate(row.siteRate);
    hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &changed, &rated);
    checks.Expect(hr == S_OK || hr == S_FALSE, "Speak with rate " + std::to_string(row.rateAdjust));
  }
}

// Bookmark names reach the site as UTF-16 text of at most 255 characters,
// and phonemes as events that name the one before.
void CheckBookmarksAndPhonemes(Checks& checks, ISpTTSEngine* engine) {
  std::wstring longName;
  for (int i = 0; i < 300; ++i) longName.push_back(static_cast<wchar_t>(L'A' + i % 26));
  const std::wstring names[] = {L"Marke1", L"", L"Gr\u00F6\u00DFe", longName};
  std::vector<SPVTEXTFRAG> fragments;
  for (const std::wstring& name : names) fragments.push_back(BookmarkFragment(name.c_str()));
  SPPHONEID phones[] = {5, 7, 0x1234, 0};
  SPVTEXTFRAG pronounce{};
  pronounce.State.eAction = SPVA_Pronounce;
  pronounce.State.Volume = 100;
  pronounce.State.pPhoneIds = phones;
  fragments.push_back(pronounce);
  for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].pNext = &fragments[i + 1];

  RecordingSite site;
  HRESULT hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, fragments.data(), &site);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak with bookmarks and phonemes");
  std::vector<std::wstring> marks;
  std::vector<RecordingSite::Event> phonemes;
  for (const RecordingSite::Event& event : site.Events()) {
    if (event.event.eEventId == SPEI_TTS_BOOKMARK) {
      marks.push_back(event.text);
      checks.ExpectEqual(static_cast<long long>(event.event.wParam), static_cast<long long>(event.text.size()),
                         "a bookmark's length is its name's characters");
    }
    if (event.event.eEventId == SPEI_PHONEME) phonemes.push_back(event);
  }
  if (checks.ExpectEqual(static_cast<long long>(marks.size()), 4, "one event per bookmark")) {
    for (size_t i = 0; i < 4; ++i) {
      checks.Expect(marks[i] == names[i].substr(0, 255), "bookmark " + std::to_string(i + 1) + "'s name");
    }
  }
  // The engine's phonemes are one byte: 0x1234 arrives as 0x34.
  const WPARAM expected[] = {5, 7, 0x34};
  if (checks.ExpectEqual(static_cast<long long>(phonemes.size()), 3, "one event per phoneme")) {
    for (size_t i = 0; i < 3; ++i) {
      checks.ExpectEqual(static_cast<long long>(phonemes[i].event.wParam & 0xFFFF), static_cast<long long>(expected[i]),
                         "phoneme " + std::to_string(i + 1));
      checks.ExpectEqual(static_cast<long long>(phonemes[i].event.lParam),
                         i == 0 ? 0 : static_cast<long long>(expected[i - 1]), "the phoneme before it");
    }
    checks.ExpectEqual(static_cast<long long>(phonemes[0].event.wParam >> 16), 10, "the first phoneme's duration");
  }
  CheckEventOffsets(checks, site, "bookmarks and phonemes");
}

void CheckSpeakArguments(Checks& checks, ISpTTSEngine* engine) {
  SPVTEXTFRAG speak = SpeakFragment(L"Hallo");
  RecordingSite site;
  checks.ExpectResult(engine->Speak(0, SPDFID_WaveFormatEx, nullptr, nullptr, &site), E_INVALIDARG,
                      "Speak without fragments");
  checks.ExpectResult(engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &speak, nullptr), E_INVALIDARG,
                      "Speak without a site");
  checks.ExpectResult(engine->Speak(SPF_PURGEBEFORESPEAK, SPDFID_WaveFormatEx, nullptr, &speak, &site), S_OK,
                      "Speak with the purge flag");
  checks.ExpectEqual(site.ActionCalls() + site.SettingCalls() + site.Writes(), 0,
                     "the purge flag and bad arguments leave the site alone");
  checks.ExpectEqual(static_cast<long long>(site.Events().size()), 0, "no events without speaking");
}

void CheckAbort(Checks& checks, ISpTTSEngine* engine) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < 40; ++i) texts.push_back(L"Das ist Satz Nummer " + std::to_wstring(i) + L".");
  std::vector<SPVTEXTFRAG> fragments;
  for (const std::wstring& text : texts) fragments.push_back(SpeakFragment(text.c_str()));
  for (size_t i = 0; i + 1 < fragments.size(); ++i) fragments[i].pNext = &fragments[i + 1];

  // Asked to abort at once: nothing reaches the site.
  RecordingSite atOnce;
  atOnce.AbortFromCall(0);
  HRESULT hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, fragments.data(), &atOnce);
  checks.ExpectResult(hr, S_OK, "Speak aborted at once");
  checks.ExpectEqual(atOnce.Writes(), 0, "an aborted Speak writes nothing");
  checks.ExpectEqual(static_cast<long long>(atOnce.Events().size()), 0, "an aborted Speak sends no events");

  // Asked to abort once output has begun: nothing more after the answer.
  RecordingSite midway;
  midway.AbortAfterEvents(1);
  hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, fragments.data(), &midway);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak aborted midway returns");
  checks.Expect(midway.AbortAnswered(), "the site asked to abort after the first event");
  checks.ExpectEqual(static_cast<long long>(midway.Events().size()), 1, "only the event before the abort arrives");
  checks.ExpectEqual(midway.WritesAfterAbort(), 0, "no Write after the site asked to abort");
  CheckEventOffsets(checks, midway, "aborted Speak");

  // The engine speaks again after an abort.
  RecordingSite after;
  SPVTEXTFRAG bookmark = BookmarkFragment(L"Danach");
  hr = engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &bookmark, &after);
  checks.Expect(hr == S_OK || hr == S_FALSE, "Speak after an abort");
  int bookmarks = 0;
  for (const RecordingSite::Event& event : after.Events()) bookmarks += event.event.eEventId == SPEI_TTS_BOOKMARK;
  checks.ExpectEqual(bookmarks, 1, "the bookmark after an abort arrives");
}

// The units of the Speak calls of CheckSpeak, as the engine's trace shows
// what left its first module: the settings stream and the text stream of
// each, the prosody only where it changed.
void CheckSpeakStreams(Checks& checks, const std::string& trace) {
  std::vector<TracedUnit> units = UnitsSentBy(trace, "MainBase");
  size_t first = 0;
  while (first < units.size() && !units[first].records.empty() &&
         units[first].records[0].rfind("AudioFormat", 0) == 0) {
    ++first;
  }
  const long reference = static_cast<long>(sizeof(void*) + 4);
  const std::string bookmark = "MsgBookMark (Mark *, Size 14)";
  struct Expected {
    std::vector<std::string> records;
    long dataLength;
  };
  std::vector<Expected> table = {
      {{"VMVolume (Type 0, Value 100)", "VMSpeed (Type 0, Value 100)", "VMPitch (Type 0, Value 50)"}, reference},
      {{"SysLanguage (LanguageID 0407)", "VMVolume (Type 0, Value 100)", "VMSpeed (Type 0, Value 100)",
        "VMPitch (Type 0, Value 50)", "MsgSentence (Offset 0, Length 5)"},
       reference},
      {{bookmark}, 0},
      {{}, reference},
      {{"SysLanguage (LanguageID 0407)", "MsgSentence (Offset 0, Length 5)"}, reference},
      {{bookmark}, 0},
  };
  // A case that repeats the last speed or pitch leaves its record out.
  int lastSpeed = 100;
  int lastPitch = 50;
  for (const ProsodyCase& row : kProsodyCases) {
    std::vector<std::string> changed;
    if (row.speed != lastSpeed) changed.push_back("VMSpeed (Type 0, Value " + std::to_string(row.speed) + ")");
    if (row.pitch != lastPitch) changed.push_back("VMPitch (Type 0, Value " + std::to_string(row.pitch) + ")");
    lastSpeed = row.speed;
    lastPitch = row.pitch;
    std::vector<std::string> text = {"SysLanguage (LanguageID 0407)"};
    text.insert(text.end(), changed.begin(), changed.end());
    text.push_back("MsgSentence (Offset 0, Length 5)");
    table.push_back({changed, reference});
    table.push_back({text, reference});
  }
  // The bookmark's record names its text by address.
  auto shown = [](std::string line) {
    size_t mark = line.find("(Mark ");
    size_t comma = line.find(',', mark);
    if (line.rfind("MsgBookMark", 0) == 0 && mark != std::string::npos && comma != std::string::npos) {
      return line.substr(0, mark) + "(Mark *" + line.substr(comma);
    }
    return line;
  };
  auto join = [&](const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += shown(line) + "; ";
    return all;
  };
  if (!checks.Expect(units.size() >= first + table.size(), "the trace shows the units of the Speak calls")) return;
  for (size_t i = 0; i < table.size(); ++i) {
    const TracedUnit& unit = units[first + i];
    std::string what = "unit " + std::to_string(i + 1) + " of the Speak calls";
    checks.ExpectEqual(join(unit.records), join(table[i].records), what);
    checks.ExpectEqual(unit.dataLength, table[i].dataLength, what + ": DATA length");
  }
}

// EnginePath below "SOFTWARE\\Tervane\\Sonvel\\SAPI 5"; an empty folder
// removes the value.
void SetEnginePath(HKEY root, const std::wstring& folder) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(root, L"SOFTWARE\\Tervane\\Sonvel\\SAPI 5", 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr,
                      &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  if (folder.empty()) {
    RegDeleteValueW(key, L"EnginePath");
  } else {
    RegSetValueExW(key, L"EnginePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  }
  RegCloseKey(key);
}

// The engine reads its data folder at creation, HKEY_CURRENT_USER before
// HKEY_LOCAL_MACHINE, and selects a token's voice by its exact name. The
// tokens lack "Vendor": GetObjectToken answers S_OK only when it selected a
// voice, else the failed read's SPERR_NOT_FOUND.
void CheckDataFolder(Checks& checks, REFCLSID clsid, const std::wstring& machineFolder,
                     const std::wstring& userFolder) {
  struct Case {
    bool userFolderSet;
    const wchar_t* voice;
    HRESULT expected;
  };
  const Case table[] = {
      {false, L"Sonvel Anna", S_OK},
      {false, L"Sonvel Bernd", S_OK},
      {false, L"sonvel anna", SPERR_NOT_FOUND},
      {false, L"Sonvel Carla", SPERR_NOT_FOUND},
      {true, L"Sonvel Carla", S_OK},
      {true, L"Sonvel Anna", SPERR_NOT_FOUND},
  };
  SetEnginePath(HKEY_LOCAL_MACHINE, machineFolder);
  for (const Case& row : table) {
    SetEnginePath(HKEY_CURRENT_USER, row.userFolderSet ? userFolder : L"");
    std::string what = std::string(row.userFolderSet ? "with" : "without") + " a user folder, voice " +
                       Narrow(row.voice);
    ISpObjectWithToken* engine = nullptr;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ISpObjectWithToken),
                                  reinterpret_cast<void**>(&engine));
    if (!checks.ExpectResult(hr, S_OK, what + ": the engine")) continue;
    TestToken* token = MakeToken(GuidText(clsid), row.voice, false);
    engine->SetObjectToken(token);
    ISpObjectToken* held = nullptr;
    checks.ExpectResult(engine->GetObjectToken(&held), row.expected, what);
    if (held != nullptr) held->Release();
    engine->Release();
    token->Release();
  }
  SetEnginePath(HKEY_CURRENT_USER, L"");
  SetEnginePath(HKEY_LOCAL_MACHINE, L"");
}

void CheckUnload(Checks& checks, const Library& library, ISpTTSEngine*& engine) {
  checks.ExpectResult(library.canUnloadNow(), S_FALSE, "DllCanUnloadNow while an engine lives");
  engine->Release();
  engine = nullptr;
  checks.ExpectResult(library.canUnloadNow(), S_OK, "DllCanUnloadNow after the last release");
}

void CheckClassObject(Checks& checks, const Library& library, REFCLSID clsid) {
  if (library.getClassObject == nullptr) return;
  IClassFactory* factory = nullptr;
  HRESULT hr = library.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (!checks.ExpectResult(hr, S_OK, "DllGetClassObject of the engine class")) return;
  IClassFactory* again = nullptr;
  library.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&again));
  checks.Expect(again == factory, "the class factory is made once and kept");
  if (again != nullptr) again->Release();
  // COM's rule: an aggregated object is asked for its IUnknown only.
  void* object = nullptr;
  checks.ExpectResult(factory->CreateInstance(factory, IID_ISpTTSEngine, &object), CLASS_E_NOAGGREGATION,
                      "aggregation asking for another interface");
  factory->Release();

  CLSID other = clsid;
  other.Data1 ^= 1;
  object = reinterpret_cast<void*>(1);
  checks.ExpectResult(library.getClassObject(other, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE,
                      "DllGetClassObject of another class");
  checks.ExpectResult(library.getClassObject(clsid, IID_IClassFactory, nullptr), E_POINTER,
                      "DllGetClassObject without an out pointer");
}

}  // namespace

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
    Library library = LoadEngineLibrary(checks, dllPath);
    if (library.module != nullptr) {
      CheckRegistered(checks, library, clsid);
      CheckResources(checks, library);
      CheckClassObject(checks, library, clsid);

      ISpTTSEngine* engine = nullptr;
      HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ISpTTSEngine,
                                    reinterpret_cast<void**>(&engine));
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
