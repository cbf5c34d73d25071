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
#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/EngineSetup.h"
#include "tools/enginehost/FragmentList.h"
#include "tools/enginehost/HostSite.h"
#include "tools/enginehost/SsmlReader.h"
#include "tools/enginehost/Utf16.h"
#include "tools/enginehost/VoiceToken.h"
#include "tools/sonvel/EventLog.h"
#include "tools/sonvel/TemporaryRegistry.h"
#include "tools/sonvel/WavWriter.h"

namespace sonvel {

namespace reg = platform::registry;

namespace {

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

// One Speak of the fragments; Ctrl-C and the timer abort it through the
// site.
HRESULT SpeakText(ISpTTSEngine& engine, const GUID& formatId, const WAVEFORMATEX& format, FragmentList& fragments,
                  const SayOptions& options, HostSite& site) {
  // Nothing to say is no speak call.
  if (fragments.Empty()) return S_OK;
  interruptedSite = &site;
  auto previousHandler = std::signal(SIGINT, OnInterrupt);
  HRESULT result = S_OK;
  {
    AbortTimer timer(site, options.abortAfterMs);
    result = engine.Speak(SPF_DEFAULT, formatId, &format, fragments.Head(), &site);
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

    FragmentList fragments = SpokenFragments(text, options);
    HRESULT result = SpeakText(*engine.object, formatId, *format, fragments, options, site);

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
