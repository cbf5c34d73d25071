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
#include "tools/enginehost/Catalogue.h"
#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/EngineSetup.h"
#include "tools/enginehost/FragmentList.h"
#include "tools/enginehost/HostSite.h"
#include "tools/enginehost/SsmlReader.h"
#include "tools/enginehost/Utf16.h"
#include "tools/enginehost/VoiceToken.h"
#include "tools/sonvel/EventLog.h"
#include "tools/sonvel/RegistryFiles.h"
#include "tools/sonvel/StopRequests.h"
#include "tools/sonvel/TemporaryRegistry.h"
#include "tools/sonvel/WavWriter.h"

namespace sonvel {

namespace reg = platform::registry;

namespace {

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

// What the text says, as SAPI would hand it to the engine: plain text as
// one fragment, SSML as the fragments its markup asks for.
FragmentList SpokenFragments(const Utf16String& text, const SayOptions& options) {
  SPVSTATE base = DefaultSpeakState();
  base.PitchAdj.MiddleAdj = options.pitch;
  FragmentList fragments;
  // An effect text goes first, in the inline tag, at the text's own offset 0:
  // the events stay those of the text.
  if (!options.effect.empty()) fragments.AddText(base, Utf16FromUtf8("#AFX=" + options.effect + "#"), 0);
  if (!options.ssml) {
    fragments.AddText(base, text, 0);
    return fragments;
  }
  std::vector<SsmlPassage> passages = ReadSsml(text, base);
  if (passages.size() > 1 || !passages.front().voice.Empty()) {
    std::fprintf(stderr, "sonvel: warning: the text asks for other voices; all of it is spoken with this one\n");
  }
  for (const SsmlPassage& passage : passages) fragments.Append(passage.fragments);
  return fragments;
}

// One Speak of the fragments; a stop request and the timer abort it
// through the site.
HRESULT SpeakText(ISpTTSEngine& engine, const GUID& formatId, const WAVEFORMATEX& format, FragmentList& fragments,
                  const SayOptions& options, HostSite& site) {
  // Nothing to say is no speak call.
  if (fragments.Empty()) return S_OK;
  StopRequests::AbortThrough(&site);
  HRESULT result = S_OK;
  {
    AbortTimer timer(site, options.abortAfterMs);
    result = engine.Speak(SPF_DEFAULT, formatId, &format, fragments.Head(), &site);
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

  FragmentList fragments = SpokenFragments(text, options);
  HRESULT result = SpeakText(*engine.object, formatId, *format, fragments, options, site);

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
