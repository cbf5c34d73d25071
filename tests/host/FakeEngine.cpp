// A stand-in engine library for the host's tests: the four exports and an
// engine object whose output tells what the host gave it. Its bookmarks
// name the class it was created for, the voice of its token, the data
// directory in the registry and the site's settings; its audio is two
// samples per UTF-16 unit of the text, each the unit's value. A text that
// starts with "long" speaks until the site asks to abort, and then answers
// S_FALSE as the engine's aborted chain does. Bookmark fragments become
// bookmarks at their place in the audio, silences silent samples.

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "engine/sapi/EngineIds.h"
#include "platform/com/Guid.h"
#include "platform/com/TaskMemory.h"
#include "platform/library/SharedLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/sync/Clock.h"

namespace {

namespace reg = platform::registry;

// Counts engines, not factories; DllCanUnloadNow answers from it.
std::atomic<long> liveObjects{0};

constexpr DWORD kSampleRate = 22050;

// Makes one UTF-16 unit of each byte, which keeps ASCII text as it is; other UTF-8 text would not
// be decoded.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Keeps the low byte of each unit, and gives an empty string for null.
std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

// One object behind two interfaces. It starts with one reference, which belongs to its creator.
// GetObjectToken fills voice_, so the voice bookmark is empty when Speak comes first. written_
// counts the audio bytes of the running Speak and gives the events their offsets.
class FakeEngine final : public ISpTTSEngine, public ISpObjectWithToken {
 public:
  explicit FakeEngine(const CLSID& classId) : classId_(classId) { ++liveObjects; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Both bases derive from IUnknown, so a direct cast would be ambiguous. Going through
    // ISpTTSEngine also gives the same IUnknown pointer for each query, as COM identity requires.
    if (riid == IID_IUnknown || riid == IID_ISpTTSEngine) {
      *out = static_cast<ISpTTSEngine*>(this);
    } else if (riid == IID_ISpObjectWithToken) {
      *out = static_cast<ISpObjectWithToken*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member is gone after delete this.
    ULONG left = --references_;
    if (left == 0) {
      if (token_ != nullptr) token_->Release();
      --liveObjects;
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* token) override {
    if (token == nullptr) return E_INVALIDARG;
    // An engine keeps its first token for life; a second one is refused and its count left alone.
    if (token_ != nullptr) return SPERR_ALREADY_INITIALIZED;
    token_ = token;
    token_->AddRef();
    return S_OK;
  }

  // Besides handing out the token with a reference for the caller, this reads the voice name from
  // the token's Attributes key. Without a token it answers S_OK and a null pointer.
  HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** out) override {
    if (out == nullptr) return E_POINTER;
    *out = token_;
    if (token_ == nullptr) return S_OK;
    token_->AddRef();
    ISpDataKey* attributes = nullptr;
    if (SUCCEEDED(token_->OpenKey(u"Attributes", &attributes))) {
      LPWSTR name = nullptr;
      if (SUCCEEDED(attributes->GetStringValue(u"Name", &name))) voice_ = Narrow(name);
      platform::TaskMemFree(name);
      attributes->Release();
    }
    return S_OK;
  }

  // Ignores the wanted format and offers 16-bit mono PCM at 22050 Hz, which is 44100 bytes a
  // second and 2 bytes a sample. The structure is task memory that passes to the caller.
  HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID*, const WAVEFORMATEX*, GUID* formatId,
                                            WAVEFORMATEX** format) override {
    if (formatId == nullptr || format == nullptr) return E_INVALIDARG;
    auto* wave = static_cast<WAVEFORMATEX*>(platform::TaskMemAlloc(sizeof(WAVEFORMATEX)));
    *wave = WAVEFORMATEX{WAVE_FORMAT_PCM, 1, kSampleRate, kSampleRate * 2, 2, 16, 0};
    *formatId = SPDFID_WaveFormatEx;
    *format = wave;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Speak(DWORD, REFGUID, const WAVEFORMATEX*, const SPVTEXTFRAG* fragments,
                                  ISpTTSEngineSite* site) override {
    if (site == nullptr || fragments == nullptr) return E_INVALIDARG;
    LONG rate = 0;
    USHORT volume = 0;
    site->GetRate(&rate);
    site->GetVolume(&volume);
    reg::Key key;
    std::string dataDirectory;
    // Read during Speak, so the path bookmark shows the value in force at that moment. Without the
    // key or the value it is a bare "path:".
    if (key.Open(reg::Root::CurrentUser, "SOFTWARE\\Tervane\\Sonvel\\SAPI 5") == reg::kSuccess) {
      key.QueryString("EnginePath", dataDirectory);
    }
    // These four come before any audio, at offset 0 and in this order. The host tests pick them by
    // index: class, voice, path, settings.
    Bookmark(site, "class:" + platform::GuidToString(classId_));
    Bookmark(site, "voice:" + voice_);
    Bookmark(site, "path:" + dataDirectory);
    Bookmark(site, "settings:rate=" + std::to_string(rate) + " volume=" + std::to_string(volume) +
                       " pitch=" + std::to_string(fragments->State.PitchAdj.MiddleAdj) +
                       " language=" + std::to_string(fragments->State.LangID));
    for (const SPVTEXTFRAG* fragment = fragments; fragment != nullptr; fragment = fragment->pNext) {
      // An abort noticed between fragments leaves the loop and ends in S_OK; S_FALSE comes from
      // the long text alone.
      if (site->GetActions() & SPVES_ABORT) break;
      std::u16string text = fragment->pTextStart != nullptr ? std::u16string(fragment->pTextStart, fragment->ulTextLen)
                                                            : std::u16string();
      if (fragment->State.eAction == SPVA_Bookmark) {
        Bookmark(site, std::string(text.begin(), text.end()));
        continue;
      }
      if (fragment->State.eAction == SPVA_Silence) {
        // One WCHAR is one 16-bit sample: 100 ms give 100 * 22050 / 1000 = 2205 samples, or 4410
        // bytes.
        std::vector<WCHAR> silence(fragment->State.SilenceMSecs * kSampleRate / 1000, 0);
        Write(site, silence.data(), silence.size() * sizeof(WCHAR));
        continue;
      }
      // Sent before the fragment's audio, so its offset is where that audio starts. The two
      // parameters carry the length and the source position of the text.
      SPEVENT sentence{SPEI_SENTENCE_BOUNDARY,
                       SPET_LPARAM_IS_UNDEFINED,
                       0,
                       written_,
                       fragment->ulTextLen,
                       static_cast<LPARAM>(fragment->ulTextSrcOffset)};
      site->AddEvents(&sentence, 1);
      if (text.rfind(u"long", 0) == 0) {
        if (!SpeakUntilAborted(site)) {
          // Reset on both ways out, so that another Speak on this engine counts from 0 again.
          written_ = 0;
          return S_FALSE;
        }
        continue;
      }
      std::vector<WCHAR> samples;
      // Doubling each unit makes "ab" four samples or 8 bytes, so an event after it has offset 8.
      for (WCHAR unit : text) samples.insert(samples.end(), {unit, unit});
      Write(site, samples.data(), samples.size() * sizeof(WCHAR));
    }
    written_ = 0;
    return S_OK;
  }

 private:
  void Bookmark(ISpTTSEngineSite* site, const std::string& name) {
    std::u16string wide = Wide(name);
    // lParam points into wide, which lives until this method returns; the pointer is no good after
    // that.
    SPEVENT event{SPEI_TTS_BOOKMARK, SPET_LPARAM_IS_STRING, 0,
                  written_,          wide.size(),           reinterpret_cast<LPARAM>(wide.c_str())};
    site->AddEvents(&event, 1);
  }

  void Write(ISpTTSEngineSite* site, const void* data, size_t bytes) {
    ULONG done = 0;
    // Counts the bytes the site reports as taken; done starts at 0, so a write that reports
    // nothing moves no offset.
    site->Write(data, static_cast<ULONG>(bytes), &done);
    written_ += done;
  }

  // About ten seconds of audio in 10 ms pieces; false when aborted.
  bool SpeakUntilAborted(ISpTTSEngineSite* site) {
    // 10 ms would be 220.5 samples. Writing one byte less than the 441 gives 440 bytes, 220 whole
    // samples, and 440000 bytes for the full speech.
    std::vector<unsigned char> piece(441, 0);
    for (int i = 0; i < 1000; ++i) {
      if (site->GetActions() & SPVES_ABORT) return false;
      Write(site, piece.data(), piece.size() - 1);
      // Keeps the speech near real time, so that a timer or an interrupt can arrive while it runs.
      platform::SleepMs(10);
    }
    return true;
  }

  CLSID classId_;
  std::atomic<ULONG> references_{1};
  ISpObjectToken* token_ = nullptr;
  std::string voice_;
  ULONGLONG written_ = 0;
};

// Carries the class ID it was asked for into the engines it makes, where it shows up in the class
// bookmark.
class Factory final : public IClassFactory {
 public:
  explicit Factory(const CLSID& classId) : classId_(classId) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* engine = new FakeEngine(classId_);
    HRESULT result = engine->QueryInterface(riid, out);
    // Drops the creator's reference. After a successful query the caller's reference keeps the
    // engine alive; after a refused interface this call destroys it.
    engine->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  CLSID classId_;
  std::atomic<ULONG> references_{1};
};

std::string ClassKey() { return "CLSID\\" + platform::GuidToString(snv::CLSID_SonvelTTSEngine); }

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID classId, REFIID riid, void** out) {
  if (out == nullptr) return E_POINTER;
  // Any class ID is accepted, so a token may name a class of its own and the bookmark proves which
  // one the host used.
  auto* factory = new Factory(classId);
  HRESULT result = factory->QueryInterface(riid, out);
  factory->Release();
  return result;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return liveObjects == 0 ? S_OK : S_FALSE;
}

// As the engine does, a registry failure is answered with its Win32 code.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  reg::Key server;
  long error = server.Create(reg::Root::ClassesRoot, ClassKey() + "\\InprocServer32");
  if (error != reg::kSuccess) return HRESULT_FROM_WIN32(static_cast<unsigned long>(error));
  // The address of a function in this library is enough to find the library's own path.
  std::string path = platform::LibraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer));
  error = server.SetString("", path);
  return error == reg::kSuccess ? S_OK : HRESULT_FROM_WIN32(static_cast<unsigned long>(error));
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  // The result is not looked at, so unregistering answers S_OK even when there was no key.
  reg::DeleteTree(reg::Root::ClassesRoot, ClassKey());
  return S_OK;
}
