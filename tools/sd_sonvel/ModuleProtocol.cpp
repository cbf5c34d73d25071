/*
 * Runs the command loop: Run reads a line, Handle picks the method, and a command with data
 * answers first and then reads its block from the same input. Settings gathered by Set shape the
 * messages that follow; Message turns the lines into passages, each with a voice and its
 * fragments, and the speaker starts them. Speech is refused until an INIT has succeeded. When the
 * input ends inside a block, endOfInput_ carries that back to the loop.
 */
#include "tools/sd_sonvel/ModuleProtocol.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tools/enginehost/EngineLibrary.h"
#include "tools/enginehost/SsmlReader.h"
#include "tools/enginehost/Utf16.h"

namespace sonvel::module {

namespace {

constexpr std::string_view kServerMarkPrefix = "__spd_";

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// A key name ("ctrl_a", "shift_kp-enter") as words; a single character
// is spelled.
FragmentList KeyFragments(const std::string& key, const SPVSTATE& state) {
  Utf16String text = Utf16FromUtf8Lenient(key);
  FragmentList fragments;
  // "a" is spelled, while "ctrl_a" is read as the text "ctrl a"; a hyphen stays as it is.
  if (text.size() == 1) {
    fragments.AddSpellOut(state, text, 0);
    return fragments;
  }
  for (char16_t& c : text) {
    if (c == u'_') c = u' ';
  }
  fragments.AddText(state, text, 0);
  return fragments;
}

FragmentList CharacterFragments(const std::string& character, const SPVSTATE& state) {
  Utf16String text = Utf16FromUtf8Lenient(character);
  FragmentList fragments;
  // A character beyond U+FFFF takes two UTF-16 units, the first in D800 to DBFF: U+1F600 is D83D
  // DE00. It is one character all the same and is spelled.
  bool single = text.size() == 1 || (text.size() == 2 && text[0] >= 0xD800 && text[0] <= 0xDBFF);
  if (single) {
    fragments.AddSpellOut(state, text, 0);
  } else {
    fragments.AddText(state, text, 0);  // a name such as "space"
  }
  return fragments;
}

}  // namespace

// speaker_ is the last member declared, so log_ exists when it is handed over and outlives the
// speaker.
ModuleProtocol::ModuleProtocol(FILE* input, MessageSink& output, const ModuleConfig& config)
    : input_(input), output_(output), config_(config), speaker_(output, log_, config.engineLibrary) {}

int ModuleProtocol::Run() {
  while (!endOfInput_) {
    std::optional<std::string> command = input_.Line();
    if (!command) break;
    log_.Write(ModuleLog::kDetails, "command: " + *command);
    if (!Handle(*command)) break;
  }
  // Reached on every way out of the loop; after QUIT it repeats what Handle has done.
  speaker_.Stop();
  speaker_.Join();
  return 0;
}

bool ModuleProtocol::Handle(const std::string& command) {
  // Commands must match whole, so a trailing blank makes one unknown; DEBUG alone carries
  // arguments on its line.
  if (command == "INIT") {
    Init();
  } else if (command == "AUDIO") {
    Audio();
  } else if (command == "SET") {
    Set();
  } else if (command == "LIST VOICES") {
    ListVoices();
  } else if (command == "SPEAK") {
    Speak(MessageKind::Text);
  } else if (command == "CHAR") {
    Speak(MessageKind::Character);
  } else if (command == "KEY") {
    Speak(MessageKind::Key);
  } else if (command == "SOUND_ICON") {
    Speak(MessageKind::SoundIcon);
  } else if (command == "STOP") {
    speaker_.Stop();
  } else if (command == "PAUSE") {
    speaker_.Pause();
  } else if (command == "LOGLEVEL") {
    LogLevel();
  } else if (command == "DEBUG" || command.starts_with("DEBUG ")) {
    // "DEBUG " is 6 characters; a bare "DEBUG" passes empty arguments, which Debug answers as bad
    // syntax.
    Debug(command.size() > 6 ? command.substr(6) : std::string());
  } else if (command == "QUIT") {
    speaker_.Stop();
    speaker_.Join();
    Reply("210 OK QUIT\n");
    return false;
  } else {
    Reply("300 ERR UNKNOWN COMMAND\n");
  }
  // A handler that met the end of the input inside its block ends the loop here.
  return !endOfInput_;
}

// The voices and the engine of the default voice, so that a module that
// cannot speak says so now rather than at the first message.
void ModuleProtocol::Init() {
  // The engine is replaced: nothing may be speaking with it.
  speaker_.Stop();
  speaker_.Join();
  try {
    voices_ = AvailableVoices(FindEngineLibrary(config_.engineLibrary, EngineClassId()));
    // Preparing the default voice is part of INIT: if it throws, the success reply below is not
    // reached.
    speaker_.Prepare(ChooseVoice({}, voices_));
  } catch (const std::exception& error) {
    log_.Write(ModuleLog::kErrors, error.what());
    Reply("399-" + std::string(error.what()) + "\n399 ERR CANT INIT MODULE\n");
    return;
  }
  initialised_ = true;
  std::string count = std::to_string(voices_.size()) + (voices_.size() == 1 ? " voice" : " voices");
  Reply("299-Sonvel: " + count + "\n299 OK LOADED SUCCESSFULLY\n");
}

// Audio goes to the server, which plays it: that is the one method.
void ModuleProtocol::Audio() {
  Reply("207 OK RECEIVING AUDIO SETTINGS\n");
  std::optional<std::vector<std::string>> lines = input_.Block();
  if (!lines) {
    // No final reply is given, as the block was never closed.
    endOfInput_ = true;
    return;
  }
  for (const std::string& line : *lines) {
    // The other audio settings are passed over, and the order of the lines does not matter.
    if (line == "audio_output_method=server") {
      Reply("203 OK AUDIO INITIALIZED\n");
      return;
    }
  }
  Reply("300-Sonvel sends its audio through the server only (audio_output_method=server)\n300 MODULE ERROR\n");
}

void ModuleProtocol::Set() {
  Reply("203 OK RECEIVING SETTINGS\n");
  std::optional<std::vector<std::string>> lines = input_.Block();
  if (!lines) {
    endOfInput_ = true;
    return;
  }
  bool valid = true;
  for (const std::string& line : *lines) {
    // One bad line turns the reply into an error, but the good lines before and after it stay
    // applied.
    if (!settings_.Apply(line)) {
      log_.Write(ModuleLog::kNotices, "bad setting: " + line);
      valid = false;
    }
  }
  Reply(valid ? "203 OK SETTINGS RECEIVED\n" : "303 ERROR INVALID PARAMETER OR VALUE\n");
}

void ModuleProtocol::ListVoices() {
  try {
    // The voices are looked up afresh; if that throws, voices_ keeps the earlier list for later
    // messages.
    voices_ = AvailableVoices(FindEngineLibrary(config_.engineLibrary, EngineClassId()));
  } catch (const std::exception& error) {
    log_.Write(ModuleLog::kErrors, error.what());
    Reply("304 CANT LIST VOICES\n");
    return;
  }
  Reply(VoiceListReply(voices_));
}

void ModuleProtocol::Speak(MessageKind kind) {
  // Refused before the 202 reply, since the block is read only after that reply.
  if (!initialised_ || speaker_.Speaking()) {
    Reply("301 ERROR CANT SPEAK\n");
    return;
  }
  Reply("202 OK RECEIVING MESSAGE\n");
  std::optional<std::vector<std::string>> lines = input_.Block();
  if (!lines) {
    endOfInput_ = true;
    return;
  }
  // CHAR, KEY and SOUND_ICON need exactly one line; an empty block gets the same error as two
  // lines.
  if (kind != MessageKind::Text && lines->size() != 1) {
    Reply("305 DATA MORE THAN ONE LINE\n");
    return;
  }
  SpeechMessage message = Message(kind, *lines);
  // Sent before Start, so that this reply precedes the events of the new speech.
  Reply("200 OK SPEAKING\n");
  speaker_.Start(std::move(message));
}

SpeechMessage ModuleProtocol::Message(MessageKind kind, const std::vector<std::string>& lines) {
  SpeechMessage message;
  message.siteRate = settings_.SiteRate();
  message.siteVolume = settings_.SiteVolume();
  SPVSTATE base = settings_.BaseState();
  // A voice set by name goes before the voice type, which counts only while no name is set.
  VoiceRequest wanted = settings_.synthesisVoice.empty() ? VoiceTypeRequest(settings_.voiceType)
                                                         : VoiceRequest{settings_.synthesisVoice, "", ""};
  std::string text = Joined(lines);
  switch (kind) {
    case MessageKind::Text: {
      for (SsmlPassage& passage : ReadSsml(Utf16FromUtf8Lenient(text), base)) {
        if (settings_.spelling) passage.fragments.SpellOutText();
        // A voice named in the SSML holds for its own passage; the others fall back to the one
        // from the settings.
        VoiceRequest request = passage.voice.Empty() ? wanted : passage.voice;
        message.passages.push_back({ChooseVoice(request, voices_), std::move(passage.fragments)});
      }
      // The raw text is searched, markup included, so the prefix counts wherever it stands.
      message.hasServerMarks = text.find(kServerMarkPrefix) != std::string::npos;
      break;
    }
    case MessageKind::Character:
      message.passages.push_back({ChooseVoice(wanted, voices_), CharacterFragments(text, base)});
      break;
    case MessageKind::Key:
      message.passages.push_back({ChooseVoice(wanted, voices_), KeyFragments(text, base)});
      break;
    case MessageKind::SoundIcon:
      // A sound icon carries its name alone and no passages.
      message.soundIcon = text;
      break;
  }
  return message;
}

void ModuleProtocol::LogLevel() {
  Reply("207 OK RECEIVING LOGLEVEL SETTINGS\n");
  std::optional<std::vector<std::string>> lines = input_.Block();
  if (!lines) {
    endOfInput_ = true;
    return;
  }
  bool valid = true;
  for (const std::string& line : *lines) {
    if (!line.starts_with("log_level=")) {
      valid = false;
      continue;
    }
    std::string value = line.substr(10);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would make a good
    // level look bad.
    errno = 0;
    long level = std::strtol(value.c_str(), &end, 10);
    // The whole value must be a number from 0 to 5: "3" passes, "3x" leaves end on the "x" and is
    // refused. A good level takes effect even if another line fails.
    if (value.empty() || *end != '\0' || errno != 0 || level < 0 || level > 5) {
      valid = false;
      continue;
    }
    log_.SetLevel(static_cast<int>(level));
  }
  Reply(valid ? "203 OK LOGLEVEL SET\n" : "303 ERROR INVALID PARAMETER OR VALUE\n");
}

// "DEBUG ON file" starts the debug file, "DEBUG OFF" ends it.
void ModuleProtocol::Debug(const std::string& arguments) {
  if (arguments == "OFF") {
    log_.StopDebugFile();
    Reply("200 OK DEBUGGING OFF\n");
    return;
  }
  if (!arguments.starts_with("ON ") || arguments.size() <= 3) {
    Reply("302 ERROR BAD SYNTAX\n");
    return;
  }
  std::string path = arguments.substr(3);
  while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.pop_back();
  // An argument of blanks alone has an empty path by now and gets the same reply as a file that
  // will not open.
  if (path.empty() || !log_.StartDebugFile(path)) {
    Reply("303 CANT OPEN CUSTOM DEBUG FILE\n");
    return;
  }
  // Written after the file is started, so that the line reaches it too.
  log_.Write(ModuleLog::kNotices, "debugging on");
  Reply("200 OK DEBUGGING ON\n");
}

}  // namespace sonvel::module
