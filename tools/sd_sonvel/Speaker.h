#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/enginehost/FragmentList.h"
#include "tools/enginehost/HostSite.h"
#include "tools/sd_sonvel/AudioDelivery.h"
#include "tools/sd_sonvel/MessageSink.h"
#include "tools/sd_sonvel/ModuleLog.h"
#include "tools/sd_sonvel/VoiceEngine.h"

// Speaks one message at a time on a thread of its own, so that the module
// keeps reading commands (STOP, PAUSE) meanwhile: BEGIN, the audio blocks
// and index marks of each passage spoken by its voice's engine, then END,
// STOP or PAUSE.

namespace sonvel::module {

struct SpokenPassage {
  std::string voice;  // a voice of the list, or "" for the engine's choice
  FragmentList fragments;
};

struct SpeechMessage {
  std::vector<SpokenPassage> passages;
  std::string soundIcon;  // played by the server
  LONG siteRate = 0;
  USHORT siteVolume = 100;
  // A pause can wait for a mark of the server's own only when the message
  // has one.
  bool hasServerMarks = false;
};

class Speaker {
 public:
  Speaker(MessageSink& sink, ModuleLog& log, std::string engineLibrary);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Sets up the engine for a voice before anything is spoken; throws
  // std::runtime_error when it cannot.
  void Prepare(const std::string& voice);
  bool Speaking() const;
  // After "200 OK SPEAKING" has gone out.
  void Start(SpeechMessage message);
  void Stop();
  void Pause();
  // Waits for the message being spoken.
  void Join();

 private:
  enum class Ending { End, Stop, Pause };

  void Run(SpeechMessage message);
  bool SpeakPassage(SpokenPassage& passage, const SpeechMessage& message);
  VoiceEngine& EngineFor(const std::string& voice);

  MessageSink& sink_;
  ModuleLog& log_;
  std::string engineLibrary_;
  std::unique_ptr<VoiceEngine> engine_;  // only the speaking thread uses it while one runs
  std::thread thread_;

  mutable std::mutex mutex_;  // the fields below
  bool speaking_ = false;
  bool stopRequested_ = false;
  bool pauseRequested_ = false;
  bool pauseMeansStop_ = false;
  AudioDelivery* delivery_ = nullptr;
  HostSite* site_ = nullptr;
};

}  // namespace sonvel::module
