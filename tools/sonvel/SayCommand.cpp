#include "tools/sonvel/SayCommand.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "platform/audio/PcmPlayer.h"
#include "platform/com/Guid.h"
#include "platform/com/TaskMemory.h"
#include "platform/registry/Registry.h"
#include "platform/sapi/SapiInterfaces.h"
#include "platform/sync/Event.h"
#include "platform/sync/Thread.h"
#include "tools/common/InputFile.h"
#include "tools/common/OutputFile.h"
#include "tools/sonvel/Catalogue.h"
#include "tools/sonvel/EngineLibrary.h"
#include "tools/sonvel/EventLog.h"
#include "tools/sonvel/HostSite.h"
#include "tools/sonvel/RegistryFiles.h"
#include "tools/sonvel/StopRequests.h"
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
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A byte-order mark at the start is no character of the text: offsets count
// from the character after it.
std::string ReadText(const SayOptions& options) {
  std::string text;
  if (options.source == TextSource::Argument) return options.text;
  if (options.source == TextSource::StandardInput) {
    std::ostringstream in;
    in << std::cin.rdbuf();
    text = in.str();
  } else {
    text = tools::ReadInputFile(options.text);
  }
  if (text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
  return text;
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

// What a run writes. Each output is opened before anything is spoken, so that
// a path that cannot be written fails the run at once, and is made the
// user's file only when the run ends well (or the user stopped it): a failed
// run leaves none of them.
struct Outputs {
  std::unique_ptr<tools::OutputFile> audio;  // none: standard output or the sound card
  std::unique_ptr<tools::OutputFile> events;
  std::unique_ptr<tools::OutputFile> trace;
  bool traceFromOptions = false;  // --trace: everything; else the environment's level and mask

  void CommitAll() {
    for (tools::OutputFile* output : {audio.get(), events.get(), trace.get()})
      if (output != nullptr) output->Commit();
  }
};

// --trace, else SONVEL_TRACE from the environment. The engine is handed the
// trace's temporary file instead, and no scan of the host's own reads it.
Outputs OpenOutputs(const SayOptions& options) {
  Outputs outputs;
  const char* fromEnvironment = std::getenv("SONVEL_TRACE");
  std::string tracePath = !options.tracePath.empty() ? options.tracePath : fromEnvironment ? fromEnvironment : "";
  outputs.traceFromOptions = !options.tracePath.empty();
  unsetenv("SONVEL_TRACE");
  if (!tracePath.empty()) {
    outputs.trace = std::make_unique<tools::OutputFile>(tracePath);
    outputs.trace->CloseForOtherWriter();
  }
  if (!options.outputPath.empty() && options.outputPath != "-")
    outputs.audio = std::make_unique<tools::OutputFile>(options.outputPath);
  if (!options.eventsPath.empty()) outputs.events = std::make_unique<tools::OutputFile>(options.eventsPath);
  return outputs;
}

// The engine reads these when it is built.
void HandTraceToEngine(const Outputs& outputs) {
  if (!outputs.trace) return;
  setenv("SONVEL_TRACE", outputs.trace->TemporaryPath().c_str(), 1);
  if (!outputs.traceFromOptions) return;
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
VoiceToken* ChooseToken(const std::string& voice, const CLSID& classId, const VoiceCatalogue& catalogue) {
  std::vector<TokenInfo> tokens = ListTokens();
  std::string name = voice.empty() ? DefaultTokenName(tokens) : voice;
  if (!name.empty()) {
    long error = reg::kSuccess;
    VoiceToken* token = VoiceToken::FromRegistry(name, error);
    if (token != nullptr) return token;
    if (error == reg::kInvalidData) throw std::runtime_error(reg::LastProblem());
  }
  std::string classText = platform::GuidToString(classId);
  if (name.empty()) return VoiceToken::InMemory(catalogue.voices.front().name, classText);
  // The engine matches catalogue names exactly.
  for (const CatalogueVoice& catalogued : catalogue.voices) {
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
// so the events stay the text's); a stop request and the timer abort it
// through the site.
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

  StopRequests::AbortThrough(&site);
  HRESULT result = S_OK;
  {
    AbortTimer timer(site, options.abortAfterMs);
    result = engine.Speak(SPF_DEFAULT, formatId, &format, first, &site);
  }
  StopRequests::AbortThrough(nullptr);
  return result;
}

struct Spoken {
  HRESULT result;
  bool aborted;  // by the user or the timer: the speech ended early on purpose
};

// The engine's speech of the text into the outputs; the engine is gone
// (and its trace written) when this returns. Nothing when a stop came
// before the speech began.
std::optional<Spoken> Speak(const SayOptions& options, const EngineLibrary& library, const CLSID& classId, VoiceToken* token,
              const Utf16String& text, Outputs& outputs) {
  ComRef<ISpTTSEngine> engine;
  CreateEngine(library, classId, token, engine);
  // A stop while the voice was loading: nothing has been spoken.
  if (StopRequests::Signal() != 0) return std::nullopt;
  GUID formatId{};
  std::unique_ptr<WAVEFORMATEX, TaskFree> format = OutputFormat(*engine.object, formatId);

  std::unique_ptr<WavWriter> wav;
  platform::PcmPlayer player;
  HostSite::AudioSink audio;
  if (!options.outputPath.empty()) {
    bool toFile = outputs.audio != nullptr;
    wav = std::make_unique<WavWriter>(toFile ? outputs.audio->File() : stdout,
                                      toFile ? options.outputPath : "standard output", format->nSamplesPerSec,
                                      format->wBitsPerSample, format->nChannels);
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
  if (outputs.events) events = std::make_unique<EventLog>(outputs.events->File(), options.eventsPath);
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
    if (StopRequests::Signal() != 0) player.Stop();
    player.Finish();
  }
  if (!site.SinkProblem().empty()) throw std::runtime_error(site.SinkProblem());
  return Spoken{result, site.AbortRequested()};
}

}  // namespace

int RunSay(const SayOptions& options) {
  std::string utf8 = ReadText(options);
  // From here on the run has things to finish or remove; until now a Ctrl-C
  // (at a prompt for standard input) simply ends it.
  StopRequests::Install();
  Utf16String text;
  try {
    text = Utf16FromUtf8(utf8);
  } catch (const std::runtime_error& error) {
    throw std::runtime_error(TextName(options) + ": " + error.what());
  }
  RequireReadableRegistry();
  Outputs outputs = OpenOutputs(options);
  std::unique_ptr<TemporaryRegistry> runRegistry;
  if (!options.fontsDirectory.empty()) {
    runRegistry = std::make_unique<TemporaryRegistry>();
    UseFontsDirectory(options.fontsDirectory);
  }

  CLSID classId = EngineClassId();
  auto library = std::make_unique<EngineLibrary>(FindEngineLibrary(options.enginePath, classId));
  VoiceCatalogue catalogue = ReadCatalogue(EngineDataDirectory(library->path()));
  WarnAboutSkippedFiles(catalogue);
  RequireVoices(catalogue);
  ComRef<VoiceToken> token{ChooseToken(options.voice, classId, catalogue)};
  std::optional<CLSID> tokenClass = TokenClassId(*token.object);
  if (tokenClass && *tokenClass != classId) {
    classId = *tokenClass;
    std::string path = FindEngineLibrary(options.enginePath, classId);
    if (path != library->path()) library = std::make_unique<EngineLibrary>(path);
  }

  HandTraceToEngine(outputs);
  std::optional<Spoken> spoken = Speak(options, *library, classId, token.object, text, outputs);
  int stop = StopRequests::Signal();
  if (!spoken) return 128 + stop;
  HRESULT result = spoken->result;
  if (FAILED(result) && !spoken->aborted) throw std::runtime_error("speaking failed (" + HresultText(result) + ")");
  outputs.CommitAll();
  // An abort the user asked for is no failure of the engine.
  if (result == S_FALSE && !spoken->aborted)
    std::fprintf(stderr, "sonvel: warning: the engine reported a failure while speaking\n");
  return stop != 0 ? 128 + stop : 0;
}

}  // namespace sonvel
