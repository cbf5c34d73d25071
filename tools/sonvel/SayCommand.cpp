#include "tools/sonvel/SayCommand.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "platform/audio/PcmPlayer.h"
#include "platform/com/Guid.h"
#include "platform/com/TaskMemory.h"
#include "platform/registry/Registry.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/sync/Event.h"
#include "platform/sync/Thread.h"
#include "tools/sonvel/Catalogue.h"
#include "tools/sonvel/EngineLibrary.h"
#include "tools/sonvel/EventLog.h"
#include "tools/sonvel/HostSite.h"
#include "tools/sonvel/TemporaryRegistry.h"
#include "tools/sonvel/Utf16.h"
#include "tools/sonvel/VoiceToken.h"
#include "tools/sonvel/Voices.h"
#include "tools/sonvel/WavWriter.h"

namespace sonvel {

namespace reg = platform::registry;

namespace {

constexpr LANGID kGerman = 0x407;
constexpr const char* kEngineKey = "SOFTWARE\\Tervane\\Sonvel\\SAPI 5";

// Ctrl-C asks the running speak call to abort, through GetActions; a second
// one ends the program at once.
std::atomic<HostSite*> interruptedSite{nullptr};
volatile std::sig_atomic_t interrupted = 0;

extern "C" void OnInterrupt(int) {
  interrupted = 1;
  std::signal(SIGINT, SIG_DFL);
  HostSite* site = interruptedSite.load();
  if (site != nullptr) site->RequestAbort();
}

std::string ReadText(const SayOptions& options) {
  if (options.source == TextSource::Argument) return options.text;
  std::ostringstream text;
  if (options.source == TextSource::StandardInput) {
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream file(options.text, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + options.text + ": " + std::strerror(errno));
  text << file.rdbuf();
  if (file.bad()) throw std::runtime_error("cannot read " + options.text);
  return text.str();
}

std::string TextName(const SayOptions& options) {
  switch (options.source) {
    case TextSource::File:
      return options.text;
    case TextSource::StandardInput:
      return "standard input";
    case TextSource::Argument:
      break;
  }
  return "the text";
}

void StartTrace(const std::string& path) {
  // The engine reads these when it is built.
  setenv("SONVEL_TRACE", std::filesystem::absolute(path).c_str(), 1);
  setenv("SONVEL_TRACE_LEVEL", "9", 1);
  setenv("SONVEL_TRACE_MASK", "FFFFFFFF", 1);
}

void UseFontsDirectory(const std::string& directory) {
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error))
    throw std::runtime_error("--fonts " + directory + ": no such directory");
  std::string absolute = std::filesystem::absolute(directory).lexically_normal().string();
  // The engine reads the value into 256 characters with its terminating zero.
  if (absolute.size() > 255)
    throw std::runtime_error("--fonts " + directory + ": the path is longer than 255 characters");
  reg::Key key;
  long result = key.Create(reg::Root::CurrentUser, kEngineKey);
  if (result == reg::kSuccess) result = key.SetString("EnginePath", absolute);
  if (result != reg::kSuccess) throw std::runtime_error("cannot set the data directory: " + reg::LastProblem());
}

// Releases a COM object at the end of a scope.
template <typename Interface>
struct ComRef {
  Interface* object = nullptr;
  ~ComRef() {
    if (object != nullptr) object->Release();
  }
  void** Out() { return reinterpret_cast<void**>(&object); }
};

struct TaskFree {
  void operator()(void* block) const { platform::TaskMemFree(block); }
};

// The token the engine speaks with: the named token, or a token made here
// for the catalogue voice of that name; without a name the product's first
// token, else one made here for the catalogue's first voice.
VoiceToken* ChooseToken(const std::string& voice, const CLSID& classId, const std::string& explicitEngine) {
  std::vector<TokenInfo> tokens = ListTokens();
  std::string name = voice.empty() ? DefaultTokenName(tokens) : voice;
  if (!name.empty()) {
    long error = reg::kSuccess;
    VoiceToken* token = VoiceToken::FromRegistry(name, error);
    if (token != nullptr) return token;
    if (error == reg::kInvalidData) throw std::runtime_error(reg::LastProblem());
  }
  std::string directory = EngineDataDirectory(FindEngineLibrary(explicitEngine, classId));
  std::vector<CatalogueVoice> voices = CatalogueVoices(directory);
  std::string classText = platform::GuidToString(classId);
  if (name.empty()) return VoiceToken::InMemory(voices.empty() ? std::string() : voices.front().name, classText);
  // The engine matches catalogue names exactly.
  for (const CatalogueVoice& catalogued : voices) {
    if (catalogued.name == name) return VoiceToken::InMemory(name, classText);
  }
  throw std::runtime_error("unknown voice " + name + " (see sonvel voices)");
}

std::optional<CLSID> TokenClassId(VoiceToken& token) {
  LPWSTR text = nullptr;
  if (FAILED(token.GetStringValue(u"CLSID", &text))) return std::nullopt;
  std::string classText = Utf8FromUtf16(text);
  platform::TaskMemFree(text);
  return platform::GuidFromString(classText);
}

// Sets the abort request after a delay unless stopped first.
class AbortTimer {
 public:
  AbortTimer(HostSite& site, std::optional<unsigned> delayMs) {
    if (!delayMs) return;
    thread_.Start([this, &site, delay = *delayMs] {
      if (!stop_.Wait(delay)) site.RequestAbort();
    });
  }
  ~AbortTimer() {
    stop_.Set();
    thread_.Join();
  }

 private:
  platform::Event stop_{platform::Event::Kind::ManualReset};
  platform::Thread thread_;
};

// Creates the engine as SAPI does: the class factory's instance, then the
// token set and asked for again, which is when the engine selects the voice.
void CreateEngine(const EngineLibrary& library, const CLSID& classId, VoiceToken* token, ComRef<ISpTTSEngine>& engine) {
  HRESULT result = library.CreateInstance(classId, IID_ISpTTSEngine, engine.Out());
  if (FAILED(result) || engine.object == nullptr) {
    throw std::runtime_error("cannot create the engine (" + HresultText(result) + ")");
  }
  ComRef<ISpObjectWithToken> withToken;
  result = engine.object->QueryInterface(IID_ISpObjectWithToken, withToken.Out());
  if (FAILED(result)) throw std::runtime_error("the engine takes no voice token (" + HresultText(result) + ")");
  result = withToken.object->SetObjectToken(token);
  if (FAILED(result)) throw std::runtime_error("the engine refused the voice token (" + HresultText(result) + ")");
  ComRef<ISpObjectToken> held;
  result = withToken.object->GetObjectToken(&held.object);
  if (FAILED(result)) throw std::runtime_error("the engine could not select the voice (" + HresultText(result) + ")");
}

std::unique_ptr<WAVEFORMATEX, TaskFree> OutputFormat(ISpTTSEngine& engine, GUID& formatId) {
  WAVEFORMATEX* rawFormat = nullptr;
  HRESULT result = engine.GetOutputFormat(&SPDFID_WaveFormatEx, nullptr, &formatId, &rawFormat);
  std::unique_ptr<WAVEFORMATEX, TaskFree> format(rawFormat);
  if (FAILED(result) || format == nullptr) {
    throw std::runtime_error("the engine gave no output format (" + HresultText(result) + ")");
  }
  if (format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels == 0 || format->wBitsPerSample % 8 != 0) {
    throw std::runtime_error("the engine's output format is not PCM");
  }
  return format;
}

// One Speak with the whole text as one fragment, after the effect tag in a
// fragment of its own when there is one (its offsets are those of the text,
// so the events stay the text's); Ctrl-C and the timer abort it through the
// site.
HRESULT SpeakText(ISpTTSEngine& engine, const GUID& formatId, const WAVEFORMATEX& format, const Utf16String& text,
                  const SayOptions& options, HostSite& site) {
  SPVTEXTFRAG fragment{};
  fragment.State.eAction = SPVA_Speak;
  fragment.State.LangID = kGerman;
  fragment.State.Volume = 100;
  fragment.State.PitchAdj.MiddleAdj = options.pitch;
  fragment.State.ePartOfSpeech = SPPS_NotOverriden;
  fragment.pTextStart = text.c_str();
  fragment.ulTextLen = static_cast<ULONG>(text.size());

  const Utf16String tag = Utf16FromUtf8("#AFX=" + options.effect + "#");
  SPVTEXTFRAG effect = fragment;
  effect.pTextStart = tag.c_str();
  effect.ulTextLen = static_cast<ULONG>(tag.size());
  effect.pNext = &fragment;
  const SPVTEXTFRAG* first = options.effect.empty() ? &fragment : &effect;

  interruptedSite = &site;
  auto previousHandler = std::signal(SIGINT, OnInterrupt);
  HRESULT result = S_OK;
  {
    AbortTimer timer(site, options.abortAfterMs);
    result = engine.Speak(SPF_DEFAULT, formatId, &format, first, &site);
  }
  if (!interrupted) std::signal(SIGINT, previousHandler);
  interruptedSite = nullptr;
  return result;
}

}  // namespace

int RunSay(const SayOptions& options) {
  std::string utf8 = ReadText(options);
  Utf16String text;
  try {
    text = Utf16FromUtf8(utf8);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(TextName(options) + ": " + error.what());
  }
  if (!options.tracePath.empty()) StartTrace(options.tracePath);
  std::unique_ptr<TemporaryRegistry> runRegistry;
  if (!options.fontsDirectory.empty()) {
    runRegistry = std::make_unique<TemporaryRegistry>();
    UseFontsDirectory(options.fontsDirectory);
  }

  CLSID classId = EngineClassId();
  ComRef<VoiceToken> token{ChooseToken(options.voice, classId, options.enginePath)};
  if (std::optional<CLSID> fromToken = TokenClassId(*token.object)) classId = *fromToken;

  EngineLibrary library(FindEngineLibrary(options.enginePath, classId));
  {
    ComRef<ISpTTSEngine> engine;
    CreateEngine(library, classId, token.object, engine);
    GUID formatId{};
    std::unique_ptr<WAVEFORMATEX, TaskFree> format = OutputFormat(*engine.object, formatId);

    std::unique_ptr<WavWriter> wav;
    platform::PcmPlayer player;
    HostSite::AudioSink audio;
    if (!options.outputPath.empty()) {
      wav = std::make_unique<WavWriter>(options.outputPath, format->nSamplesPerSec, format->wBitsPerSample,
                                        format->nChannels);
      audio = [&wav](const void* data, size_t bytes, std::string&) {
        wav->Append(data, bytes);
        return true;
      };
    } else {
      std::string problem;
      if (!player.Open(format->nSamplesPerSec, format->wBitsPerSample, format->nChannels, problem)) {
        throw std::runtime_error(problem + "; write the audio to a file with -o FILE.wav");
      }
      audio = [&player](const void* data, size_t bytes, std::string& why) { return player.Write(data, bytes, why); };
    }
    std::unique_ptr<EventLog> events;
    if (!options.eventsPath.empty()) events = std::make_unique<EventLog>(options.eventsPath);
    HostSite site(
        audio,
        [&events](const SPEVENT& event) {
          if (events) events->Add(event);
        },
        options.rate, static_cast<USHORT>(options.volume));

    HRESULT result = SpeakText(*engine.object, formatId, *format, text, options, site);

    if (wav) wav->Finish();
    if (events) events->Finish();
    if (site.SinkProblem().empty()) {
      if (interrupted) player.Stop();
      player.Finish();
    }
    if (!site.SinkProblem().empty()) throw std::runtime_error(site.SinkProblem());
    if (FAILED(result)) throw std::runtime_error("speaking failed (" + HresultText(result) + ")");
    if (result == S_FALSE) std::fprintf(stderr, "sonvel: warning: the engine reported a failure while speaking\n");
  }
  return interrupted ? 130 : 0;
}

}  // namespace sonvel
