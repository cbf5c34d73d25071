#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tools/sd_sonvel/LineInput.h"
#include "tools/sd_sonvel/MessageSink.h"
#include "tools/sd_sonvel/ModuleConfig.h"
#include "tools/sd_sonvel/ModuleLog.h"
#include "tools/sd_sonvel/ModuleSettings.h"
#include "tools/sd_sonvel/ModuleVoices.h"
#include "tools/sd_sonvel/Speaker.h"

// speech-dispatcher's output module protocol: commands on the input, each
// answered on the output (INIT, AUDIO, SET, LIST VOICES, SPEAK, CHAR, KEY,
// SOUND_ICON, LOGLEVEL, DEBUG, QUIT); STOP and PAUSE are answered by the
// speaker's events.

namespace sonvel::module {

class ModuleProtocol {
 public:
  ModuleProtocol(FILE* input, MessageSink& output, const ModuleConfig& config);

  // Until QUIT or the end of the input; the exit status.
  int Run();

 private:
  enum class MessageKind { Text, Character, Key, SoundIcon };

  // False when the module is to end.
  bool Handle(const std::string& command);
  void Init();
  void Audio();
  void Set();
  void ListVoices();
  void Speak(MessageKind kind);
  void LogLevel();
  void Debug(const std::string& arguments);
  SpeechMessage Message(MessageKind kind, const std::vector<std::string>& lines);
  void Reply(const std::string& text) { output_.Send(text); }

  LineInput input_;
  MessageSink& output_;
  ModuleConfig config_;
  ModuleLog log_;
  ModuleSettings settings_;
  std::vector<ModuleVoice> voices_;
  bool initialised_ = false;
  bool endOfInput_ = false;
  Speaker speaker_;
};

}  // namespace sonvel::module
